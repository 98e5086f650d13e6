#include "morvane/cloud/cloud_client.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "loopback_support.hpp"
#include "morvane/core/testing/log_capture.hpp"

namespace morvane::cloud {
namespace {

using testing::closed_base;
using testing::LoopbackTest;
using testing::RawResponder;

using CloudCalls = LoopbackTest;

TEST_F(CloudCalls, SignedInCallsCarryTheBearerAndReadTheirRecords) {
    server.script("GET /v1/me", {{200, {}, R"({"id":"u1","email":"e"})"}});
    server.script("GET /v1/credits/balance", {{200, {}, R"({"credits":-3})"}});
    server.script("GET /v1/jobs/a/b", {{200, {}, R"({"id":"a/b","status":"queued"})"}});
    server.script("POST /v1/generate/video", {{200, {}, R"({"id":"j1","status":"pending","credits_charged":4})"}});
    AuthedClient client(server.base() + "//", "T");

    const auto me = client.me();
    ASSERT_TRUE(me.has_value()) << me.error().message();
    EXPECT_EQ(*me, (Me{"u1", "e", "", ""}));
    EXPECT_EQ(client.balance(), -3);
    const auto job = client.job("a/b");
    ASSERT_TRUE(job.has_value()) << job.error().message();
    EXPECT_EQ(job->status, JobStatus::Other);
    const auto started = client.generate("video", GenerateRequest{"p", "", 5.0, "k"});
    ASSERT_TRUE(started.has_value()) << started.error().message();
    EXPECT_EQ(*started, (Job{"j1", JobStatus::pending, std::nullopt, 4, std::nullopt}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/v1/me");
    EXPECT_EQ(requests[2].target, "/v1/jobs/a/b");
    EXPECT_EQ(requests[3].method, "POST");
    EXPECT_EQ(requests[3].body, R"({"duration_seconds":5.0,"idempotency_key":"k","model":"","prompt":"p"})");
    EXPECT_EQ(requests[3].header("Content-Type"), "application/json");
    for (const auto& request : requests) EXPECT_EQ(request.header("Authorization"), "Bearer T") << request.target;
}

TEST_F(CloudCalls, SignedInFailuresNameTheAddress) {
    server.script("GET /v1/me", {{200, {}, R"({"email":"e"})"},
                                 {200, {}, "not json"},
                                 {200, {}, std::string(kMaxTextBody + 1, ' ')},
                                 {401, {}, "expired"}});
    server.script("GET /v1/jobs/j", {{200, {}, R"({"id":"j","status":2})"}});
    AuthedClient client(server.base(), "T");
    const std::string me = server.base() + "/v1/me";
    EXPECT_EQ(client.me().error().message(),
              "bad response: " + me + ": Failed to read JSON: missing field `id` at line 1 column 13");
    EXPECT_EQ(client.me().error().message(),
              "bad response: " + me + ": Failed to read JSON: expected ident at line 1 column 2");
    EXPECT_EQ(client.me().error().message(),
              "bad response: " + me + ": Failed to read JSON: reply body exceeds 10485760 bytes");
    const auto expired = client.me();
    EXPECT_EQ(expired.error(), CloudError::http(401, "expired", false));
    EXPECT_EQ(client.job("j").error().message(),
              "bad response: " + server.base() + "/v1/jobs/j: Failed to read JSON: expected value at line 1 column 20");
    const double infinite = std::numeric_limits<double>::infinity();
    const auto refused = client.generate("image", GenerateRequest{"p", "", infinite, "k"});
    EXPECT_EQ(refused.error().kind(), CloudError::Kind::BadResponse);
    EXPECT_EQ(server.requests().size(), 5u);  // the refused generation sent nothing
}

TEST_F(CloudCalls, StockSearchSendsAFormQueryAndKeepsItOutOfErrors) {
    server.script("GET /v1/stock/search", {{200, {}, R"({"items":[],"page":2,"has_more":false})"},
                                           {200, {}, R"({"items":[],"page":2})"},
                                           {503, {}, "busy"}});
    CloudClient client(server.base(), std::nullopt);
    const auto page = client.stock_search("a b&c", StockKind::Photo, 2);
    ASSERT_TRUE(page.has_value()) << page.error().message();
    EXPECT_EQ(page->page, 2u);
    EXPECT_EQ(server.requests().at(0).target, "/v1/stock/search?q=a+b%26c&kind=photo&page=2");
    EXPECT_FALSE(server.requests().at(0).has_header("Authorization"));
    const std::string address = server.base() + "/v1/stock/search";
    EXPECT_EQ(client.stock_search("secret", StockKind::Video, 1).error().message(),
              "bad response: " + address + ": missing field `has_more` at line 1 column 21");
    EXPECT_EQ(client.stock_search("secret", StockKind::Video, 1).error(), CloudError::http(503, "busy", true));

    const std::string closed = closed_base();
    CloudClient refused(closed, std::nullopt);
    const auto down = refused.stock_search("secret", StockKind::Photo, 1);
    ASSERT_FALSE(down.has_value());
    EXPECT_EQ(down.error().kind(), CloudError::Kind::Network);
    EXPECT_TRUE(down.error().message().starts_with("network: " + closed + "/v1/stock/search: "))
        << down.error().message();
    EXPECT_EQ(down.error().message().find('?'), std::string::npos);
    EXPECT_EQ(down.error().message().find("secret"), std::string::npos);
}

TEST_F(CloudCalls, LatestVersionReadsTextOfAtMostTenMebibytes) {
    server.script("GET /v1/app/latest-version", {{200, {}, R"({"version":"0.7.0","download_url":"https://d"})"},
                                                 {200, {}, std::string(kMaxTextBody + 1, ' ')},
                                                 {200, {}, "{\"version\":\"\xff\",\"download_url\":\"d\"}"},
                                                 {200, {}, R"({"version":"0.7.0"})"},
                                                 {302, {{"Location", "file:///etc/passwd"}}, ""}});
    CloudClient client(server.base() + "/", std::nullopt);
    const auto version = client.latest_version();
    ASSERT_TRUE(version.has_value()) << version.error().message();
    EXPECT_EQ(version->version, "0.7.0");
    const std::string address = server.base() + "/v1/app/latest-version";
    EXPECT_EQ(client.latest_version().error().message(),
              "network: " + address + ": reading body: reply body exceeds 10485760 bytes");
    EXPECT_EQ(client.latest_version().error().message(),
              "network: " + address + ": reading body: stream did not contain valid UTF-8");
    EXPECT_EQ(client.latest_version().error().message(),
              "bad response: " + address + ": missing field `download_url` at line 1 column 19");
    const auto redirected = client.latest_version();
    ASSERT_FALSE(redirected.has_value());
    EXPECT_EQ(redirected.error().kind(), CloudError::Kind::Network);
    EXPECT_EQ(redirected.error().message().find("reading body"), std::string::npos) << redirected.error().message();
    EXPECT_EQ(CloudClient("file:///etc", std::nullopt).latest_version().error().kind(), CloudError::Kind::Network);
}

TEST_F(CloudCalls, NoFailureTextCarriesTheToken) {
    server.script("GET /v1/me", {{200, {}, "x"}, {500, {}, "oops"}, {200, {}, "{}"}});
    AuthedClient live(server.base(), "SENTINEL-TOKEN");
    AuthedClient down(closed_base(), "SENTINEL-TOKEN");
    for (AuthedClient* client : {&live, &live, &live, &down}) {
        const auto me = client->me();
        ASSERT_FALSE(me.has_value());
        EXPECT_EQ(me.error().message().find("SENTINEL"), std::string::npos) << me.error().message();
    }
}

std::string head_then(std::string_view length, std::string_view body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::string(length) + "\r\nConnection: close\r\n\r\n" +
           std::string(body);
}

// Replies no HTTP library would send: a body cut short, a body that stops arriving, silence.
TEST_F(CloudCalls, CutAndStalledRepliesFailWithTheAddressAlone) {
    const ClientOptions quick{.request_limit = std::chrono::seconds(1)};
    {
        RawResponder cut(head_then("1000", R"({"id":"u1")"));
        const std::string base = cut.url("");
        EXPECT_EQ(AuthedClient(base, "T").me().error().message(),
                  "bad response: " + base + "/v1/me: Transferred a partial file");
        EXPECT_EQ(CloudClient(base, std::nullopt).latest_version().error().message(),
                  "network: " + base + "/v1/app/latest-version: reading body: Transferred a partial file");
    }
    {
        RawResponder stalled(head_then("1000", R"({"id":"u1")"), /*hold=*/true);
        const std::string base = stalled.url("");
        EXPECT_EQ(AuthedClient(base, "T", quick).me().error().message(),
                  "bad response: " + base + "/v1/me: Timeout was reached");
        EXPECT_EQ(CloudClient(base, std::nullopt, quick).stock_search("q", StockKind::Photo, 1).error().message(),
                  "network: " + base + "/v1/stock/search: reading body: Timeout was reached");
    }
    {
        RawResponder mute("", /*hold=*/true);
        const std::string base = mute.url("");
        const auto silent = CloudClient(base, std::nullopt, quick).stock_search("q", StockKind::Photo, 1);
        ASSERT_FALSE(silent.has_value());
        EXPECT_EQ(silent.error().message(), "network: " + base + "/v1/stock/search: Timeout was reached");
    }
}

// Every failure of every call, with the secrets marked: neither the errors nor any log line of the
// client carries the query, the token or the key.
TEST_F(CloudCalls, NoLogLineCarriesAQueryTokenOrKey) {
    core::testing::LogCapture log("morvane_cloud::client", spdlog::level::trace);
    const std::string closed = closed_base();
    const auto folder = std::filesystem::temp_directory_path() / ("morvane-sentinel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "catalogs");
    { std::ofstream(folder / "catalogs" / "sfx.json") << "\"v1\"\n{\"entries\":[]}"; }
    server.script("GET /v1/stock/search", {{200, {}, "x"}, {500, {}, "oops"}});
    server.script("GET /v1/me", {{200, {}, "x"}, {401, {}, "expired"}});
    std::vector<std::string> errors;
    CloudClient live(server.base(), std::nullopt);
    CloudClient down(closed, folder);
    for (CloudClient* client : {&live, &live, &down}) {
        errors.push_back(client->stock_search("SENTINEL-QUERY", StockKind::Video, 1).error().message());
    }
    ASSERT_TRUE(down.sfx_catalog().has_value());  // the kept copy, with a logged warning
    AuthedClient signed_in(server.base(), "SENTINEL-TOKEN");
    AuthedClient unreachable(closed, "SENTINEL-TOKEN");
    for (AuthedClient* client : {&signed_in, &unreachable}) {
        errors.push_back(client->me().error().message());
        errors.push_back(client->balance().error().message());
    }
    std::filesystem::remove_all(folder);

    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("debug serving stale catalog sfx.json after: network: " + closed))
        << lines.back();
    for (const auto& text : errors) EXPECT_EQ(text.find("SENTINEL"), std::string::npos) << text;
    for (const auto& line : lines) EXPECT_EQ(line.find("SENTINEL"), std::string::npos) << line;
}

}  // namespace
}  // namespace morvane::cloud
