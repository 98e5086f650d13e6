#include "morvane/cloud/auth.hpp"

#include <algorithm>

#include "compact_json.hpp"
#include "http_agent.hpp"
#include "morvane/core/base64.hpp"
#include "reply_manners.hpp"

namespace morvane::cloud {

namespace {

constexpr std::chrono::seconds kSignInLimit{30};
constexpr std::string_view kClientId = "morvane-desktop";
constexpr std::uint64_t kUnreadableLifetime = 900;
constexpr std::uint64_t kSlowDownStep = 5;

std::unique_ptr<detail::HttpAgent> sign_in_agent(ClientOptions options) {
    return std::make_unique<detail::HttpAgent>(options.request_limit.value_or(kSignInLimit),
                                               std::move(options.certificate_authorities));
}

detail::HttpRequest json_post(std::string address, std::string body) {
    return {"POST", std::move(address), {{"Content-Type", "application/json"}}, std::move(body)};
}

CloudResult<SessionTokens> exchange_session_token(detail::HttpAgent& agent, const std::string& base_url,
                                                  std::string_view long_lived, const SessionClock& clock) {
    const std::string address = base_url + "/api/auth/token";
    auto reply = agent.send({"GET", address, {{"Authorization", "Bearer " + std::string(long_lived)}}, {}});
    if (!reply) return std::unexpected(CloudError::from_transport(address, reply.error()));
    auto token = detail::read_reader_reply<TokenResponse>(address, *reply, &read_reply<TokenResponse>);
    if (!token) return std::unexpected(std::move(token.error()));
    const std::uint64_t expires_in = auth::token_expires_in(token->token, clock.unix_seconds());
    return SessionTokens{std::move(token->token), std::string(long_lived), expires_in};
}

// What an error reply to a poll asks for: nothing to poll again, else the end of the sign-in.
std::optional<CloudError> poll_error(const std::string& address, const StatusFailure& failure,
                                     std::uint64_t& interval) {
    if (!failure.body_readable) {
        return CloudError::bad_response(address + ": Failed to read JSON: the error body did not read");
    }
    auto read = read_reply<DeviceTokenError>(failure.body);
    if (!read) return CloudError::bad_response(address + ": Failed to read JSON: " + read.error().message());
    if (read->error == "authorization_pending") return std::nullopt;
    if (read->error == "slow_down") {
        interval = interval > UINT64_MAX - kSlowDownStep ? UINT64_MAX : interval + kSlowDownStep;
        return std::nullopt;
    }
    if (read->error == "access_denied") return CloudError::bad_response("sign-in was denied in the browser");
    if (read->error == "expired_token") return CloudError::bad_response("the sign-in code expired \u2014 try again");
    return CloudError::bad_response("device sign-in failed: " + read->error + " " +
                                    read->error_description.value_or(""));
}

}  // namespace

DeviceSignIn::DeviceSignIn(std::string base_url, DeviceCodeResponse code, std::unique_ptr<detail::HttpAgent> agent,
                           const SessionClock& clock)
    : base_url_(std::move(base_url)), code_(std::move(code)), agent_(std::move(agent)), clock_(&clock) {}

DeviceSignIn::~DeviceSignIn() = default;
DeviceSignIn::DeviceSignIn(DeviceSignIn&&) noexcept = default;
DeviceSignIn& DeviceSignIn::operator=(DeviceSignIn&&) noexcept = default;

CloudResult<DeviceSignIn> DeviceSignIn::start(std::string_view base_url, ClientOptions options,
                                              const SessionClock& clock) {
    std::string base = trim_base(base_url);
    auto agent = sign_in_agent(std::move(options));
    const std::string address = base + "/api/auth/device/code";
    detail::CompactObject body;
    body.string("client_id", kClientId);
    auto reply = agent->send(json_post(address, std::move(body).finish()));
    if (!reply) return std::unexpected(CloudError::from_transport(address, reply.error()));
    auto code = detail::read_reader_reply<DeviceCodeResponse>(address, *reply, &read_reply<DeviceCodeResponse>);
    if (!code) return std::unexpected(std::move(code.error()));
    return DeviceSignIn(std::move(base), std::move(*code), std::move(agent), clock);
}

CloudResult<SessionTokens> DeviceSignIn::wait(std::chrono::seconds longest) {
    const core::Clock& monotonic = clock_->monotonic();
    // Counted in whole seconds as unsigned numbers: the service's values may be as large as
    // 64 bits hold, and no sum of them may wrap into a poll before the deadline.
    const std::uint64_t longest_s = static_cast<std::uint64_t>(std::max<std::int64_t>(longest.count(), 0));
    const std::uint64_t limit_s = code_.expires_in > 0 && code_.expires_in < longest_s ? code_.expires_in : longest_s;
    const auto deadline = monotonic.now() + std::chrono::seconds(static_cast<std::int64_t>(limit_s));
    std::uint64_t interval = code_.interval == 0 ? 1 : code_.interval;

    const std::string address = base_url_ + "/api/auth/device/token";
    detail::CompactObject fields;
    fields.string("client_id", kClientId);
    fields.string("device_code", code_.device_code);
    fields.string("grant_type", "urn:ietf:params:oauth:grant-type:device_code");
    const std::string body = std::move(fields).finish();

    for (;;) {
        // An interval beyond the whole wait can never fit, and must not be turned into a duration.
        if (interval > limit_s) return std::unexpected(CloudError::cancelled());
        const auto pause = std::chrono::seconds(static_cast<std::int64_t>(interval));
        if (monotonic.now() + pause > deadline) return std::unexpected(CloudError::cancelled());
        clock_->sleep(pause);

        auto reply = agent_->send(json_post(address, body));
        if (reply) {
            auto approved =
                detail::read_reader_reply<DeviceTokenSuccess>(address, *reply, &read_reply<DeviceTokenSuccess>);
            if (!approved) return std::unexpected(std::move(approved.error()));
            return exchange_session_token(*agent_, base_url_, approved->access_token, *clock_);
        }
        const auto* status = std::get_if<StatusFailure>(&reply.error());
        if (status == nullptr) return std::unexpected(CloudError::from_transport(address, reply.error()));
        if (auto ended = poll_error(address, *status, interval)) return std::unexpected(std::move(*ended));
    }
}

namespace auth {

CloudResult<SessionTokens> refresh_session(std::string_view base_url, std::string_view refresh_token,
                                           ClientOptions options, const SessionClock& clock) {
    auto agent = sign_in_agent(std::move(options));
    return exchange_session_token(*agent, trim_base(base_url), refresh_token, clock);
}

CloudResult<void> sign_out(std::string_view base_url, std::string_view token, ClientOptions options) {
    auto agent = sign_in_agent(std::move(options));
    const std::string address = trim_base(base_url) + "/api/auth/sign-out";
    detail::HttpRequest request = json_post(address, "{}");
    request.headers.emplace_back("Authorization", "Bearer " + std::string(token));
    auto reply = agent->send(request);
    if (!reply) return std::unexpected(CloudError::from_transport(address, reply.error()));
    return {};
}

std::uint64_t token_expires_in(std::string_view token, std::optional<std::uint64_t> now_unix) {
    const auto first = token.find('.');
    if (first == std::string_view::npos) return kUnreadableLifetime;
    std::string_view payload = token.substr(first + 1);
    payload = payload.substr(0, payload.find('.'));
    const auto bytes = core::base64url_decode(payload);
    if (!bytes) return kUnreadableLifetime;
    const auto claims = Claims::from_json(*bytes);
    if (!claims || !now_unix) return kUnreadableLifetime;
    return claims->exp > *now_unix ? claims->exp - *now_unix : 0;
}

}  // namespace auth
}  // namespace morvane::cloud
