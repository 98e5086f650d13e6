#include "morvane/cloud/session_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "morvane/cloud/generate_request.hpp"
#include "read_outcome.hpp"

namespace morvane::cloud {
namespace {

using testing::Case;
using testing::outcome;

TEST(StoredSessionRecord, ReadsEitherFormAndRefusesWrongTypes) {
    const auto reordered = StoredSession::from_json(
        R"({"expires_at":1700000000,"other":{"a":[1,2]},"refresh_token":"r","access_token":"a"})");
    ASSERT_TRUE(reordered.has_value());
    EXPECT_EQ(*reordered, (StoredSession{"a", "r", 1700000000}));
    const auto positional = StoredSession::from_json(R"(["a","r",18446744073709551615])");
    ASSERT_TRUE(positional.has_value());
    EXPECT_EQ(*positional, (StoredSession{"a", "r", 18446744073709551615u}));

    const std::string head = R"({"access_token":"a","refresh_token":"b","expires_at":)";  // 53 bytes
    const std::vector<Case> cases = {
        {head + "1700000000.0}", "invalid type: floating point `1700000000.0`, expected u64 at line 1 column 65"},
        {head + "1.7e9}", "invalid type: floating point `1700000000.0`, expected u64 at line 1 column 58"},
        {head + "-0}", "invalid type: floating point `-0.0`, expected u64 at line 1 column 55"},
        {head + "-1}", "invalid value: integer `-1`, expected u64 at line 1 column 55"},
        {head + "\"1\"}", "invalid type: string \"1\", expected u64 at line 1 column 56"},
        {R"({"access_token":null})", "invalid type: null, expected a string at line 1 column 20"},
        {R"({"access_token":"a","refresh_token":"b"})", "missing field `expires_at` at line 1 column 40"},
        {R"(["a","b"])", "invalid length 2, expected struct StoredSession with 3 elements at line 1 column 9"},
        {R"(["a","b",1,2])", "trailing characters at line 1 column 12"},
        {head + "1}\n\n", "ok"},
        {head + "1} {}", "trailing characters at line 1 column 57"},
        {head + "1}" + head + "1}", "trailing characters at line 1 column 56"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\t \r\n", "EOF while parsing a value at line 2 column 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(StoredSession::from_json(c.body)), c.outcome) << c.body;
}

TEST(StoredSessionRecord, WritesCompactlyInFixedOrderAndReadsBack) {
    const StoredSession session{"a", "b", 1};
    EXPECT_EQ(session.to_json(), R"({"access_token":"a","refresh_token":"b","expires_at":1})");
    const StoredSession awkward{"x\"y\\z\n\x01é", "", 18446744073709551615u};
    const std::string text = awkward.to_json();
    EXPECT_EQ(text,
              "{\"access_token\":\"x\\\"y\\\\z\\n\\u0001é\",\"refresh_token\":\"\","
              "\"expires_at\":18446744073709551615}");
    const auto back = StoredSession::from_json(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, awkward);
}

TEST(ClaimsRecord, ReadsExpiryAmongOtherClaims) {
    const auto claims = Claims::from_json(R"({"sub":"u","exp":1700000900,"roles":["a"]})");
    ASSERT_TRUE(claims.has_value());
    EXPECT_EQ(claims->exp, 1700000900u);
    const auto positional = Claims::from_json("[5]");
    ASSERT_TRUE(positional.has_value());
    EXPECT_EQ(positional->exp, 5u);
    const std::vector<Case> cases = {
        {R"({"sub":"u"})", "missing field `exp` at line 1 column 11"},
        {R"({"exp":"5"})", "invalid type: string \"5\", expected u64 at line 1 column 10"},
        {"[]", "invalid length 0, expected struct Claims with 1 element at line 1 column 2"},
        {"\x80{}", "expected value at line 1 column 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(Claims::from_json(c.body)), c.outcome) << c.body;
}

TEST(LatestVersionRecord, NoteIsOptional) {
    for (const char* body :
         {R"({"version":"1.2.3","download_url":"https://d"})",
          R"({"version":"1.2.3","download_url":"https://d","note":null})", R"(["1.2.3","https://d"])"}) {
        const auto version = LatestVersion::from_json(body);
        ASSERT_TRUE(version.has_value()) << body;
        EXPECT_EQ(*version, (LatestVersion{"1.2.3", "https://d", std::nullopt})) << body;
    }
    const auto noted = LatestVersion::from_json(R"(["1.2.3","https://d","n"])");
    ASSERT_TRUE(noted.has_value());
    EXPECT_EQ(noted->note, "n");
    const std::vector<Case> cases = {
        {R"({"version":"1"})", "missing field `download_url` at line 1 column 15"},
        {R"({"version":"1","download_url":"d","note":"a","note":"a"})", "duplicate field `note` at line 1 column 51"},
        {R"({"version":"1","download_url":"d","note":1})",
         "invalid type: integer `1`, expected a string at line 1 column 42"},
        {R"(["1"])", "invalid length 1, expected struct LatestVersion with 3 elements at line 1 column 5"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(LatestVersion::from_json(c.body)), c.outcome) << c.body;
}

TEST(GenerateRequestBody, SortedCompactKeysAndShortestFloats) {
    struct WriteCase {
        GenerateRequest request;
        std::string text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<WriteCase> cases = {
        {{"p", "", std::nullopt, "k"}, R"({"idempotency_key":"k","model":"","prompt":"p"})"},
        {{"p", "", 5.0, "k"}, R"({"duration_seconds":5.0,"idempotency_key":"k","model":"","prompt":"p"})"},
        {{"p", "m", 2.5, "k"}, R"({"duration_seconds":2.5,"idempotency_key":"k","model":"m","prompt":"p"})"},
        {{"", "", nan, ""}, R"({"duration_seconds":null,"idempotency_key":"","model":"","prompt":""})"},
        {{"", "", -inf, ""}, R"({"duration_seconds":null,"idempotency_key":"","model":"","prompt":""})"},
        {{"a\"b\\\n", "m", std::nullopt, "k"}, R"({"idempotency_key":"k","model":"m","prompt":"a\"b\\\n"})"},
        {{"€ ☃", "m", 0.1, "k"}, R"({"duration_seconds":0.1,"idempotency_key":"k","model":"m","prompt":"€ ☃"})"},
    };
    for (const WriteCase& c : cases) EXPECT_EQ(c.request.to_json(), c.text);
}

}  // namespace
}  // namespace morvane::cloud
