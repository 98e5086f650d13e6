#include "morvane/ai/responses_events.hpp"

#include <gtest/gtest.h>

#include "morvane/core/json_parse.hpp"
#include "wire_test_support.hpp"

namespace morvane::ai {
namespace {

using E = ResponsesEvent;
using testing::doc;

ResponsesEvent read_ok(std::string_view text) {
    auto event = read_responses_event(text);
    EXPECT_TRUE(event.has_value()) << text << ": " << (event ? "" : event.error());
    return event ? *std::move(event) : ResponsesEvent{};
}

std::string read_error(std::string_view text) {
    auto event = read_responses_event(text);
    return event ? std::string("read") : event.error();
}

TEST(ResponsesEvents, EachTagReadsItsVariant) {
    EXPECT_EQ(read_ok(R"({"delta":"hi","x":1,"x":2,"type":"response.output_text.delta"})"),
              (E{E::OutputTextDelta{"hi"}}));
    EXPECT_EQ(read_ok(R"({"type":"response.output_text.delta","delta":""})"), (E{E::OutputTextDelta{""}}));
    EXPECT_EQ(read_ok(R"({"type":"response.reasoning_summary_text.delta","delta":"\u00e9"})"),
              (E{E::ReasoningSummaryTextDelta{"\xC3\xA9"}}));
    EXPECT_EQ(read_ok(R"({"type":"response.output_item.added","output_index":18446744073709551615,"item":null})"),
              (E{E::OutputItemAdded{18446744073709551615u, nullptr}}));
    EXPECT_EQ(read_ok(R"({"type":"response.function_call_arguments.delta","output_index":0,"delta":"{"})"),
              (E{E::FunctionCallArgumentsDelta{0, "{"}}));
    EXPECT_EQ(read_ok(R"({"type":"response.function_call_arguments.done","output_index":2,"arguments":"{}"})"),
              (E{E::FunctionCallArgumentsDone{2, "{}"}}));
    EXPECT_EQ(read_ok(R"({"type":"response.output_item.done","output_index":1,"item":{"b":1,"a":[2]}})"),
              (E{E::OutputItemDone{1, doc(R"({"a":[2],"b":1})")}}));
    EXPECT_EQ(read_ok(R"({"type":"response.completed","response":{"id":"r"}})"), (E{E::Completed{}}));
    EXPECT_EQ(read_ok(R"({"type":"response.completed","response":{"output":[1,"a",{}],"error":null}})"),
              (E{E::Completed{ResponseEnvelope{{doc("1"), doc("\"a\""), doc("{}")}, std::nullopt, std::nullopt}}}));
    EXPECT_EQ(
        read_ok(R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":"max_output_tokens"}}})"),
        (E{E::Incomplete{ResponseEnvelope{{}, std::nullopt, IncompleteDetails{"max_output_tokens"}}}}));
    EXPECT_EQ(read_ok(R"({"type":"response.failed","response":{"error":{},"incomplete_details":{}}})"),
              (E{E::Failed{ResponseEnvelope{{}, ResponseApiError{""}, IncompleteDetails{""}}}}));
    EXPECT_EQ(read_ok(R"({"type":"error","message":"boom","code":7})"), (E{E::Error{"boom"}}));
    for (const char* other : {R"({"type":"response.in_progress","delta":5})", R"({"type":""})",
                              R"({"type":"Response.completed"})", R"({"type":"error "})", R"(["response.created"])"}) {
        EXPECT_EQ(read_ok(other), (E{E::Other{}})) << other;
    }
    EXPECT_EQ(read_ok(R"(["response.output_item.added",3,{"type":"message"}])"),
              (E{E::OutputItemAdded{3, doc(R"({"type":"message"})")}}));
    EXPECT_EQ(read_ok(R"(["response.completed",[[],null]])"), (E{E::Completed{}}));
    EXPECT_EQ(ResponseEnvelope{}.error_message(), "unknown provider error");
    EXPECT_EQ((ResponseEnvelope{{}, ResponseApiError{"quota"}, std::nullopt}.error_message()), "quota");
}

TEST(ResponsesEvents, BadEventsNameTheirFault) {
    const std::pair<std::string, std::string> rows[] = {
        {R"({"type":"a","type":"b"})", "duplicate field `type`"},
        {R"({"type":"response.output_text.delta","delta":"a","delta":"b"})", "duplicate field `delta`"},
        {R"({"delta":"a"})", "missing field `type`"},
        {R"([])", "missing field `type`"},
        {R"({"type":7})", "invalid type: integer `7`, expected variant identifier"},
        {R"({"type":"response.output_text.delta"})", "missing field `delta`"},
        {R"({"type":"response.output_text.delta","delta":null})", "invalid type: null, expected a string"},
        {R"({"type":"response.function_call_arguments.delta","output_index":-1,"delta":""})",
         "invalid value: integer `-1`, expected usize"},
        {R"({"type":"response.function_call_arguments.delta","output_index":1.0,"delta":""})",
         "invalid type: floating point `1.0`, expected usize"},
        {R"({"type":"response.output_item.added"})", "missing field `output_index`"},
        {R"({"type":"response.output_item.added","output_index":0})", "missing field `item`"},
        {R"({"type":"response.completed","response":{"output":null}})", "invalid type: null, expected a sequence"},
        {R"({"type":"response.completed","response":null})", "invalid type: null, expected struct ResponseEnvelope"},
        {R"({"type":"response.failed","response":"x"})",
         "invalid type: string \"x\", expected struct ResponseEnvelope"},
        {R"({"type":"response.completed"})", "missing field `response`"},
        {R"({"type":"response.failed","response":{"error":"x"}})",
         "invalid type: string \"x\", expected struct ResponseApiError"},
        {R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":null}}})",
         "invalid type: null, expected a string"},
        {R"({"type":"response.completed","response":{"output":[],"output":[]}})", "duplicate field `output`"},
        {R"({"type":"error","error":{"message":"nested"}})", "missing field `message`"},
        {R"("response.completed")",
         "invalid type: string \"response.completed\", expected internally tagged enum ResponsesEvent"},
        {R"(5)", "invalid type: integer `5`, expected internally tagged enum ResponsesEvent"},
        {R"(["response.output_item.added",0])",
         "invalid length 1, expected struct variant ResponsesEvent::OutputItemAdded with 2 elements"},
        {R"(["response.output_text.delta","a",5])", "invalid length 2, expected 1 element in sequence"},
        {R"(["response.created",1])", "invalid length 1, expected 0 elements in sequence"},
        {R"(["response.completed"])",
         "invalid length 0, expected struct variant ResponsesEvent::Completed with 1 element"},
    };
    for (const auto& [text, message] : rows) EXPECT_EQ(read_error(text), message) << text;

    for (const char* text : {R"({"type":"error","message":"m"} x)", R"({"type":)", ""}) {
        EXPECT_EQ(read_error(text), core::json::parse(text).error().message()) << text;
    }
}

}  // namespace
}  // namespace morvane::ai
