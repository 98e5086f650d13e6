#include "morvane/ai/provider.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "loopback_server.hpp"
#include "morvane/ai/provider_items.hpp"

namespace morvane::ai {
namespace {

using testing::LoopbackServer;
using testing::ScriptedReply;

using KeyResult = std::expected<std::optional<std::string>, std::string>;

TEST(ResolveApiKey, TheNamedVariableWinsAndNeverFallsBack) {
    ::setenv("MORVANE_TEST_KEY_SET", "from-env", 1);
    ::setenv("MORVANE_TEST_KEY_EMPTY", "", 1);
    ::setenv("MORVANE_TEST_KEY_BAD", "\xFF", 1);
    ::unsetenv("MORVANE_TEST_KEY_UNSET");
    const auto unset = [](const char* name) {
        return KeyResult(std::unexpect,
                         std::string("api_key_env points at '") + name + "' but that environment variable is unset");
    };
    using O = std::optional<std::string>;
    EXPECT_EQ(resolve_api_key(O("literal"), O("MORVANE_TEST_KEY_SET")), KeyResult(O("from-env")));
    EXPECT_EQ(resolve_api_key(O("literal"), O("MORVANE_TEST_KEY_UNSET")), unset("MORVANE_TEST_KEY_UNSET"));
    EXPECT_EQ(resolve_api_key(O("literal"), O("MORVANE_TEST_KEY_EMPTY")), unset("MORVANE_TEST_KEY_EMPTY"));
    EXPECT_EQ(resolve_api_key(std::nullopt, O("MORVANE_TEST_KEY_BAD")), unset("MORVANE_TEST_KEY_BAD"));
    EXPECT_EQ(resolve_api_key(O(""), std::nullopt), KeyResult(O("")));
    EXPECT_EQ(resolve_api_key(O(" spaced "), std::nullopt), KeyResult(O(" spaced ")));
    EXPECT_EQ(resolve_api_key(std::nullopt, std::nullopt), KeyResult(O()));
}

// Stands in for the signed-in account until the cloud library provides it.
class StandInAccount final : public AccountAccess {
public:
    StandInAccount(std::string base, std::expected<std::string, std::string> token)
        : base_(std::move(base)), token_(std::move(token)) {}
    std::string api_base_url() const override { return base_; }
    std::expected<std::string, std::string> access_token() override { return token_; }

private:
    std::string base_;
    std::expected<std::string, std::string> token_;
};

ScriptedReply chat_reply() {
    return ScriptedReply{200, {"data: {\"choices\":[{\"delta\":{\"content\":\"ok\"}}]}\n\ndata: [DONE]\n\n"}};
}

const ProviderRequest kHello{{UserMessage{"hi", {}}}, {}};

class ProviderChoice : public ::testing::Test {
protected:
    std::expected<ProviderReply, ProviderError> run(Provider& provider) {
        return provider.complete(kHello, cancel, [](const ProviderDelta&) {});
    }
    LoopbackServer server;
    CancelFlag cancel{false};
};

TEST_F(ProviderChoice, TheAccountAlwaysSpeaksChatCompletionsWithItsToken) {
    settings::AiSettings ai;
    ai.use_account = true;
    ai.api_protocol = settings::ApiProtocol::responses;
    ai.base_url = "http://unused.invalid";
    ai.model = "unused";
    StandInAccount account(server.url(), std::string("token-1"));
    auto provider = provider_for_run(ai, account);
    ASSERT_TRUE(provider);
    EXPECT_FALSE((*provider)->uses_responses());
    server.script(chat_reply());
    ASSERT_TRUE(run(**provider));
    const auto seen = server.requests().at(0);
    EXPECT_EQ(seen.path, "/v1/generate/chat/completions");
    EXPECT_EQ(seen.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(seen.body, R"({"messages":[{"content":"hi","role":"user"}],"model":"morvane-managed","stream":true})");

    const std::string signed_out = "Not signed in \xE2\x80\x94 sign in under Settings > Account.";
    StandInAccount out(server.url(), std::unexpected(signed_out));
    const auto refused = provider_for_run(ai, out);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, signed_out);
    EXPECT_FALSE(refused.error().not_configured);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ProviderChoice, TheEndpointSettingsChooseTheProtocolAndKey) {
    StandInAccount account(server.url(), std::unexpected(std::string("unused")));
    settings::AiSettings ai;
    EXPECT_TRUE(provider_for_run(ai, account).error().not_configured);

    ai.base_url = server.url("/");
    ai.model = "m";
    ai.api_key_env = "MORVANE_TEST_KEY_NEVER_SET";
    ::unsetenv("MORVANE_TEST_KEY_NEVER_SET");
    ai.api_key = "literal";
    EXPECT_EQ(provider_for_run(ai, account).error().text,
              "api_key_env points at 'MORVANE_TEST_KEY_NEVER_SET' but that environment variable is unset");

    ai.api_key_env.reset();
    ai.api_protocol = settings::ApiProtocol::responses;
    auto responses = provider_for_run(ai, account);
    ASSERT_TRUE(responses);
    EXPECT_TRUE((*responses)->uses_responses());
    server.script(ScriptedReply{200, {"data: {\"type\":\"response.completed\",\"response\":{}}\n\n"}});
    ASSERT_TRUE(run(**responses));
    EXPECT_EQ(server.requests().back().path, "/responses");
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer literal");
    EXPECT_NE(server.requests().back().body.find(R"("reasoning":{"summary":"auto"})"), std::string::npos);

    // The summary choice means nothing to Chat Completions.
    std::vector<std::string> bodies;
    for (const auto summary : {settings::ReasoningSummary::auto_, settings::ReasoningSummary::off}) {
        Provider chat(server.url(), "m", std::nullopt, settings::ApiProtocol::chat_completions, summary);
        server.script(chat_reply());
        ASSERT_TRUE(run(chat));
        bodies.push_back(server.requests().back().body);
    }
    EXPECT_EQ(bodies[0], bodies[1]);
}

TEST_F(ProviderChoice, TheResponsesClientRetriesLikeTheExchangeSays) {
    Provider provider(server.url(), "m", std::nullopt, settings::ApiProtocol::responses,
                      settings::ReasoningSummary::off);
    server.script(ScriptedReply{429, {"later"}});
    server.script(ScriptedReply{429, {"later"}});
    server.script(ScriptedReply{200,
                                {"data: {\"type\":\"response.output_text.delta\",\"delta\":\"hey\"}\n\n",
                                 "data: {\"type\":\"response.completed\",\"response\":{}}\n\n"}});
    const auto reply = run(provider);
    ASSERT_TRUE(reply) << reply.error().message();
    EXPECT_EQ(reply->text, "hey");
    EXPECT_EQ(reply->finish, FinishReason::Stop);
    EXPECT_EQ(server.requests().size(), 3u);

    server.script(ScriptedReply{400, {std::string(500, 'b')}});
    EXPECT_EQ(run(provider).error(), ProviderError::http(400, std::string(500, 'b')));
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(ProviderChoice, TheConnectionTestUsesTheFormsEndpointValues) {
    settings::AiSettings form;
    form.base_url = server.url();
    form.model = "m";
    form.use_account = true;  // the test never uses the account
    form.api_protocol = settings::ApiProtocol::responses;
    server.script(ScriptedReply{200, {R"({"data":[{"id":"m"}]})"}, nullptr, "application/json"});
    const auto passed = test_connection(form);
    EXPECT_TRUE(passed.ok);
    EXPECT_EQ(passed.text, "Connected \xC2\xB7 1 model available.");
    EXPECT_EQ(server.requests().at(0).path, "/models");

    server.script(ScriptedReply{404, {"Not Found"}, nullptr, "text/plain"});
    const auto failed = test_connection(form);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.text, "the AI provider returned HTTP 404: Not Found");

    form.api_key_env = "MORVANE_TEST_KEY_NEVER_SET";
    ::unsetenv("MORVANE_TEST_KEY_NEVER_SET");
    const auto unresolved = test_connection(form);
    EXPECT_FALSE(unresolved.ok);
    EXPECT_EQ(unresolved.text,
              "api_key_env points at 'MORVANE_TEST_KEY_NEVER_SET' but that environment variable is unset");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(ProviderErrorText, EachKindHasItsDisplayText) {
    EXPECT_EQ(ProviderError::not_configured("x").message(), "AI is not configured: x");
    EXPECT_EQ(ProviderError::transport("x").message(), "could not reach the AI provider: x");
    EXPECT_EQ(ProviderError::http(404, "Not Found").message(), "the AI provider returned HTTP 404: Not Found");
    EXPECT_EQ(ProviderError::protocol("x").message(), "unexpected response from the AI provider: x");
    EXPECT_EQ(ProviderError::cancelled().message(), "cancelled");
}

}  // namespace
}  // namespace morvane::ai
