#include "morvane/ai/provider_items.hpp"

#include <gtest/gtest.h>

#include "wire_test_support.hpp"

namespace morvane::ai {
namespace {

using testing::doc;

AgentImage image(std::string label, std::string bytes = "", std::string media_type = "image/png") {
    return AgentImage{std::move(media_type), std::move(label),
                      std::make_shared<const ImageBytes>(bytes.begin(), bytes.end())};
}

TEST(ImageContentPart, EmbedsTheBytesAsADataUrl) {
    EXPECT_EQ(compact_json(image_content_part(image("a"))),
              R"({"image_url":{"url":"data:image/png;base64,"},"type":"image_url"})");
    EXPECT_EQ(compact_json(image_content_part(image("a", "fo", "text/plain"))),
              R"({"image_url":{"url":"data:text/plain;base64,Zm8="},"type":"image_url"})");
    // Copying the image shares its bytes.
    const AgentImage original = image("a", "bytes");
    const AgentImage copy = original;
    EXPECT_EQ(copy.data.get(), original.data.get());
}

TEST(ProviderItems, WritersGiveEachProtocolItsShape) {
    const ToolSpec tool{"add_track", "Adds a track.", doc(R"({"type":"object"})")};
    EXPECT_EQ(
        compact_json(chat_tool(tool)),
        R"({"function":{"description":"Adds a track.","name":"add_track","parameters":{"type":"object"}},"type":"function"})");
    EXPECT_EQ(
        compact_json(responses_tool(tool)),
        R"({"description":"Adds a track.","name":"add_track","parameters":{"type":"object"},"strict":false,"type":"function"})");

    const ToolCall call{"call_1", "split_clip", doc(R"({"z":1,"a":[true,null]})")};
    EXPECT_EQ(
        compact_json(chat_tool_call(call)),
        R"({"function":{"arguments":"{\"a\":[true,null],\"z\":1}","name":"split_clip"},"id":"call_1","type":"function"})");
    EXPECT_EQ(
        compact_json(function_call_item(call)),
        R"({"arguments":"{\"a\":[true,null],\"z\":1}","call_id":"call_1","name":"split_clip","type":"function_call"})");

    const AgentImage images[] = {image("a.png"), image("b.png")};
    EXPECT_EQ(attachment_note("call_2", images), "call_2: a.png, b.png");
    EXPECT_EQ(attachment_note("call_3", std::span(images, 1)), "call_3: a.png");
}

std::vector<Value> items(std::string_view text) {
    const Value array = doc(text);
    return {array.begin(), array.end()};
}

std::string calls_or_error(std::string_view text) {
    const auto calls = output_tool_calls(items(text));
    if (!calls) return calls.error().message();
    std::string shown;
    for (const ToolCall& call : *calls) shown += call.id + " " + call.name + " " + compact_json(call.arguments) + ";";
    return shown;
}

TEST(ProviderItems, OutputToolCallsReadFunctionCallItems) {
    const std::string bad = "unexpected response from the AI provider: ";
    const std::pair<std::string, std::string> rows[] = {
        {R"([{"type":"message","content":[]},{"type":"function_call","call_id":"c1","name":"f","arguments":"{\"b\":1,\"a\":2}"}])",
         R"(c1 f {"a":2,"b":1};)"},
        {R"([{"type":"function_call","id":"i1","name":"f"}])", "i1 f {};"},
        {R"([{"type":"function_call","call_id":"c","name":"f","arguments":"  "}])", "c f {};"},
        {R"([{"type":"function_call","call_id":"c","name":"f","arguments":""}])", "c f {};"},
        {R"([{"type":"function_call","call_id":"c","name":"f","arguments":7}])", "c f {};"},
        {R"([{"type":"Function_call","name":"f"}])", ""},
        {R"([{"type":"function_call","call_id":"","id":"i","name":"f"}])",
         bad + "Responses function call is missing call_id"},
        {R"([{"type":"function_call","call_id":5,"name":"f"}])", bad + "Responses function call is missing call_id"},
        {R"([{"type":"function_call","call_id":"c9","name":""}])",
         bad + "Responses function call c9 is missing a name"},
        {R"([{"type":"function_call","call_id":"c","name":"f","arguments":"{\"a\":"},{"type":"function_call"}])",
         bad + "Responses function call 'f' has unparseable arguments: " +
             core::json::parse("{\"a\":").error().message() + ": {\"a\":"},
    };
    for (const auto& [text, want] : rows) EXPECT_EQ(calls_or_error(text), want) << text;
}

TEST(ProviderItems, OutputTextAndReasoningConcatenateTheirParts) {
    const auto output = items(R"([
        {"type":"message","content":[{"type":"output_text","text":"hal"},{"type":"refusal","text":"no"}]},
        {"type":"reasoning","summary":[{"type":"summary_text","text":"think "},{"text":"more"},{"text":3}]},
        {"type":"reasoning","summary":"not an array"},
        {"type":"reasoning"},
        {"type":"message","content":[{"type":"output_text","text":"f"},{"type":"output_text","text":null}]},
        {"type":"message","content":"plain"},
        "not an object"
    ])");
    EXPECT_EQ(output_text(output), "half");
    EXPECT_EQ(output_reasoning_summary(output), "think more");
}

}  // namespace
}  // namespace morvane::ai
