#include "morvane/cloud/generation.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "loopback_support.hpp"

namespace morvane::cloud {
namespace {

using testing::LoopbackTest;

class FalQueue : public LoopbackTest {
protected:
    FalClient client() { return FalClient("K", Endpoints{.fal = server.base()}); }
};

TEST_F(FalQueue, SubmissionsPostTheKindsBodyToTheModel) {
    server.script("POST /fal-ai/flux/schnell", {{200, {}, R"({"request_id":"r1","status":"IN_QUEUE"})"}});
    server.script("POST /fal-ai/kokoro", {{200, {}, R"({"request_id":"r2"})"}});
    server.script("POST /fal-ai/ltx-video", {{200, {}, R"({"request_id":"r3"})"}, {200, {}, R"({"request_id":"r4"})"}});
    server.script("POST /my/model", {{200, {}, R"({"request_id":"r5"})"}});
    FalClient fal = client();
    const auto image = fal.generate(GenerationKind::Image, GenerateRequest{"a cat", "", std::nullopt, "k"});
    ASSERT_TRUE(image.has_value()) << image.error().message();
    EXPECT_EQ(*image, (Job{"fal-ai/flux/schnell#r1", JobStatus::running, std::nullopt, 0, std::nullopt}));
    ASSERT_TRUE(fal.generate(GenerationKind::Tts, GenerateRequest{"hello", "", std::nullopt, "k"}).has_value());
    ASSERT_TRUE(fal.generate(GenerationKind::Video, GenerateRequest{"waves", "", std::nullopt, "k"}).has_value());
    ASSERT_TRUE(fal.generate(GenerationKind::Video, GenerateRequest{"waves", "", 5.0, "k"}).has_value());
    const auto custom = fal.generate(GenerationKind::Image, GenerateRequest{"p", "my/model", std::nullopt, "k"});
    ASSERT_TRUE(custom.has_value());
    EXPECT_EQ(custom->id, "my/model#r5");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> sent = {
        {"/fal-ai/flux/schnell", R"({"prompt":"a cat"})"},
        {"/fal-ai/kokoro", R"({"text":"hello"})"},
        {"/fal-ai/ltx-video", R"({"prompt":"waves"})"},
        {"/fal-ai/ltx-video", R"({"duration":5.0,"prompt":"waves"})"},
        {"/my/model", R"({"prompt":"p"})"},
    };
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(requests[i].target, sent[i].first);
        EXPECT_EQ(requests[i].body, sent[i].second);
        EXPECT_EQ(requests[i].header("Authorization"), "Key K");
    }
}

TEST_F(FalQueue, SubmissionFaults) {
    server.script("POST /fal-ai/flux/schnell",
                  {{200, {}, R"({"request_id":7})"}, {200, {}, "oops"}, {422, {}, "bad prompt"}});
    FalClient fal = client();
    const GenerateRequest request{"p", "", std::nullopt, "k"};
    const std::string address = server.base() + "/fal-ai/flux/schnell";
    EXPECT_EQ(fal.generate(GenerationKind::Image, request).error().message(),
              "bad response: " + address + ": no request_id");
    EXPECT_EQ(fal.generate(GenerationKind::Image, request).error().message(),
              "bad response: " + address + ": Failed to read JSON: expected value at line 1 column 1");
    EXPECT_EQ(fal.generate(GenerationKind::Image, request).error(), CloudError::http(422, "bad prompt", false));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(fal.generate(GenerationKind::Video, GenerateRequest{"p", "", nan, "k"}).error().kind(),
              CloudError::Kind::BadResponse);
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(FalQueue, PollingReadsStatusThenResult) {
    server.script("GET /m/requests/a#b/status", {{200, {}, R"({"status":"IN_QUEUE"})"}});
    server.script("GET /m/requests/q/status", {{200, {}, R"({"status":"IN_PROGRESS"})"},
                                               {200, {}, R"({"status":3})"},
                                               {200, {}, R"({"status":"COMPLETED"})"}});
    server.script("GET /m/requests/q", {{200, {}, R"({"images":[],"video":{"url":"https://v"}})"},
                                        {200, {}, R"({"url":5,"images":[{"url":1}]})"}});
    FalClient fal = client();
    EXPECT_EQ(fal.job("m#q"), (Job{"m#q", JobStatus::running, std::nullopt, 0, std::nullopt}));
    EXPECT_EQ(fal.job("m#q"), (Job{"m#q", JobStatus::running, std::nullopt, 0, std::nullopt}));
    EXPECT_EQ(server.requests().size(), 2u);  // no result asked for while running
    EXPECT_EQ(fal.job("m#q"), (Job{"m#q", JobStatus::succeeded, "https://v", 0, std::nullopt}));
    EXPECT_EQ(fal.job("m#q"), (Job{"m#q", JobStatus::failed, std::nullopt, 0, "the provider returned no media"}));
    EXPECT_EQ(fal.job("m").error().message(), "bad response: malformed fal job id: m");
    // The id splits at its first "#"; the rest is the request id, escaped so the path keeps it.
    EXPECT_EQ(fal.job("m#a#b"), (Job{"m#a#b", JobStatus::running, std::nullopt, 0, std::nullopt}));
    EXPECT_EQ(server.requests().back().target, "/m/requests/a%23b/status");
}

// The user's key goes out in a header only: no failure of a submission or a poll repeats it.
TEST_F(FalQueue, NoFailureTextCarriesTheKey) {
    server.script("POST /fal-ai/flux/schnell", {{200, {}, "x"}, {200, {}, "{}"}, {401, {}, "no"}});
    server.script("GET /m/requests/q/status", {{200, {}, "x"}, {500, {}, "oops"}});
    const std::string closed = testing::closed_base();
    FalClient live("SENTINEL-KEY", Endpoints{.fal = server.base()});
    FalClient down("SENTINEL-KEY", Endpoints{.fal = closed});
    std::vector<std::string> errors;
    const GenerateRequest request{"p", "", std::nullopt, "k"};
    for (FalClient* fal : {&live, &live, &live, &down}) {
        errors.push_back(fal->generate(GenerationKind::Image, request).error().message());
    }
    for (FalClient* fal : {&live, &live, &down}) errors.push_back(fal->job("m#q").error().message());
    errors.push_back(live.job("m").error().message());
    for (const auto& text : errors) EXPECT_EQ(text.find("SENTINEL"), std::string::npos) << text;
    for (const auto& request_seen : server.requests()) {
        EXPECT_EQ(request_seen.header("Authorization"), "Key SENTINEL-KEY") << request_seen.target;
    }
}

TEST(FalMedia, FirstStringAmongTheKnownPlaces) {
    struct Case {
        std::string result;
        std::optional<std::string> url;
    };
    const std::vector<Case> cases = {
        {R"({"images":[{"url":"i"}],"video":{"url":"v"}})", "i"},
        {R"({"images":[],"video":{"url":"v"}})", "v"},
        {R"({"images":{"url":"x"},"audio":{"url":"a"}})", "a"},
        {R"({"audio_file":{"url":"f"},"url":"t"})", "f"},
        {R"({"video":{"url":1},"url":"t"})", "t"},
        {R"({"url":1})", std::nullopt},
        {R"(["url"])", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = core::json::parse(c.result);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(fal::media_url(*value), c.url) << c.result;
    }
}

}  // namespace
}  // namespace morvane::cloud
