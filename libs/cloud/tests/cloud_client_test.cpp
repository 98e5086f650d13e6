#include "morvane/cloud/cloud_client.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "loopback_support.hpp"

namespace morvane::cloud {
namespace {

using testing::closed_base;
using testing::LoopbackTest;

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
    server.script("GET /v1/me", {{200, {}, R"({"email":"e"})"}, {200, {}, "not json"},
                                 {200, {}, std::string(kMaxTextBody + 1, ' ')}, {401, {}, "expired"}});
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
    server.script("GET /v1/app/latest-version",
                  {{200, {}, R"({"version":"0.7.0","download_url":"https://d"})"},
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

}  // namespace
}  // namespace morvane::cloud
