#include "morvane/core/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "morvane/core/json_parse.hpp"

namespace json = morvane::core::json;

namespace {

std::string f32_text(float value) {
    std::string out;
    json::append_f32(out, value);
    return out;
}

struct FloatCase {
    float value;
    const char* text;
};

TEST(JsonWriter, FloatsTakeTheirShortestRoundTripForm) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<FloatCase> cases = {
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {90.0f, "90.0"},
        {0.8f, "0.8"},
        {1.2f, "1.2"},
        {-2.5f, "-2.5"},
        {123.45f, "123.45"},
        {1.0f / 3.0f, "0.33333334"},
        {16777216.0f, "16777216.0"},
        {1e12f, "1000000000000.0"},
        {1e13f, "1e+13"},
        {1.5e13f, "1.5e+13"},
        {0.000123f, "0.000123"},
        {1e-6f, "0.000001"},
        {1e-7f, "1e-7"},
        {1.5e-7f, "1.5e-7"},
        {-1.5e-7f, "-1.5e-7"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::nanf(""), "null"},
        {inf, "null"},
        {-inf, "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(f32_text(c.value), c.text) << c.text;
}

TEST(JsonWriter, FloatsReadBackToTheSameValue) {
    for (float value : {0.1f, 0.7f, 1e-5f, 3.14159f, 65504.0f, 1e30f, 7.006492e-45f, 123456.79f}) {
        const auto parsed = json::parse(f32_text(value));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(static_cast<float>(parsed->get<double>()), value);
    }
}

TEST(JsonWriter, DoublesUseTheWiderPlainRange) {
    const std::vector<std::pair<double, const char*>> cases = {
        {24.0, "24.0"},
        {24.5, "24.5"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {0.00001, "0.00001"},
        {1e-6, "1e-6"},
        {0.1, "0.1"},
        {1.8446744073709552e19, "1.8446744073709552e+19"},
    };
    for (const auto& [value, text] : cases) {
        std::string out;
        json::append_f64(out, value);
        EXPECT_EQ(out, text);
    }
}

TEST(JsonWriter, StringsEscapeQuotesBackslashesAndControlCharacters) {
    std::string out;
    json::append_quoted(out, std::string("\x1B\"\xC3\xA9/\x7F\\\b\t\n\f\r\x01\x1F", 14));
    EXPECT_EQ(out, "\"\\u001b\\\"\xC3\xA9/\x7F\\\\\\b\\t\\n\\f\\r\\u0001\\u001f\"");
    out.clear();
    json::append_quoted(out, std::string("a\0b", 3));
    EXPECT_EQ(out, "\"a\\u0000b\"");
}

TEST(JsonWriter, LaysOutNestedContainersWithTwoSpaceIndent) {
    json::Writer w;
    w.begin_object();
    w.key("frame_rate");
    w.begin_object();
    json::write_field(w, "num", std::int32_t{24});
    json::write_field(w, "den", std::int32_t{1});
    w.end_object();
    w.key("order");
    w.begin_array();
    w.unsigned_integer(1);
    w.unsigned_integer(2);
    w.end_array();
    w.key("clip_index");
    w.begin_array();
    w.end_array();
    w.key("empty");
    w.begin_object();
    w.end_object();
    w.key("nested");
    w.begin_array();
    w.begin_array();
    w.end_array();
    w.begin_object();
    json::write_field(w, "x", 0.5f);
    w.end_object();
    w.end_array();
    w.end_object();
    const auto text = std::move(w).finish();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text,
              "{\n"
              "  \"frame_rate\": {\n"
              "    \"num\": 24,\n"
              "    \"den\": 1\n"
              "  },\n"
              "  \"order\": [\n"
              "    1,\n"
              "    2\n"
              "  ],\n"
              "  \"clip_index\": [],\n"
              "  \"empty\": {},\n"
              "  \"nested\": [\n"
              "    [],\n"
              "    {\n"
              "      \"x\": 0.5\n"
              "    }\n"
              "  ]\n"
              "}");
}

TEST(JsonWriter, WriteFieldCoversThePlainTypes) {
    json::Writer w;
    w.begin_object();
    json::write_field(w, "flag", true);
    json::write_field(w, "tick", std::int64_t{-5});
    json::write_field(w, "id", std::uint64_t{18446744073709551615u});
    json::write_field(w, "channel", std::uint8_t{255});
    json::write_field(w, "name", std::string("a\"b"));
    json::write_field(w, "author", std::optional<std::string>{});
    json::write_field(w, "label", std::optional<std::string>{"x"});
    json::write_field(w, "size", std::numeric_limits<float>::infinity());
    w.end_object();
    EXPECT_EQ(*std::move(w).finish(),
              "{\n  \"flag\": true,\n  \"tick\": -5,\n  \"id\": 18446744073709551615,\n  \"channel\": 255,\n"
              "  \"name\": \"a\\\"b\",\n  \"author\": null,\n  \"label\": \"x\",\n  \"size\": null\n}");
}

TEST(JsonWriter, ScalarRootHasNoLineBreaks) {
    json::Writer w;
    w.string("x");
    EXPECT_EQ(*std::move(w).finish(), "\"x\"");
}

TEST(JsonWriter, SortedEntriesFollowNumericAndByteOrder) {
    const std::unordered_map<std::uint64_t, std::string> by_id = {
        {10, "ten"}, {2, "two"}, {18446744073709551615u, "max"}};
    json::Writer w;
    json::write_sorted_entries(w, by_id, [](json::Writer& out, const std::string& v) { out.string(v); });
    EXPECT_EQ(*std::move(w).finish(),
              "[\n  [\n    2,\n    \"two\"\n  ],\n  [\n    10,\n    \"ten\"\n  ],\n"
              "  [\n    18446744073709551615,\n    \"max\"\n  ]\n]");

    std::unordered_map<std::string, float> by_name;
    for (const char* name : {"b", "a", "ab", "\xC3\xA9", "B", "a\x7F"}) by_name.emplace(name, 1.0f);
    json::Writer names;
    json::write_sorted_entries(names, by_name, [](json::Writer& out, float v) { out.f32(v); });
    const auto parsed = json::parse(*std::move(names).finish());
    ASSERT_TRUE(parsed.has_value());
    std::vector<std::string> order;
    for (const auto& entry : *parsed) order.push_back(entry[0].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "a\x7F", "b", "\xC3\xA9"}));

    const std::map<std::uint64_t, int> empty;
    json::Writer none;
    json::write_sorted_entries(none, empty, [](json::Writer& out, int v) { out.integer(v); });
    EXPECT_EQ(*std::move(none).finish(), "[]");
}

TEST(JsonWriter, PathThatIsNotUtf8FailsTheWholeWrite) {
    json::Writer good;
    good.path(std::filesystem::path("/media/caf\xC3\xA9.cube"));
    EXPECT_EQ(*std::move(good).finish(), "\"/media/caf\xC3\xA9.cube\"");

    json::Writer bad;
    bad.begin_array();
    bad.path(std::filesystem::path("/media/caf\xE9.cube"));
    bad.string("after");
    bad.end_array();
    const auto result = std::move(bad).finish();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "path contains invalid UTF-8 characters");
}

}  // namespace
