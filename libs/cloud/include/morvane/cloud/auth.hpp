// Signing in with a device code: the service issues a code, the user approves it in the browser
// while `DeviceSignIn::wait` polls, and the long-lived token it yields is exchanged for a
// short-lived access token. The same exchange refreshes a session; sign-out revokes a token.
// Every call blocks; worker threads only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/cloud/account_records.hpp"
#include "morvane/cloud/cloud_client.hpp"
#include "morvane/cloud/session_clock.hpp"
#include "morvane/cloud/session_records.hpp"

namespace morvane::cloud {

class DeviceSignIn {
public:
    // Asks the sign-in service at `base_url` (trailing "/" dropped) for a device code.
    static CloudResult<DeviceSignIn> start(std::string_view base_url, ClientOptions options = {},
                                           const SessionClock& clock = SessionClock::system());
    ~DeviceSignIn();
    DeviceSignIn(DeviceSignIn&&) noexcept;
    DeviceSignIn& operator=(DeviceSignIn&&) noexcept;

    // The code and where the user approves it.
    const DeviceCodeResponse& code() const noexcept { return code_; }

    // Polls at the code's interval until the browser side answers, the code expires or
    // `longest` passes (`Cancelled`: the next poll would come after the deadline).
    CloudResult<SessionTokens> wait(std::chrono::seconds longest);

private:
    DeviceSignIn(std::string base_url, DeviceCodeResponse code, std::unique_ptr<detail::HttpAgent> agent,
                 const SessionClock& clock);

    std::string base_url_;
    DeviceCodeResponse code_;
    std::unique_ptr<detail::HttpAgent> agent_;
    const SessionClock* clock_;
};

namespace auth {

// New tokens for a session; the refresh token given is kept.
CloudResult<SessionTokens> refresh_session(std::string_view base_url, std::string_view refresh_token,
                                           ClientOptions options = {},
                                           const SessionClock& clock = SessionClock::system());

// Revokes `token` on the service.
CloudResult<void> sign_out(std::string_view base_url, std::string_view token, ClientOptions options = {});

// Seconds until the web token expires, read from its unverified payload's `exp` as of
// `now_unix`; 0 once expired, 900 when the payload or the clock does not read.
std::uint64_t token_expires_in(std::string_view token, std::optional<std::uint64_t> now_unix);

}  // namespace auth
}  // namespace morvane::cloud
