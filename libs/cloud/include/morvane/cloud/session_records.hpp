// The signed-in user's tokens as the credential store keeps them, the expiry claim inside an
// access token, and the version check's reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/cloud/read_error.hpp"

namespace morvane::cloud {

struct StoredSession {
    std::string access_token;
    std::string refresh_token;
    std::uint64_t expires_at = 0;  // Unix seconds

    static ReadResult<StoredSession> from_json(std::string_view text);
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
