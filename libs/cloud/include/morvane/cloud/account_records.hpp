// The replies of the device-code sign-in and of the account calls, and the generation job. Each
// is read from a whole reply body by read_reply: object or positional form, foreign keys
// skipped, nothing partial on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/cloud/read_error.hpp"

namespace morvane::cloud {

struct DeviceCodeResponse {
    std::string device_code;
    std::string user_code;
    std::string verification_uri;
    std::string verification_uri_complete;
    std::uint64_t expires_in = 0;  // seconds
    std::uint64_t interval = 0;    // seconds
    bool operator==(const DeviceCodeResponse&) const = default;
};

struct DeviceTokenSuccess {
    std::string access_token;  // the long-lived token that later obtains access tokens
    bool operator==(const DeviceTokenSuccess&) const = default;
};

// The body of a poll answer with an error status.
struct DeviceTokenError {
    std::string error;
    std::optional<std::string> error_description;
    bool operator==(const DeviceTokenError&) const = default;
};

struct TokenResponse {
    std::string token;
    bool operator==(const TokenResponse&) const = default;
};

struct Me {
    std::string id;
    std::string email;
    std::string display_name;
    std::string provider;
    bool operator==(const Me&) const = default;
};

struct Balance {
    std::int64_t credits = 0;
    bool operator==(const Balance&) const = default;
};

// Any text outside the four known ones, in any letter case or empty, is Other.
enum class JobStatus { pending, running, succeeded, failed, Other };

struct Job {
    std::string id;
    JobStatus status = JobStatus::Other;
    std::optional<std::string> result_url;
    std::int64_t credits_charged = 0;
    std::optional<std::string> error;
    bool operator==(const Job&) const = default;
};

// One reply body read whole as R; after the record only white space may follow. Instantiated for
// the six records above and Job. Any thread.
template <class R>
ReadResult<R> read_reply(std::string_view body);

}  // namespace morvane::cloud
