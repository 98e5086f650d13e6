#include "morvane/cloud/auth.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loopback_support.hpp"
#include "manual_session_clock.hpp"

namespace morvane::cloud {
namespace {

using testing::LoopbackTest;
using testing::ManualSessionClock;
using testing::ScriptedReply;

constexpr std::string_view kToken = "h.eyJleHAiOjE3MDAwMDM2MDB9.s";  // exp 1700003600
const std::string kPoll = R"({"client_id":"morvane-desktop","device_code":"D",)"
                          R"("grant_type":"urn:ietf:params:oauth:grant-type:device_code"})";

ScriptedReply poll_error(std::string_view body, int status = 400) { return {status, {}, std::string(body)}; }
const ScriptedReply kPending = poll_error(R"({"error":"authorization_pending"})");

std::string code_reply(std::uint64_t expires_in, std::uint64_t interval) {
    return R"({"device_code":"D","user_code":"U","verification_uri":"http://v","verification_uri_complete":"http://v?c=U",)"
           R"("expires_in":)" +
           std::to_string(expires_in) + R"(,"interval":)" + std::to_string(interval) + "}";
}

class DeviceSignInTest : public LoopbackTest {
protected:
    CloudResult<SessionTokens> sign_in(std::uint64_t expires_in, std::uint64_t interval,
                                       std::vector<ScriptedReply> polls,
                                       std::chrono::seconds longest = std::chrono::seconds(300)) {
        server.script("POST /api/auth/device/code", {{200, {}, code_reply(expires_in, interval)}});
        server.script("POST /api/auth/device/token", std::move(polls));
        server.script("GET /api/auth/token", {{200, {}, R"({"token":")" + std::string(kToken) + R"("})"}});
        auto started = DeviceSignIn::start(server.base() + "//", {}, clock);
        if (!started) return std::unexpected(started.error());
        return started->wait(longest);
    }
    std::size_t polls() const {
        std::size_t count = 0;
        for (const auto& request : server.requests()) count += request.target == "/api/auth/device/token";
        return count;
    }

    ManualSessionClock clock;
};

TEST_F(DeviceSignInTest, ApprovalIsExchangedForAnAccessTokenAndItsLifetime) {
    const auto tokens = sign_in(600, 5, {kPending, {200, {}, R"({"access_token":"LONG"})"}});
    ASSERT_TRUE(tokens.has_value()) << tokens.error().message();
    // Approved at the second poll, 10 s in: the token's hour less those 10 s.
    EXPECT_EQ(*tokens, (SessionTokens{std::string(kToken), "LONG", 3590}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/api/auth/device/code");
    EXPECT_EQ(requests[0].body, R"({"client_id":"morvane-desktop"})");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    for (const int i : {1, 2}) {
        EXPECT_EQ(requests[i].target, "/api/auth/device/token");
        EXPECT_EQ(requests[i].body, kPoll);
        EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
    }
    EXPECT_EQ(requests[3].method, "GET");
    EXPECT_EQ(requests[3].target, "/api/auth/token");
    EXPECT_EQ(requests[3].header("Authorization"), "Bearer LONG");
    EXPECT_EQ(clock.wake_times(), (std::vector<std::int64_t>{5, 10}));
}

TEST_F(DeviceSignInTest, PollTimesAndDeadlines) {
    constexpr std::uint64_t kHuge = UINT64_MAX;
    struct Case {
        const char* name;
        std::uint64_t expires_in;
        std::uint64_t interval;
        std::vector<ScriptedReply> replies;
        std::vector<std::int64_t> polls_at;
    };
    const ScriptedReply slow = poll_error(R"({"error":"slow_down"})");
    const ScriptedReply denied = poll_error(R"({"error":"access_denied"})");
    const std::vector<Case> cases = {
        {"no interval polls every second", 0, 0, {denied}, {1}},
        {"no expiry: the longest wait", 0, 60, {kPending}, {60, 120, 180, 240, 300}},
        {"an earlier expiry", 120, 60, {kPending}, {60, 120}},
        {"a later expiry: the longest wait", 600, 60, {kPending}, {60, 120, 180, 240, 300}},
        {"the last poll would pass the expiry", 12, 5, {kPending}, {5, 10}},
        {"slow down twice", 0, 5, {slow, slow, denied}, {5, 15, 30}},
        {"an interval past any deadline", 0, kHuge, {kPending}, {}},
        {"an interval past the expiry", kHuge, kHuge - 2, {kPending}, {}},
        {"a huge expiry", kHuge, 100, {kPending}, {100, 200, 300}},
        {"slowing down beyond the deadline", 0, kHuge - 3, {slow}, {}},
    };
    for (const Case& c : cases) {
        ManualSessionClock fresh;
        const auto before = polls();
        server.script("POST /api/auth/device/code", {{200, {}, code_reply(c.expires_in, c.interval)}});
        server.script("POST /api/auth/device/token", c.replies);
        auto started = DeviceSignIn::start(server.base(), {}, fresh);
        ASSERT_TRUE(started.has_value()) << c.name;
        const auto outcome = started->wait(std::chrono::seconds(300));
        ASSERT_FALSE(outcome.has_value()) << c.name;
        const bool denied_last = c.replies.back().body.find("access_denied") != std::string::npos;
        EXPECT_EQ(outcome.error().kind(), denied_last ? CloudError::Kind::BadResponse : CloudError::Kind::Cancelled)
            << c.name << ": " << outcome.error().message();
        EXPECT_EQ(fresh.wake_times(), c.polls_at) << c.name;
        EXPECT_EQ(polls() - before, c.polls_at.size()) << c.name;
    }
}

TEST_F(DeviceSignInTest, RefusalsAndBadPollRepliesEndTheWait) {
    struct Case {
        ScriptedReply reply;
        CloudError::Kind kind;
        std::string text;  // whole, or the start of it after the address
    };
    const std::string address = server.base() + "/api/auth/device/token";
    const std::vector<Case> cases = {
        {poll_error(R"({"error":"access_denied"})"), CloudError::Kind::BadResponse,
         "sign-in was denied in the browser"},
        {poll_error(R"({"error":"expired_token"})"), CloudError::Kind::BadResponse,
         "the sign-in code expired \u2014 try again"},
        {poll_error(R"({"error":"weird"})"), CloudError::Kind::BadResponse, "device sign-in failed: weird "},
        {poll_error(R"({"error":"weird","error_description":"why"})"), CloudError::Kind::BadResponse,
         "device sign-in failed: weird why"},
        {poll_error(R"({"error":null})"), CloudError::Kind::BadResponse, address + ": Failed to read JSON: "},
        {{502, {{"Content-Type", "text/html"}}, "<html>bad gateway</html>"},
         CloudError::Kind::BadResponse,
         address + ": Failed to read JSON: "},
        {{200, {}, R"({"nothing":1})"}, CloudError::Kind::BadResponse, address + ": Failed to read JSON: "},
    };
    for (const Case& c : cases) {
        ManualSessionClock fresh;
        server.script("POST /api/auth/device/code", {{200, {}, code_reply(0, 5)}});
        server.script("POST /api/auth/device/token", {c.reply});
        auto started = DeviceSignIn::start(server.base(), {}, fresh);
        ASSERT_TRUE(started.has_value());
        const auto outcome = started->wait(std::chrono::seconds(300));
        ASSERT_FALSE(outcome.has_value()) << c.reply.body;
        EXPECT_EQ(outcome.error().kind(), c.kind) << c.reply.body;
        if (c.text.ends_with(": ")) {
            EXPECT_TRUE(outcome.error().text().starts_with(c.text)) << outcome.error().text();
        } else {
            EXPECT_EQ(outcome.error().text(), c.text);
        }
        EXPECT_EQ(fresh.wake_times(), (std::vector<std::int64_t>{5})) << c.reply.body;
    }
}

TEST_F(DeviceSignInTest, StartFailures) {
    server.script("POST /api/auth/device/code", {{503, {}, "busy"}, {200, {}, R"({"user_code":"U"})"}});
    const auto busy = DeviceSignIn::start(server.base(), {}, clock);
    ASSERT_FALSE(busy.has_value());
    EXPECT_EQ(busy.error().message(), "server returned 503: busy");
    const auto bad = DeviceSignIn::start(server.base(), {}, clock);
    ASSERT_FALSE(bad.has_value());
    EXPECT_TRUE(bad.error().text().starts_with(server.base() + "/api/auth/device/code: Failed to read JSON: "))
        << bad.error().text();
    const auto gone = DeviceSignIn::start(testing::closed_base(), {}, clock);
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error().kind(), CloudError::Kind::Network);
}

TEST_F(DeviceSignInTest, RefreshAndSignOut) {
    server.script("GET /api/auth/token", {{200, {}, R"({"token":"one-part"})"}, {401, {}, "no"}});
    server.script("POST /api/auth/sign-out", {{204, {}, ""}, {500, {}, "down"}});
    const auto fresh = auth::refresh_session(server.base() + "///", "R", {}, clock);
    ASSERT_TRUE(fresh.has_value()) << fresh.error().message();
    EXPECT_EQ(*fresh, (SessionTokens{"one-part", "R", 900}));
    const auto refused = auth::refresh_session(server.base(), "R", {}, clock);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "server returned 401: no");

    ASSERT_TRUE(auth::sign_out(server.base() + "/", "R").has_value());
    const auto down = auth::sign_out(server.base(), "R");
    ASSERT_FALSE(down.has_value());
    EXPECT_EQ(down.error().status(), 500);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/api/auth/token");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer R");
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].target, "/api/auth/sign-out");
    EXPECT_EQ(requests[2].body, "{}");
    EXPECT_EQ(requests[2].header("Authorization"), "Bearer R");
    EXPECT_EQ(requests[2].header("Content-Type"), "application/json");
}

TEST(TokenLifetime, ReadFromTheUnverifiedPayload) {
    struct Case {
        std::string_view token;
        std::optional<std::uint64_t> now;
        std::uint64_t expires_in;
    };
    const Case cases[] = {
        {kToken, 1700000000, 3600},
        {"h.eyJleHAiOjE3MDAwMDM2MDB9", 1700000000, 3600},    // no signature part
        {"h.eyJleHAiOjE3MDAwMDM2MDB9=.s", 1700000000, 900},  // padding
        {"h.bm90IGpzb24.s", 1700000000, 900},                // claims not JSON
        {"one-part", 1700000000, 900},
        {"", 1700000000, 900},
        {"h.eyJleHAiOjE2MDAwMDAwMDB9.s", 1700000000, 0},  // already expired
        {"h.eyJleHAiOjE3MDAwMDAwMDF9.s", 1700000000, 1},
        {kToken, 1700003600, 0},
        {kToken, std::nullopt, 900},  // a clock before the epoch
    };
    for (const Case& c : cases) EXPECT_EQ(auth::token_expires_in(c.token, c.now), c.expires_in) << c.token;
}

TEST(StoredSessionFromTokens, ExpiryFromNowSaturating) {
    const ManualSessionClock clock;
    const StoredSession session = StoredSession::from_tokens({std::string(kToken), "R", 3600}, clock);
    EXPECT_EQ(session.to_json(),
              R"({"access_token":"h.eyJleHAiOjE3MDAwMDM2MDB9.s","refresh_token":"R","expires_at":1700003600})");
    EXPECT_EQ(StoredSession::from_tokens({"a", "r", UINT64_MAX}, clock).expires_at, UINT64_MAX);
    EXPECT_EQ(StoredSession::from_tokens({"a", "r", 5}, ManualSessionClock(std::nullopt)).expires_at, 5u);
}

TEST(StoredSessionNeedsRefresh, WithinAMinuteOfExpiry) {
    const ManualSessionClock clock;
    const std::uint64_t now = 1700000000;
    EXPECT_TRUE((StoredSession{"a", "r", now + 60}.needs_refresh(clock)));
    EXPECT_FALSE((StoredSession{"a", "r", now + 61}.needs_refresh(clock)));
    EXPECT_TRUE((StoredSession{"a", "r", 0}.needs_refresh(clock)));
    EXPECT_FALSE((StoredSession{"a", "r", UINT64_MAX}.needs_refresh(clock)));
    EXPECT_TRUE((StoredSession{"a", "r", UINT64_MAX}.needs_refresh(ManualSessionClock(UINT64_MAX - 10))));
}

}  // namespace
}  // namespace morvane::cloud
