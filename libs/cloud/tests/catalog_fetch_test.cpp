#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "morvane/cloud/cloud_client.hpp"
#include "morvane/core/testing/log_capture.hpp"
#include "loopback_support.hpp"

namespace morvane::cloud {
namespace {

namespace fs = std::filesystem;
using testing::closed_base;
using testing::LoopbackTest;

constexpr std::string_view kGood = R"({"entries":[{"id":"a","kind":"sfx","name":"A","file_url":"f"}]})";
constexpr std::string_view kOther = R"({"entries":[]})";

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class CatalogFetch : public LoopbackTest {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("morvane-catalog-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path kept() const { return folder / "catalogs" / "sfx.json"; }

    fs::path folder;
};

TEST_F(CatalogFetch, KeepsTheTagAndAsksWithItNextTime) {
    server.script("GET /v1/assets/sfx", {{200, {{"ETag", "\"v1\""}}, std::string(kGood)}, {304, {}, ""}});
    CloudClient client(server.base(), folder);
    const auto first = client.sfx_catalog();
    ASSERT_TRUE(first.has_value()) << first.error().message();
    EXPECT_EQ(first->entries.size(), 1u);
    EXPECT_EQ(file_text(kept()), "\"v1\"\n" + std::string(kGood));
    const auto second = client.sfx_catalog();
    ASSERT_TRUE(second.has_value()) << second.error().message();
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(file_text(kept()), "\"v1\"\n" + std::string(kGood));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].has_header("If-None-Match"));
    EXPECT_EQ(requests[1].header("If-None-Match"), "\"v1\"");
}

TEST_F(CatalogFetch, WithoutATagNoConditionalRequestButTheCopyStillServes) {
    server.script("GET /v1/assets/sfx", {{200, {}, std::string(kGood)}, {503, {}, "down"}});
    CloudClient client(server.base(), folder);
    ASSERT_TRUE(client.sfx_catalog().has_value());
    EXPECT_EQ(file_text(kept()), "\n" + std::string(kGood));
    const auto served = client.sfx_catalog();
    ASSERT_TRUE(served.has_value()) << served.error().message();
    EXPECT_EQ(served->entries.size(), 1u);
    EXPECT_FALSE(server.requests().at(1).has_header("If-None-Match"));
}

TEST_F(CatalogFetch, FailuresServeAGoodCopyOnly) {
    write_text(kept(), "\"v1\"\n" + std::string(kGood));
    {
        const core::testing::LogCapture log("morvane_cloud::client", spdlog::level::debug);
        const std::string closed = closed_base();
        CloudClient down(closed, folder);
        const auto served = down.sfx_catalog();
        ASSERT_TRUE(served.has_value()) << served.error().message();
        EXPECT_EQ(served->entries.size(), 1u);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(
            lines[0].starts_with("debug serving stale catalog sfx.json after: network: " + closed + "/v1/assets/sfx: "))
            << lines[0];
    }
    server.script("GET /v1/assets/sfx",
                  {{200, {{"ETag", "\"v2\""}}, R"({"entries":[{"id":"a"}]})"}, {503, {}, "busy"}, {503, {}, "busy"}});
    CloudClient client(server.base(), folder);
    const auto malformed = client.sfx_catalog();
    ASSERT_FALSE(malformed.has_value());
    EXPECT_EQ(malformed.error().message(),
              "bad response: " + server.base() + "/v1/assets/sfx: missing field `kind` at line 1 column 22");
    EXPECT_EQ(file_text(kept()), "\"v1\"\n" + std::string(kGood));
    EXPECT_TRUE(client.sfx_catalog().has_value());
    write_text(kept(), "\"v1\"\n{\"entries\":[{}]}");
    EXPECT_EQ(client.sfx_catalog().error(), CloudError::http(503, "busy", true));
}

TEST_F(CatalogFetch, CopiesThatAreNoCopies) {
    server.script("GET /v1/assets/sfx", {{503, {}, "busy"}, {304, {}, ""}, {304, {}, ""}});
    CloudClient client(server.base(), folder);
    write_text(kept(), std::string(kGood));  // no line feed: no copy
    EXPECT_EQ(client.sfx_catalog().error(), CloudError::http(503, "busy", true));
    EXPECT_FALSE(server.requests().at(0).has_header("If-None-Match"));
    EXPECT_EQ(client.sfx_catalog().error().message(),
              "bad response: " + server.base() + "/v1/assets/sfx: not modified, but no cached copy exists");
    write_text(kept(), "\"v1\"\n{\"entries\":null}");
    EXPECT_EQ(client.sfx_catalog().error().message(),
              "bad response: " + server.base() +
                  "/v1/assets/sfx: stale cache: invalid type: null, expected a sequence at line 1 column 15");

    // A kept copy reached through a link is not read.
    const fs::path elsewhere = folder / "elsewhere.json";
    write_text(elsewhere, "\"v1\"\n" + std::string(kGood));
    fs::remove(kept());
    fs::create_symlink(elsewhere, kept());
    server.script("GET /v1/assets/sfx", {{503, {}, "busy"}});
    EXPECT_EQ(client.sfx_catalog().error().kind(), CloudError::Kind::Http);
}

TEST_F(CatalogFetch, WithoutAFolderNothingTouchesTheDisk) {
    server.script("GET /v1/templates",
                  {{200, {{"ETag", "\"t\""}}, std::string(kOther)}, {200, {}, std::string(kOther)}});
    CloudClient client(server.base(), std::nullopt);
    ASSERT_TRUE(client.template_catalog().has_value());
    ASSERT_TRUE(client.template_catalog().has_value());
    EXPECT_FALSE(server.requests().at(1).has_header("If-None-Match"));
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace morvane::cloud
