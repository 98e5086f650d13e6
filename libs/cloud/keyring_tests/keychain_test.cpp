// Runs only inside scripts/with-keyring: a private bus and keyring, never the user's.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "morvane/cloud/token_store.hpp"
#include "morvane/core/testing/log_capture.hpp"

namespace morvane::cloud {
namespace {

using core::testing::LogCapture;

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
    ::pclose(pipe);
    return out;
}

// Another tool's entry for the same service and user; `secret` holds no single quote.
void plant(const std::string& secret) {
    ASSERT_EQ(std::system(("printf '%s' '" + secret +
                           "' | secret-tool store --label=planted service app.morvane.desktop user session")
                              .c_str()),
              0);
}

TEST(KeychainStore, MissingSavedLoadedAndCleared) {
    token_store::clear();
    LogCapture log("morvane_cloud::token_store");
    EXPECT_EQ(token_store::load(), std::nullopt);
    const StoredSession session{"h.eyJleHAiOjE3MDAwMDM2MDB9.s", "R", 1700003600};
    ASSERT_TRUE(token_store::save(session).has_value());
    EXPECT_EQ(token_store::load(), session);
    EXPECT_TRUE(run("secret-tool lookup service app.morvane.desktop user session").starts_with(R"({"access_token":)"));
    const StoredSession replaced{"A2", "R2", 1};
    ASSERT_TRUE(token_store::save(replaced).has_value());
    EXPECT_EQ(token_store::load(), replaced);
    token_store::clear();
    token_store::clear();
    EXPECT_EQ(token_store::load(), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
}

TEST(KeychainStore, UnreadableSecretsAreSignedOutWithoutShowingThem) {
    const char* secrets[] = {
        "SENTINEL-TOKEN not json",
        R"({"access_token":"SENTINEL-TOKEN","expires_at":1})",
        R"({"access_token":"a","refresh_token":"r","expires_at":-1})",
        R"({"access_token":"a","refresh_token":"r","expires_at":1.5})",
        R"({"access_token":"a","refresh_token":"r","expires_at":"SENTINEL-TOKEN"})",
    };
    for (const char* secret : secrets) {
        plant(secret);
        LogCapture log("morvane_cloud::token_store");
        EXPECT_EQ(token_store::load(), std::nullopt) << secret;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << secret;
        EXPECT_TRUE(lines[0].starts_with("warning stored session unreadable, treating as signed out: ")) << lines[0];
        EXPECT_EQ(lines[0].find("SENTINEL"), std::string::npos) << lines[0];
    }
    token_store::clear();
}

TEST(LockedKeychainStore, SavesFailAsWrites) {
    const auto saved = token_store::save(StoredSession{"a", "r", 1});
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(saved.error().message().starts_with("io: keychain write: ")) << saved.error().message();
}

}  // namespace
}  // namespace morvane::cloud
