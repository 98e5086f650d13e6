#include "morvane/cloud/assistant_access.hpp"

#include "morvane/cloud/addresses.hpp"
#include "morvane/cloud/auth.hpp"
#include "morvane/core/log.hpp"

namespace morvane::account {

std::expected<std::string, std::string> assistant_access_token(cloud::TokenStore& store,
                                                               const cloud::SessionClock& clock,
                                                               cloud::ClientOptions options) {
    auto session = store.load();
    if (!session) return std::unexpected("Not signed in \u2014 sign in under Settings > Account.");
    if (!session->needs_refresh(clock)) return std::move(session->access_token);
    auto tokens =
        cloud::auth::refresh_session(cloud::auth_base_url(), session->refresh_token, std::move(options), clock);
    if (!tokens) return std::unexpected("Session expired \u2014 sign in again. (" + tokens.error().message() + ")");
    auto fresh = cloud::StoredSession::from_tokens(std::move(*tokens), clock);
    if (auto saved = store.save(fresh); !saved) {
        core::logger("morvane_desktop::account")
            ->warn("keychain store after refresh failed: {}", saved.error().message());
    }
    return std::move(fresh.access_token);
}

}  // namespace morvane::account
