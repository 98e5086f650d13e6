// The signed-in user's tokens as the credential store keeps them, the expiry claim inside an
// access token, and the version check's reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/cloud/read_error.hpp"
#include "morvane/cloud/session_clock.hpp"

namespace morvane::cloud {

// The tokens of a sign-in or a refresh.
struct SessionTokens {
    std::string access_token;      // short-lived
    std::string refresh_token;     // the long-lived token that obtained it
    std::uint64_t expires_in = 0;  // seconds; 900 when the token's expiry does not read
    bool operator==(const SessionTokens&) const = default;
};

struct StoredSession {
    std::string access_token;
    std::string refresh_token;
    std::uint64_t expires_at = 0;  // Unix seconds

    static ReadResult<StoredSession> from_json(std::string_view text);
    // Expires `tokens.expires_in` seconds from now, at most at the largest unsigned 64-bit second.
    static StoredSession from_tokens(SessionTokens tokens, const SessionClock& clock = SessionClock::system());
    // True when the access token has expired or expires within the next 60 seconds.
    bool needs_refresh(const SessionClock& clock = SessionClock::system()) const;
    // Compact, keys in the fixed order access_token, refresh_token, expires_at.
    std::string to_json() const;

    bool operator==(const StoredSession&) const = default;
};

struct Claims {
    std::uint64_t exp = 0;  // Unix seconds

    // `bytes`: the decoded claims segment of a token, which need not be text.
    static ReadResult<Claims> from_json(std::string_view bytes);

    bool operator==(const Claims&) const = default;
};

struct LatestVersion {
    std::string version;
    std::string download_url;
    std::optional<std::string> note;

    static ReadResult<LatestVersion> from_json(std::string_view text);

    bool operator==(const LatestVersion&) const = default;
};

}  // namespace morvane::cloud
