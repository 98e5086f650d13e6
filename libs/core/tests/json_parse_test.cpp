#include "morvane/core/json_parse.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace json = morvane::core::json;

namespace {

struct ErrorCase {
    std::string text;
    std::string message;
};

TEST(JsonParse, MalformedTextGivesItsTextWithLineAndColumn) {
    const std::vector<ErrorCase> cases = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {"[1,2,]", "trailing comma at line 1 column 6"},
        {"{\"a\": 1,}", "trailing comma at line 1 column 9"},
        {"[\n  1,\n  2,\n]", "trailing comma at line 4 column 1"},
        {"01", "invalid number at line 1 column 2"},
        {"[-01]", "invalid number at line 1 column 4"},
        {"-a", "invalid number at line 1 column 2"},
        {"1.e5", "invalid number at line 1 column 3"},
        {"1e+x", "invalid number at line 1 column 4"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"[1e400]", "number out of range at line 1 column 6"},
        {"-1e400", "number out of range at line 1 column 6"},
        {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
        {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 3"},
        {"\"\\ud800", "unexpected end of hex escape at line 1 column 7"},
        {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
        {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\xC3\x28\"", "invalid unicode code point at line 1 column 3"},
        {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 3"},
        {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xC3", "EOF while parsing a string at line 1 column 2"},
        {"[1] x", "trailing characters at line 1 column 5"},
        {"{} {}", "trailing characters at line 1 column 4"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"trux", "expected ident at line 1 column 4"},
        {"nul1", "expected ident at line 1 column 4"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{\"a\":1,2}", "key must be a string at line 1 column 8"},
        {"]", "expected value at line 1 column 1"},
        {"[,1]", "expected value at line 1 column 2"},
        {"// comment\n1", "expected value at line 1 column 1"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"[\n\n   x]", "expected value at line 3 column 4"},
    };
    for (const auto& c : cases) {
        const auto result = json::parse(c.text);
        ASSERT_FALSE(result.has_value()) << c.text;
        EXPECT_EQ(result.error().message(), c.message) << c.text;
    }
}

TEST(JsonParse, NumbersTakeTheirClass) {
    const auto doc = json::parse(
        "[0, 7, 18446744073709551615, 18446744073709551616, -5, -9223372036854775808,"
        " -9223372036854775809, -0, 24.0, 1e3, 1.5e-7, 1e-400, -1e-400, 2E2]");
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    const auto& a = *doc;
    EXPECT_TRUE(a[0].is_number_unsigned());
    EXPECT_EQ(a[1].get<std::uint64_t>(), 7u);
    EXPECT_EQ(a[2].get<std::uint64_t>(), 18446744073709551615u);
    EXPECT_TRUE(a[3].is_number_float());
    EXPECT_EQ(a[3].get<double>(), 18446744073709551616.0);
    EXPECT_TRUE(a[4].is_number_integer() && !a[4].is_number_unsigned());
    EXPECT_EQ(a[4].get<std::int64_t>(), -5);
    EXPECT_EQ(a[5].get<std::int64_t>(), INT64_MIN);
    EXPECT_TRUE(a[6].is_number_float());
    ASSERT_TRUE(a[7].is_number_float());
    EXPECT_TRUE(std::signbit(a[7].get<double>()));
    EXPECT_TRUE(a[8].is_number_float());
    EXPECT_EQ(a[8].get<double>(), 24.0);
    EXPECT_EQ(a[9].get<double>(), 1000.0);
    EXPECT_EQ(a[10].get<double>(), 1.5e-7);
    EXPECT_EQ(a[11].get<double>(), 0.0);
    EXPECT_TRUE(std::signbit(a[12].get<double>()));
    EXPECT_EQ(a[13].get<double>(), 200.0);
}

TEST(JsonParse, ObjectsVisitKeysInByteOrderAndKeepTheLastOfARepeatedKey) {
    const auto doc =
        json::parse("{\"b\": 1, \"\xC3\xA9\": 2, \"a\": {\"x\": [1, 2]}, \"B\": 3, \"a\": [true], \"ab\": 4}");
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    std::vector<std::string> keys;
    for (const auto& [key, value] : doc->items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b", "\xC3\xA9"}));
    EXPECT_EQ((*doc)["a"], json::Value::array({true}));
}

TEST(JsonParse, StringsDecodeEveryEscape) {
    const auto doc = json::parse(R"(["\"\\\/\b\f\n\r\t", "\u00e9\uD834\uDD1E", "caf\u00C9", "é"])");
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    EXPECT_EQ((*doc)[0], "\"\\/\b\f\n\r\t");
    EXPECT_EQ((*doc)[1], "\xC3\xA9\xF0\x9D\x84\x9E");
    EXPECT_EQ((*doc)[2], "caf\xC3\x89");
    EXPECT_EQ((*doc)[3], "\xC3\xA9");
}

std::string nested(char open, char close, std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open == '{' ? "{\"k\":" : "[";
    text += "0";
    text.append(depth, close);
    return text;
}

TEST(JsonParse, NestingStopsAtTheLimit) {
    for (char open : {'[', '{'}) {
        const char close = open == '[' ? ']' : '}';
        EXPECT_TRUE(json::parse(nested(open, close, 127)).has_value());
        const auto too_deep = json::parse(nested(open, close, 128));
        ASSERT_FALSE(too_deep.has_value());
        EXPECT_EQ(too_deep.error().kind(), json::ParseError::Kind::RecursionLimitExceeded);
        const std::size_t column = open == '[' ? 128 : 127 * 5 + 1;
        EXPECT_EQ(too_deep.error().message(), "recursion limit exceeded at line 1 column " + std::to_string(column));
    }
}

TEST(JsonParse, HugeNestingFailsWithoutExhaustingTheStack) {
    for (const std::string& text :
         {std::string(10'000, '['), nested('[', ']', 10'000), nested('{', '}', 10'000), std::string(1'000'000, '[')}) {
        const auto result = json::parse(text);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind(), json::ParseError::Kind::RecursionLimitExceeded);
    }
}

// Files the conformance suite leaves to the parser, with the decision taken: numbers beyond the
// double range are refused, tiny ones become zero, big integers become doubles; every string
// that is not valid UTF-8 or holds an unpaired surrogate is refused, as is any byte-order mark.
const std::set<std::string> kAcceptedUndecided = {
    "i_number_double_huge_neg_exp.json", "i_number_real_underflow.json",        "i_number_too_big_neg_int.json",
    "i_number_too_big_pos_int.json",     "i_number_very_big_negative_int.json",
};

TEST(JsonParse, ConformanceSuite) {
    const std::filesystem::path folder = std::filesystem::path(MORVANE_TESTDATA_DIR) / "jsontestsuite/test_parsing";
    // The suite lives outside the clone (CI has it beside the clone); a fresh clone without it
    // still runs its own tests.
    if (!std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "the JSON conformance suite is not at " << folder.string();
    }
    std::size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const auto result = json::parse(text);
        const bool expected = name[0] == 'y' || (name[0] == 'i' && kAcceptedUndecided.contains(name));
        EXPECT_EQ(result.has_value(), expected) << name << ": " << (result ? "" : result.error().message());
        ++seen;
    }
    EXPECT_GT(seen, 300u);
}

}  // namespace
