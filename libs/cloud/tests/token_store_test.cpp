#include "morvane/cloud/token_store.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "morvane/cloud/assistant_access.hpp"
#include "morvane/core/testing/log_capture.hpp"
#include "morvane/core/testing/temp_home.hpp"
#include "loopback_support.hpp"
#include "manual_session_clock.hpp"

namespace morvane::cloud {
namespace {

using core::testing::LogCapture;
using core::testing::ScopedEnv;
using core::testing::TempHome;
using testing::LoopbackTest;
using testing::ManualSessionClock;

// The shared store for callers of the session; saving fails on request, a failure no keyring
// here can be made to give for one call.
class MemoryTokenStore final : public TokenStore {
public:
    std::optional<StoredSession> load() override { return session; }
    CloudResult<void> save(const StoredSession& saved) override {
        if (refuse_saves) return std::unexpected(CloudError::io("keychain write: refused"));
        session = saved;
        return {};
    }
    void clear() override { session.reset(); }

    std::optional<StoredSession> session;
    bool refuse_saves = false;
};

TEST(StoredSessionUnreadable, TheLogNamesFaultAndPositionNeverTheText) {
    const char* secrets[] = {
        R"({"access_token":"a","refresh_token":"r","expires_at":"SENTINEL-TOKEN"})",
        R"({"access_token":"a","refresh_token":"r","expires_at":-1})",
        R"({"access_token":"a","refresh_token":"r","expires_at":1.5})",
        R"({"access_token":"SENTINEL-TOKEN","expires_at":1})",
        R"({"access_token":["SENTINEL-TOKEN"],"refresh_token":"r","expires_at":1})",
        "SENTINEL-TOKEN",
    };
    for (const char* secret : secrets) {
        const auto read = StoredSession::from_json(secret);
        ASSERT_FALSE(read.has_value()) << secret;
        const std::string reason = token_store::unreadable_reason(read.error());
        EXPECT_EQ(reason.find("SENTINEL"), std::string::npos) << reason;
        EXPECT_NE(reason.find("line 1 column"), std::string::npos) << reason;
    }
    const auto wrong = StoredSession::from_json(R"({"access_token":"a","refresh_token":"r","expires_at":"SENTINEL"})");
    EXPECT_TRUE(token_store::unreadable_reason(wrong.error()).starts_with("invalid type, expected "))
        << token_store::unreadable_reason(wrong.error());
}

TEST(Keychain, AnUnreachableStoreIsSignedOutAndRefusesSaves) {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    LogCapture log("morvane_cloud::token_store");
    EXPECT_EQ(token_store::load(), std::nullopt);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        lines[0].starts_with("warning keychain unavailable, treating as signed out: io: keychain unavailable: "))
        << lines[0];
    const auto saved = token_store::save(StoredSession{"a", "r", 1});
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(saved.error().message().starts_with("io: keychain unavailable: ")) << saved.error().message();
    token_store::clear();
    EXPECT_EQ(log.lines().size(), 1u);
}

class AssistantAccessToken : public LoopbackTest {
protected:
    std::expected<std::string, std::string> token() { return account::assistant_access_token(store, clock); }

    TempHome home;
    ScopedEnv auth{"MORVANE_AUTH_BASE", (server.base() + "/").c_str()};
    MemoryTokenStore store;
    ManualSessionClock clock;  // at 1700000000
};

TEST_F(AssistantAccessToken, NoSessionOrAValidOneNeedsNoRequest) {
    EXPECT_EQ(token(), std::unexpected(std::string("Not signed in \u2014 sign in under Settings > Account.")));
    store.session = StoredSession{"A", "R", 1700000061};
    EXPECT_EQ(token(), "A");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AssistantAccessToken, AnExpiringSessionIsRefreshedAtTheSignInAddressAndSaved) {
    server.script("GET /api/auth/token", {{200, {}, R"({"token":"h.eyJleHAiOjE3MDAwMDM2MDB9.s"})"}});
    store.session = StoredSession{"OLD", "R", 1700000060};
    EXPECT_EQ(token(), "h.eyJleHAiOjE3MDAwMDM2MDB9.s");
    EXPECT_EQ(store.session, (StoredSession{"h.eyJleHAiOjE3MDAwMDM2MDB9.s", "R", 1700003600}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/auth/token");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer R");
}

TEST_F(AssistantAccessToken, ARefusedRefreshKeepsTheSession) {
    server.script("GET /api/auth/token", {{401, {}, "revoked"}});
    const StoredSession old{"OLD", "R", 5};
    store.session = old;
    EXPECT_EQ(token(),
              std::unexpected(std::string("Session expired \u2014 sign in again. (server returned 401: revoked)")));
    EXPECT_EQ(store.session, old);
}

TEST_F(AssistantAccessToken, AFailedSaveIsLoggedAndTheFreshTokenStillGiven) {
    server.script("GET /api/auth/token", {{200, {}, R"({"token":"FRESH"})"}});
    store.session = StoredSession{"OLD", "R", 5};
    store.refuse_saves = true;
    LogCapture log("morvane_desktop::account");
    EXPECT_EQ(token(), "FRESH");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"warning keychain store after refresh failed: io: keychain write: refused"}));
}

}  // namespace
}  // namespace morvane::cloud
