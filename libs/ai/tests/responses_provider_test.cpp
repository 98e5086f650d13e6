#include "morvane/ai/responses_provider.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "loopback_server.hpp"
#include "morvane/ai/provider_items.hpp"
#include "wire_test_support.hpp"

namespace morvane::ai {
namespace {

using namespace std::chrono_literals;
using testing::doc;
using testing::LoopbackServer;
using testing::ScriptedReply;
using testing::Step;

const std::string kProtocol = "unexpected response from the AI provider: ";

std::string event(std::string_view data) { return "data: " + std::string(data) + "\n\n"; }

ScriptedReply events(const std::vector<std::string>& datas) {
    ScriptedReply reply;
    for (const std::string& data : datas) reply.body.push_back(event(data));
    return reply;
}

std::string text_delta(std::string_view text) {
    return compact_json(nlohmann::json{{"type", "response.output_text.delta"}, {"delta", text}});
}
std::string completed(std::string_view output = "[]") {
    return R"({"type":"response.completed","response":{"output":)" + std::string(output) + "}}";
}

const std::string kReasoning = R"({"encrypted_content":"gAAA+opaque/==","id":"rs_1","summary":[],"type":"reasoning"})";
const std::string kCall1 = R"({"arguments":"{\"a\":1}","call_id":"c1","id":"fc_1","name":"f","type":"function_call"})";
const std::string kCall2 = R"({"arguments":"","call_id":"c2","id":"fc_2","name":"g","type":"function_call"})";

class Responses : public ::testing::Test {
protected:
    std::expected<ProviderReply, ProviderError> complete(const ProviderRequest& request) {
        return client.complete(request, cancel, [this](const ProviderDelta& d) {
            deltas.push_back((d.kind == ProviderDelta::Kind::Text ? "T:" : "R:") + std::string(d.text));
        });
    }
    std::string outcome(const ProviderRequest& request) {
        const auto reply = complete(request);
        return reply ? "reply: " + reply->text : reply.error().message();
    }
    std::string last_body() { return server.requests().back().body; }

    LoopbackServer server;
    ResponsesProvider client{server.url("//"), "m", std::nullopt, false};
    CancelFlag cancel{false};
    std::vector<std::string> deltas;
};

ProviderRequest hi() { return ProviderRequest{{UserMessage{"hi", {}}}, {}}; }

TEST_F(Responses, TheRequestBodyAndHeaders) {
    server.script(events({text_delta("ok"), completed()}));
    ASSERT_TRUE(complete(hi()));
    const auto seen = server.requests().at(0);
    EXPECT_EQ(seen.path, "/responses");
    EXPECT_EQ(
        seen.body,
        R"({"include":["reasoning.encrypted_content"],"input":[{"content":[{"text":"hi","type":"input_text"}],"role":"user"}],)"
        R"("instructions":"","model":"m","store":false,"stream":true})");
    EXPECT_EQ(seen.header("Accept"), "text/event-stream");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_FALSE(seen.has_header("Authorization"));

    ResponsesProvider summaries(server.url(), "m", "k", true);
    server.script(events({completed()}));
    const AgentImage png{"image/png", "a.png", std::make_shared<const ImageBytes>(ImageBytes{'f'})};
    const ProviderRequest request{{SystemMessage{"one"}, SystemMessage{"two"}, UserMessage{"", {png}},
                                   AssistantMessage{"", {ToolCall{"c1", "f", doc("{}")}}},
                                   ToolResultMessage{"c1", "ok", {png, png}}, AssistantMessage{"said", {}}},
                                  {ToolSpec{"f", "F.", doc(R"({"type":"object"})")}}};
    ASSERT_TRUE(summaries.complete(request, cancel, [](const ProviderDelta&) {}));
    const std::string image = R"({"detail":"auto","image_url":"data:image/png;base64,Zg==","type":"input_image"})";
    EXPECT_EQ(
        last_body(),
        R"({"include":["reasoning.encrypted_content"],"input":[)"
        R"({"content":[{"text":"","type":"input_text"},)" +
            image +
            R"(],"role":"user"},)"
            R"({"arguments":"{}","call_id":"c1","name":"f","type":"function_call"},)"
            R"({"call_id":"c1","output":[{"text":"ok\n[attachments: a.png, a.png]","type":"input_text"},)" +
            image + "," + image +
            R"(],"type":"function_call_output"},)"
            R"({"content":[{"text":"said","type":"output_text"}],"role":"assistant"}],)"
            R"("instructions":"one\n\ntwo","model":"m","reasoning":{"summary":"auto"},"store":false,"stream":true,)"
            R"("tools":[{"description":"F.","name":"f","parameters":{"type":"object"},"strict":false,"type":"function"}]})");
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer k");
}

TEST_F(Responses, AChainOfToolCallsSendsTheStoredItemsBack) {
    server.script(events({R"({"type":"response.reasoning_summary_text.delta","delta":"think"})",
                          completed("[" + kReasoning + "," + kCall1 + "," + kCall2 + "]")}));
    const ProviderRequest first{{SystemMessage{"s"}, UserMessage{"hi", {}}}, {}};
    const auto reply = complete(first);
    ASSERT_TRUE(reply) << reply.error().message();
    EXPECT_EQ(reply->finish, FinishReason::ToolCalls);
    EXPECT_EQ(reply->reasoning, "think");
    ASSERT_EQ(reply->tool_calls.size(), 2u);
    EXPECT_EQ(reply->tool_calls[0], (ToolCall{"c1", "f", doc(R"({"a":1})")}));
    EXPECT_EQ(reply->tool_calls[1], (ToolCall{"c2", "g", doc("{}")}));

    ProviderRequest second = first;
    second.messages.push_back(AssistantMessage{"", reply->tool_calls});
    second.messages.push_back(ToolResultMessage{"c1", "ok: one", {}});
    second.messages.push_back(ToolResultMessage{"c2", "ok: two", {}});
    const std::string outputs = R"({"call_id":"c1","output":"ok: one","type":"function_call_output"},)"
                                R"({"call_id":"c2","output":"ok: two","type":"function_call_output"})";
    const std::string user = R"({"content":[{"text":"hi","type":"input_text"}],"role":"user"})";
    const std::string kCall3 = R"({"arguments":"{}","call_id":"c3","name":"h","type":"function_call"})";
    server.script(events({completed("[" + kCall3 + "]")}));
    const auto again = complete(second);
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_EQ(compact_json(doc(last_body())["input"]),
              "[" + user + "," + kReasoning + "," + kCall1 + "," + kCall2 + "," + outputs + "]");

    // The chain grows: the next request repeats everything sent and returned so far.
    ProviderRequest third = second;
    third.messages.push_back(AssistantMessage{"", again->tool_calls});
    third.messages.push_back(ToolResultMessage{"c3", "ok: three", {}});
    server.script(events({text_delta("done"), completed()}));
    ASSERT_TRUE(complete(third));
    EXPECT_EQ(compact_json(doc(last_body())["input"]),
              "[" + user + "," + kReasoning + "," + kCall1 + "," + kCall2 + "," + outputs + "," + kCall3 +
                  R"(,{"call_id":"c3","output":"ok: three","type":"function_call_output"}])");

    // That reply had no calls: the slot is empty and everything is converted.
    server.script(events({completed()}));
    ASSERT_TRUE(complete(third));
    EXPECT_EQ(doc(last_body())["input"].size(), 7u);
}

TEST_F(Responses, AContinuationThatNoLongerFitsConvertsEverything) {
    const ProviderRequest first{{UserMessage{"hi", {}}}, {}};
    for (const bool third_call : {false, true}) {
        server.script(events({completed("[" + kReasoning + "," + kCall1 + "," + kCall2 + "]")}));
        const auto reply = complete(first);
        ASSERT_TRUE(reply);
        ProviderRequest next = first;
        auto calls = reply->tool_calls;
        if (third_call) calls.push_back(ToolCall{"c9", "f", doc("{}")});
        next.messages.push_back(AssistantMessage{"", calls});
        next.messages.push_back(ToolResultMessage{"c1", "ok", {}});
        if (third_call) {
            next.messages.push_back(ToolResultMessage{"c2", "ok", {}});
            next.messages.push_back(ToolResultMessage{"c9", "ok", {}});
        }
        server.script(events({completed()}));
        ASSERT_TRUE(complete(next));
        const auto input = doc(last_body())["input"];
        EXPECT_EQ(input.size(), next.messages.size() - 1 + calls.size()) << compact_json(input);
        EXPECT_EQ(last_body().find("gAAA+opaque"), std::string::npos);
    }
}

TEST_F(Responses, EveryFailureEmptiesTheSlot) {
    const ProviderRequest first{{UserMessage{"hi", {}}}, {}};
    ProviderRequest next = first;
    next.messages.push_back(AssistantMessage{"", {ToolCall{"c1", "f", doc(R"({"a":1})")}}});
    next.messages.push_back(ToolResultMessage{"c1", "ok", {}});
    const std::vector<std::string> failing[] = {
        {R"({"type":"error","message":"slow down"})"},
        {text_delta("x"), "[DONE]"},
        {R"({"type":"response.output_item.added","output_index":0,"item":{"type":"function_call","name":"f"}})",
         completed()},
    };
    for (const auto& stream : failing) {
        server.script(events({completed("[" + kCall1 + "]")}));
        ASSERT_TRUE(complete(first));
        server.script(events(stream));
        EXPECT_FALSE(complete(next));
        server.script(events({completed()}));
        ASSERT_TRUE(complete(next));
        EXPECT_EQ(last_body().find(R"("id":"fc_1")"), std::string::npos)
            << "the stored items were sent after a failure";
    }
}

TEST_F(Responses, TheStreamIsReadAsEventsWithTheirOwnEndings) {
    const ProviderRequest request = hi();
    struct Row {
        std::vector<Step> body;
        std::string outcome;
    };
    const std::string incomplete = R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":")";
    const Row rows[] = {
        {{event(text_delta("a")), "event: x\n", ": comment\n", "\n", "data:   \n", event(text_delta("b")),
          event(completed()), event(text_delta("never"))},
         "reply: ab"},
        {{event(text_delta("a")), event("[DONE]"), event(completed())},
         kProtocol + "Responses stream ended without a terminal event"},
        {{event(text_delta("a"))}, kProtocol + "Responses stream ended without a terminal event"},
        {{event(incomplete + R"(content_filter"}}})")}, kProtocol + "Responses request was incomplete: content_filter"},
        {{event(R"({"type":"response.incomplete","response":{}})")},
         kProtocol + "Responses request was incomplete: unknown"},
        {{event(R"({"type":"response.failed","response":{"error":{"message":"quota"}}})")},
         kProtocol + "Responses request failed: quota"},
        {{event(R"({"type":"response.failed","response":{"error":{"message":""}}})")},
         kProtocol + "Responses request failed: unknown provider error"},
        {{event(R"({"type":"error","message":"boom"})")}, kProtocol + "Responses stream error: boom"},
        {{event(R"({"type":"a","type":"b"})")},
         kProtocol + R"(bad Responses SSE event: duplicate field `type`: {"type":"a","type":"b"})"},
        {{"data: \xFF\n"},
         "could not reach the AI provider: Responses stream read failed: stream did not contain valid UTF-8"},
    };
    for (const Row& row : rows) {
        server.script(ScriptedReply{200, row.body});
        EXPECT_EQ(outcome(request), row.outcome);
    }

    deltas.clear();
    server.script(
        events({text_delta("so far"), R"({"type":"response.output_item.done","output_index":1,"item":)" + kCall1 + "}",
                incomplete + R"(max_output_tokens"}}})"}));
    const auto cut = complete(request);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->text, "so far");
    EXPECT_EQ(cut->finish, FinishReason::Length);
    EXPECT_TRUE(cut->tool_calls.empty());
}

TEST_F(Responses, ItemsTrackedByOutputIndexMakeTheReplyWhenTheEnvelopeHasNone) {
    server.script(events(
        {R"({"type":"response.output_item.added","output_index":18446744073709551615,"item":{"type":"function_call","call_id":"late","name":"z"}})",
         R"({"type":"response.function_call_arguments.delta","output_index":18446744073709551615,"delta":"{\"q\""})",
         R"({"type":"response.function_call_arguments.delta","output_index":18446744073709551615,"delta":":1}"})",
         R"({"type":"response.output_item.added","output_index":2,"item":"not an object"})",
         R"({"type":"response.function_call_arguments.done","output_index":2,"arguments":"{}"})",
         R"({"type":"response.output_item.done","output_index":0,"item":{"type":"message","content":[{"type":"output_text","text":"whole"}]}})",
         R"({"type":"response.output_item.added","output_index":1,"item":{"type":"function_call","call_id":"first","name":"a","arguments":"{\"x\":1}"}})",
         R"({"type":"response.function_call_arguments.done","output_index":1,"arguments":"{\"x\":2}"})", completed()}));
    const auto reply = complete(hi());
    ASSERT_FALSE(reply);  // the item rebuilt from a non-object has no call id
    EXPECT_EQ(reply.error().message(), kProtocol + "Responses function call is missing call_id");

    deltas.clear();
    server.script(events(
        {R"({"type":"response.output_item.added","output_index":18446744073709551615,"item":{"type":"function_call","call_id":"late","name":"z"}})",
         R"({"type":"response.function_call_arguments.delta","output_index":18446744073709551615,"delta":"{\"q\""})",
         R"({"type":"response.function_call_arguments.delta","output_index":18446744073709551615,"delta":":1}"})",
         R"({"type":"response.output_item.done","output_index":0,"item":{"type":"message","content":[{"type":"output_text","text":"whole"}]}})",
         R"({"type":"response.output_item.added","output_index":1,"item":{"type":"function_call","call_id":"first","name":"a","arguments":"{\"x\":1}"}})",
         R"({"type":"response.function_call_arguments.done","output_index":1,"arguments":"{\"x\":2}"})",
         R"({"type":"response.completed","response":{"output":[]}})"}));
    const auto ok = complete(hi());
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(ok->text, "whole");
    EXPECT_EQ(deltas, (std::vector<std::string>{"T:whole"}));
    ASSERT_EQ(ok->tool_calls.size(), 2u);
    EXPECT_EQ(ok->tool_calls[0], (ToolCall{"first", "a", doc(R"({"x":2})")}));
    EXPECT_EQ(ok->tool_calls[1], (ToolCall{"late", "z", doc(R"({"q":1})")}));

    // Summary text only in the envelope reaches the agent once, after the text.
    deltas.clear();
    server.script(events({completed(
        R"([{"type":"reasoning","summary":[{"text":"why"}]},{"type":"message","content":[{"type":"output_text","text":"what"}]}])")}));
    const auto both = complete(hi());
    ASSERT_TRUE(both);
    EXPECT_EQ(both->reasoning, "why");
    EXPECT_EQ(deltas, (std::vector<std::string>{"T:what", "R:why"}));
}

TEST_F(Responses, StopAfterTheTerminalEventStillCancels) {
    server.script(events({text_delta("a"), completed()}));
    const auto reply = client.complete(hi(), cancel, [this](const ProviderDelta&) { cancel = true; });
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message(), "cancelled");

    cancel = false;
    server.script(events({text_delta("a"), completed()}));
    const auto late = client.complete(hi(), cancel, [](const ProviderDelta&) {});
    ASSERT_TRUE(late);
}

}  // namespace
}  // namespace morvane::ai
