#include "morvane/ai/chat_completions.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "loopback_server.hpp"
#include "morvane/ai/provider_items.hpp"
#include "morvane/core/json_parse.hpp"
#include "wire_test_support.hpp"

namespace morvane::ai {
namespace {

using namespace std::chrono_literals;
using testing::doc;
using testing::Drop;
using testing::Gate;
using testing::Hold;
using testing::LoopbackServer;
using testing::ScriptedReply;
using testing::Step;
using Clock = std::chrono::steady_clock;

const std::string kTransport = "could not reach the AI provider: ";
const std::string kProtocol = "unexpected response from the AI provider: ";

std::string event(std::string_view data) { return "data: " + std::string(data) + "\n\n"; }

// A reply streaming each chunk as its own data line, then "[DONE]".
ScriptedReply stream(const std::vector<std::string>& chunks) {
    ScriptedReply reply;
    for (const std::string& chunk : chunks) reply.body.push_back(event(chunk));
    reply.body.push_back(event("[DONE]"));
    return reply;
}

ScriptedReply status(int code, std::string body = "") {
    return ScriptedReply{code, {std::move(body)}, nullptr, "text/plain"};
}

std::string text_chunk(std::string_view text) {
    return compact_json(nlohmann::json{{"choices", {{{"delta", {{"content", text}}}}}}});
}

ProviderRequest hello() { return ProviderRequest{{SystemMessage{"s"}, UserMessage{"hi", {}}}, {}}; }

AgentImage image(std::string label) {
    return AgentImage{"image/png", std::move(label), std::make_shared<const ImageBytes>(ImageBytes{'f', 'o'})};
}

class ChatCompletions : public ::testing::Test {
protected:
    std::expected<ProviderReply, ProviderError> complete(const ProviderRequest& request = hello(),
                                                         std::optional<std::string> key = std::nullopt) {
        ChatCompletionsProvider client(server.url("//"), "m", std::move(key));
        return client.complete(request, cancel, [this](const ProviderDelta& d) {
            EXPECT_EQ(d.kind, ProviderDelta::Kind::Text);
            deltas.emplace_back(d.text);
            if (on_delta) on_delta();
        });
    }

    // The error's text, or the reply's text.
    std::string outcome(const ProviderRequest& request = hello()) {
        const auto reply = complete(request);
        return reply ? "reply: " + reply->text : reply.error().message();
    }

    LoopbackServer server;
    CancelFlag cancel{false};
    std::vector<std::string> deltas;
    std::function<void()> on_delta;
};

TEST_F(ChatCompletions, PostsTheConversationWithExactlyTheOwnHeaders) {
    server.script(stream({text_chunk("ok")}));
    ASSERT_TRUE(complete());
    server.script(stream({text_chunk("ok")}));
    ASSERT_TRUE(complete(hello(), "k"));

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/chat/completions");
    EXPECT_EQ(
        seen[0].body,
        R"({"messages":[{"content":"s","role":"system"},{"content":"hi","role":"user"}],"model":"m","stream":true})");
    std::set<std::string> names;
    for (const auto& [name, value] : seen[0].headers) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"Content-Length", "Content-Type", "Host"}));
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer k");
    EXPECT_EQ(seen[1].body, seen[0].body);
}

TEST_F(ChatCompletions, ConversationsWithToolsCallsAndImagesTakeTheirWireForms) {
    const ProviderRequest request{
        {SystemMessage{"s"}, UserMessage{"look", {image("u.png")}}, AssistantMessage{"", {}},
         AssistantMessage{"", {ToolCall{"call_1", "f", doc(R"({"b":1,"a":2})")}, ToolCall{"call_2", "g", doc("{}")}}},
         ToolResultMessage{"call_1", "ok: one", {}},
         ToolResultMessage{"call_2", "ok: two", {image("a.png"), image("b.png")}}, AssistantMessage{"next", {}},
         ToolResultMessage{"call_3", "ok", {image("c.png")}}},
        {ToolSpec{"f", "Does f.", doc(R"({"type":"object"})")}}};
    server.script(stream({text_chunk("ok")}));
    ASSERT_TRUE(complete(request));
    const std::string part = R"({"image_url":{"url":"data:image/png;base64,Zm8="},"type":"image_url"})";
    EXPECT_EQ(server.requests().at(0).body,
              R"({"messages":[{"content":"s","role":"system"},)"
              R"({"content":[{"text":"look","type":"text"},)" +
                  part +
                  R"(],"role":"user"},)"
                  R"({"content":"","role":"assistant"},)"
                  R"({"content":"","role":"assistant","tool_calls":[)"
                  R"({"function":{"arguments":"{\"a\":2,\"b\":1}","name":"f"},"id":"call_1","type":"function"},)"
                  R"({"function":{"arguments":"{}","name":"g"},"id":"call_2","type":"function"}]},)"
                  R"({"content":"ok: one","role":"tool","tool_call_id":"call_1"},)"
                  R"({"content":"ok: two","role":"tool","tool_call_id":"call_2"},)"
                  R"({"content":[{"text":"[tool attachments: call_2: a.png, b.png]","type":"text"},)" +
                  part + "," + part +
                  R"(],"role":"user"},)"
                  R"({"content":"next","role":"assistant"},)"
                  R"({"content":"ok","role":"tool","tool_call_id":"call_3"},)"
                  R"({"content":[{"text":"[tool attachments: call_3: c.png]","type":"text"},)" +
                  part +
                  R"(],"role":"user"}],)"
                  R"("model":"m","stream":true,"tools":[{"function":{"description":"Does f.","name":"f",)"
                  R"("parameters":{"type":"object"}},"type":"function"}]})");
}

TEST_F(ChatCompletions, RetryableStatusesAreTriedThreeTimesWithGrowingWaits) {
    for (const char* body : {"first", "second", "third"}) server.script(status(429, body));
    EXPECT_EQ(outcome(), "the AI provider returned HTTP 429: third");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_GE(seen[1].at - seen[0].at, 290ms);
    EXPECT_GE(seen[2].at - seen[1].at, 890ms);

    server.script(status(503, "busy"));
    server.script(stream({text_chunk("fine")}));
    EXPECT_EQ(outcome(), "reply: fine");

    server.script(status(401, "who"));
    server.script(stream({text_chunk("never")}));
    EXPECT_EQ(outcome(), "the AI provider returned HTTP 401: who");
    EXPECT_EQ(server.requests().size(), 6u);
}

TEST_F(ChatCompletions, StopDuringAWaitEndsTheCallWithoutAnotherAttempt) {
    for (int i = 0; i < 3; ++i) server.script(status(503, "busy"));
    std::jthread stopper([&] {
        server.wait_for_requests(2);
        std::this_thread::sleep_for(100ms);
        cancel = true;
    });
    const auto started = Clock::now();
    EXPECT_EQ(outcome(), "cancelled");
    EXPECT_LT(Clock::now() - started, 1000ms);  // the whole 900 ms wait is not spent
    EXPECT_EQ(server.requests().size(), 2u);

    // A flag already set sends nothing.
    EXPECT_EQ(outcome(), "cancelled");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(ChatCompletions, StopEndsACallWhileTheServerSendsNothing) {
    for (const bool headers_sent : {false, true}) {
        cancel = false;
        auto gate = std::make_shared<Gate>();
        ScriptedReply reply;
        if (headers_sent) {
            reply.body = {Hold{gate}};
        } else {
            reply.before_headers = gate;
        }
        server.script(reply);
        std::jthread stopper([&] {
            server.wait_for_requests(headers_sent ? 2 : 1);
            std::this_thread::sleep_for(200ms);
            cancel = true;
        });
        const auto started = Clock::now();
        EXPECT_EQ(outcome(), "cancelled");
        EXPECT_LT(Clock::now() - started, 5s);
        gate->open();
    }
}

TEST_F(ChatCompletions, AnUnreachableAddressIsATransportFailureAfterThreeAttempts) {
    int port = 0;
    {
        LoopbackServer closed;
        port = closed.port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    ChatCompletionsProvider client(url + "/", "m", std::nullopt);
    const auto started = Clock::now();
    const auto reply = client.complete(hello(), cancel, [](const ProviderDelta&) {});
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind(), ProviderError::Kind::Transport);
    EXPECT_TRUE(reply.error().message().starts_with(kTransport + url + "/chat/completions: "))
        << reply.error().message();
    EXPECT_GT(reply.error().message().size(), (kTransport + url + "/chat/completions: ").size());
    EXPECT_GE(Clock::now() - started, 1150ms);
}

TEST_F(ChatCompletions, ErrorBodiesAreCutOnACharacterBoundary) {
    const std::string euro = "\xE2\x82\xAC";
    std::string euros;
    for (int i = 0; i < 200; ++i) euros += euro;
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string hint =
        "\nThis reasoning model cannot call tools through Chat Completions. In Settings \xE2\x86\x92 AI provider, "
        "choose the Responses API protocol.";
    ASSERT_EQ(hint.size(), 129u);
    const std::pair<ScriptedReply, std::string> rows[] = {
        {status(400, std::string(600, 'a')), std::string(500, 'a') + ellipsis},
        {status(400, euros), euros.substr(0, 498) + ellipsis},
        {status(404, "bad \xFF byte"), "<unreadable error body>"},
        {status(418, std::string(3u << 20, 'x')), std::string(500, 'x') + ellipsis},  // read only in part
        {status(400, "Unsupported parameter 'reasoning_effort' with TOOLS"),
         "Unsupported parameter 'reasoning_effort' with TOOLS" + hint},
        {status(400, "reasoning effort is not supported with function calling"),
         "reasoning effort is not supported with function calling" + hint},
        {status(400, "Unsupported parameter: reasoning_effort"), "Unsupported parameter: reasoning_effort"},
        {status(422, "reasoning_effort and tools"), "reasoning_effort and tools"},
    };
    for (const auto& [reply, body] : rows) {
        server.script(reply);
        const auto got = complete();
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), ProviderError::http(static_cast<std::uint16_t>(reply.status), body));
    }
}

TEST_F(ChatCompletions, TextReachesTheAgentWhileTheServerStillHoldsTheRest) {
    auto gate = std::make_shared<Gate>();
    server.script(ScriptedReply{200, {event(text_chunk("Hel")), Hold{gate}, event(text_chunk("lo")), event("[DONE]")}});
    on_delta = [&] { gate->open(); };  // without this the server would hold the rest back
    const auto started = Clock::now();
    const auto reply = complete();
    ASSERT_TRUE(reply) << reply.error().message();
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_EQ(reply->text, "Hello");
    EXPECT_EQ(deltas, (std::vector<std::string>{"Hel", "lo"}));
    EXPECT_EQ(reply->finish, FinishReason::Other);
    EXPECT_EQ(reply->reasoning, "");
}

TEST_F(ChatCompletions, TheStreamIsReadLineByLineWhateverThePiecesAndNoise) {
    const std::string chunk = "data: " + text_chunk("\xE2\x82\xAC!") + "\r\n";
    const std::string stop = R"({"choices":[{"delta":{},"finish_reason":"stop"}]})";
    const std::pair<std::vector<Step>, std::string> rows[] = {
        // a character split across writes, CRLF line ends, comments and event names
        {{chunk.substr(0, 40), chunk.substr(40, 1), chunk.substr(41), ": keep-alive\r\n", "event: x\r\n\r\n",
          "data: " + stop + "\r\n", "data: [DONE]  \r\n", "data: " + text_chunk("after") + "\n"},
         "\xE2\x82\xAC!"},
        // a body that closes without "[DONE]", its last line without a line feed
        {{"data: " + text_chunk("a") + "\n", "data: " + text_chunk("b")}, "ab"},
        {{"data:" + text_chunk("c") + "\n", "data:[DONE]\n"}, "c"},
        // chunks that are JSON but not the expected shapes change nothing
        {{event("[1,2]"), event("\"text\""), event(R"({"choices":{}})"), event(R"({"choices":[]})"),
          event(R"({"choices":[7]})"), event(R"({"choices":[{"delta":"text"}]})"),
          event(R"({"choices":[{"delta":{"content":5,"tool_calls":{}}}]})"),
          event(R"({"choices":[{"delta":{"tool_calls":[3,"x"]}}]})"), event(text_chunk("")), event("[DONE]")},
         ""},
    };
    for (const auto& [body, text] : rows) {
        server.script(ScriptedReply{200, body});
        EXPECT_EQ(outcome(), "reply: " + text);
    }
    EXPECT_EQ(deltas, (std::vector<std::string>{"\xE2\x82\xAC!", "a", "b", "c"}));
}

TEST_F(ChatCompletions, BrokenStreamsEndWithTheirOwnTexts) {
    const std::string empty_parse = core::json::parse("").error().message();
    const std::string bad_parse = core::json::parse("{oops").error().message();
    const std::pair<std::vector<Step>, std::string> rows[] = {
        {{event(text_chunk("part")), Drop{}}, kTransport + "stream read failed: "},
        {{"data:\n"}, kProtocol + "bad SSE chunk: " + empty_parse + ": "},
        {{"data: {oops \n"}, kProtocol + "bad SSE chunk: " + bad_parse + ": {oops"},
        {{"data: \xFF\n"}, kTransport + "stream read failed: stream did not contain valid UTF-8"},
        {{"<html><body>Not the API</body></html>\n"}, kProtocol + "the reply held no event stream data"},
        {{""}, kProtocol + "the reply held no event stream data"},
        {{event(R"({"choices":[{"delta":{"tool_calls":[{"index":1024}]}}]})")},
         kProtocol + "tool call index 1024 is out of range"},
    };
    for (const auto& [body, text] : rows) {
        server.script(ScriptedReply{200, body});
        const std::string got = outcome();
        if (text.ends_with("stream read failed: ")) {
            EXPECT_TRUE(got.starts_with(text) && got.size() > text.size()) << got;
        } else {
            EXPECT_EQ(got, text);
        }
    }
}

TEST_F(ChatCompletions, OverlongLinesAndRepliesAreReadFailures) {
    server.script(ScriptedReply{200, {"data: " + std::string((16u << 20) + 10, 'x') + "\n"}});
    EXPECT_EQ(outcome(), kTransport + "stream read failed: a line is longer than 16 MiB");

    const std::string comments(1u << 20, ':');
    ScriptedReply big{200, {event(text_chunk("x"))}};
    for (int i = 0; i < 65; ++i) big.body.push_back(comments.substr(0, comments.size() - 1) + "\n");
    server.script(big);
    EXPECT_EQ(outcome(), kTransport + "stream read failed: the reply is larger than 64 MiB");
}

std::string tool_chunk(std::string_view calls, std::string_view finish = "null") {
    return R"({"choices":[{"delta":{"tool_calls":)" + std::string(calls) + R"(},"finish_reason":)" +
           std::string(finish) + "}]}";
}

std::string shown_calls(const ProviderReply& reply) {
    std::string shown;
    for (const ToolCall& call : reply.tool_calls)
        shown += call.id + "|" + call.name + "|" + compact_json(call.arguments) + ";";
    return shown;
}

TEST_F(ChatCompletions, ToolCallsAreAssembledFromTheirFragments) {
    struct Row {
        std::vector<std::string> chunks;
        std::string calls;
        FinishReason finish;
    };
    const Row rows[] = {
        {{tool_chunk(R"([{"index":0,"id":"call_1","function":{"name":"add_track","arguments":""}}])"),
          tool_chunk(R"([{"index":0,"function":{"arguments":"{\"kind\""}}])"),
          tool_chunk(R"([{"index":0,"function":{"arguments":":\"video\""}}])"),
          tool_chunk(R"([{"index":0,"function":{"arguments":"}"}}])", R"("tool_calls")")},
         R"(call_1|add_track|{"kind":"video"};)",
         FinishReason::ToolCalls},
        {{tool_chunk(R"([{"index":0,"id":"a","function":{"name":"f"}}])"),
          tool_chunk(R"([{"index":2,"id":"c","function":{"name":"h","arguments":" "}}])", R"("weird")")},
         "a|f|{};||{};c|h|{};",
         FinishReason::ToolCalls},
        {{tool_chunk(R"([{"id":"x","function":{"name":"f"}}])"), tool_chunk(R"([{"index":-1,"id":"x"}])"),
          tool_chunk(R"([{"index":"0","id":"x"}])")},
         "xxx|f|{};",
         FinishReason::ToolCalls},
        {{R"({"choices":[{"delta":{"content":"cut"},"finish_reason":"length"}]})"}, "", FinishReason::Length},
        {{R"({"choices":[{"delta":{},"finish_reason":"stop"}]})", R"({"choices":[{"delta":{},"finish_reason":null}]})"},
         "",
         FinishReason::Stop},
        {{R"({"choices":[{"delta":{},"finish_reason":"content_filter"}]})"}, "", FinishReason::Other},
    };
    for (const Row& row : rows) {
        server.script(stream(row.chunks));
        const auto reply = complete();
        ASSERT_TRUE(reply) << reply.error().message();
        EXPECT_EQ(shown_calls(*reply), row.calls);
        EXPECT_EQ(reply->finish, row.finish) << row.calls;
    }

    server.script(stream({tool_chunk(R"([{"index":0,"id":"c","function":{"name":"add_track","arguments":"{bad"}}])")}));
    EXPECT_EQ(outcome(), kProtocol + "tool call 'add_track' has unparseable arguments: " +
                             core::json::parse("{bad").error().message() + ": {bad");
}

TEST_F(ChatCompletions, AKeyWithAControlCharacterIsNeverSent) {
    for (const char* key : {"sk\r\nX-Evil: 1", "sk\x01", "sk\x7F"}) {
        const auto reply = complete(hello(), key);
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().message(), "AI is not configured: the API key contains a control character");
        ChatCompletionsProvider client(server.url(), "m", key);
        EXPECT_EQ(client.test_connection().error().message(),
                  "AI is not configured: the API key contains a control character");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ChatCompletions, TheConnectionTestCountsTheModels) {
    const std::pair<ScriptedReply, std::string> rows[] = {
        {status(200, R"({"data":[]})"), "Connected."},
        {status(200, R"({"object":"list"})"), "Connected."},
        {status(200, R"({"data":{"a":1}})"), "Connected."},
        {status(200, R"({"data":[{"id":"a"}]})"), "Connected \xC2\xB7 1 model available."},
        {status(200, R"({"data":[1,2,3]})"), "Connected \xC2\xB7 3 models available."},
        {status(404, std::string(300, 'n')),
         "the AI provider returned HTTP 404: " + std::string(200, 'n') + "\xE2\x80\xA6"},
        {status(200, "<html>"), kProtocol + "bad /models response: " + core::json::parse("<html>").error().message()},
        {status(200, "\xFF"), kTransport + "reading /models: stream did not contain valid UTF-8"},
    };
    for (const auto& [reply, text] : rows) {
        server.script(reply);
        ChatCompletionsProvider client(server.url("///"), "m", "k");
        const auto got = client.test_connection();
        EXPECT_EQ(got ? *got : got.error().message(), text);
    }
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), std::size(rows));
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/models");
    std::set<std::string> names;
    for (const auto& [name, value] : seen[0].headers) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"Authorization", "Host"}));
}

}  // namespace
}  // namespace morvane::ai
