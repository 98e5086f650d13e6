// The access token the assistant sends to the account's model service, refreshed when it is
// about to expire. The stored session is shared with the account and media workers; whoever
// saves last wins.
#pragma once

#include <expected>
#include <string>

#include "morvane/cloud/cloud_client.hpp"
#include "morvane/cloud/session_clock.hpp"
#include "morvane/cloud/token_store.hpp"

namespace morvane::account {

// The token, or the text shown to the user instead. A failed refresh keeps the stored session.
std::expected<std::string, std::string> assistant_access_token(
    cloud::TokenStore& store = cloud::TokenStore::keychain(),
    const cloud::SessionClock& clock = cloud::SessionClock::system(), cloud::ClientOptions options = {});

}  // namespace morvane::account
