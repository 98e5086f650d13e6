#include "morvane/cloud/account_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_outcome.hpp"

namespace morvane::cloud {
namespace {

using testing::Case;
using testing::outcome;

TEST(AccountRecords, DeviceCodeFaultsAndDefaults) {
    const auto full = read_reply<DeviceCodeResponse>(R"({"device_code":"d","user_code":"u"})");
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(*full, (DeviceCodeResponse{"d", "u", "", "", 0, 0}));
    const auto max = read_reply<DeviceCodeResponse>(
        R"({"device_code":"d","user_code":"u","expires_in":18446744073709551615,"interval":5})");
    ASSERT_TRUE(max.has_value());
    EXPECT_EQ(max->expires_in, 18446744073709551615u);
    EXPECT_EQ(max->interval, 5u);

    const std::vector<Case> cases = {
        {"{}", "missing field `device_code` at line 1 column 2"},
        {R"({"device_code":"d"})", "missing field `user_code` at line 1 column 19"},
        {R"({"device_code":"d","user_code":"u","interval":5.0})",
         "invalid type: floating point `5.0`, expected u64 at line 1 column 49"},
        {R"({"device_code":"d","user_code":"u","interval":-5})",
         "invalid value: integer `-5`, expected u64 at line 1 column 48"},
        {R"({"device_code":"d","user_code":"u","expires_in":18446744073709551616})",
         "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 68"},
        {R"(["d"])", "invalid length 1, expected struct DeviceCodeResponse with 6 elements at line 1 column 5"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(read_reply<DeviceCodeResponse>(c.body)), c.outcome) << c.body;
}

TEST(AccountRecords, DeviceTokenErrorReadsAnyObjectButNullCode) {
    const auto pending = read_reply<DeviceTokenError>(R"({"error":"authorization_pending"})");
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(*pending, (DeviceTokenError{"authorization_pending", std::nullopt}));
    const auto described = read_reply<DeviceTokenError>(R"({"error":"e","error_description":"why"})");
    ASSERT_TRUE(described.has_value());
    EXPECT_EQ(described->error_description, "why");
    for (const char* empty : {"{}", "[]", R"({"error_description":null})"}) {
        const auto read = read_reply<DeviceTokenError>(empty);
        ASSERT_TRUE(read.has_value()) << empty;
        EXPECT_EQ(*read, DeviceTokenError{}) << empty;
    }
    const std::vector<Case> cases = {
        {R"({"error":null})", "invalid type: null, expected a string at line 1 column 13"},
        {R"({"error":7})", "invalid type: integer `7`, expected a string at line 1 column 10"},
        {"not json", "expected ident at line 1 column 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(read_reply<DeviceTokenError>(c.body)), c.outcome) << c.body;
}

TEST(AccountRecords, BalanceTakesSigned64BitIntegersOnly) {
    const auto negative = read_reply<Balance>(R"({"credits":-3})");
    ASSERT_TRUE(negative.has_value());
    EXPECT_EQ(negative->credits, -3);
    const auto lowest = read_reply<Balance>(R"({"credits":-9223372036854775808})");
    ASSERT_TRUE(lowest.has_value());
    EXPECT_EQ(lowest->credits, INT64_MIN);

    const std::vector<Case> cases = {
        {R"({"credits":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 30"},
        {R"({"credits":"3"})", "invalid type: string \"3\", expected i64 at line 1 column 14"},
        {R"({"credits":-0})", "invalid type: floating point `-0.0`, expected i64 at line 1 column 13"},
        {R"({"credits":3.5})", "invalid type: floating point `3.5`, expected i64 at line 1 column 14"},
        {R"({"credits":1,"credits":1})", "duplicate field `credits` at line 1 column 22"},
        {R"({"credits":[1]})", "invalid type: sequence, expected i64 at line 1 column 12"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(read_reply<Balance>(c.body)), c.outcome) << c.body;
}

TEST(AccountRecords, MeSkipsForeignKeysAndReadsPositionally) {
    const auto me = read_reply<Me>(R"({"id":"u1","extra":{"a":[1,{"b":[]}],"c":null},"email":"e@x"})");
    ASSERT_TRUE(me.has_value());
    EXPECT_EQ(*me, (Me{"u1", "e@x", "", ""}));
    const auto only_id = read_reply<Me>(R"({"id":"u1"})");
    ASSERT_TRUE(only_id.has_value());
    EXPECT_EQ(*only_id, (Me{"u1", "", "", ""}));
    const auto positional = read_reply<Me>(R"(["u1","e","n","p"])");
    ASSERT_TRUE(positional.has_value());
    EXPECT_EQ(*positional, (Me{"u1", "e", "n", "p"}));

    const std::vector<Case> cases = {
        {R"({"id":"u1","email":null})", "invalid type: null, expected a string at line 1 column 23"},
        {R"(["u1","e","n","p","x"])", "trailing characters at line 1 column 19"},
        {R"(["u1","e","n","p",])", "trailing comma at line 1 column 19"},
        {"[]", "invalid length 0, expected struct Me with 4 elements at line 1 column 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(read_reply<Me>(c.body)), c.outcome) << c.body;
}

TEST(AccountRecords, TokenResponseAllowsOnlyWhiteSpaceAfterIt) {
    const auto token = read_reply<TokenResponse>("{\"token\":\"t\"}\n\n \t\r\n");
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(token->token, "t");
    const std::vector<Case> cases = {
        {R"({"token":"t"}x)", "trailing characters at line 1 column 14"},
        {R"({"token":"t"}{"token":"t"})", "trailing characters at line 1 column 14"},
        {"{\"token\":\"t\"}\n x", "trailing characters at line 2 column 2"},
        {R"("t")", "invalid type: string \"t\", expected struct TokenResponse at line 1 column 3"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {" \n ", "EOF while parsing a value at line 2 column 1"},
        {R"({"token":"\u00e9" "x"})", "expected `,` or `}` at line 1 column 19"},
        {"{\"token\":\"a\xff\"}", "invalid unicode code point at line 1 column 12"},
        {R"({"token":"t")", "EOF while parsing an object at line 1 column 12"},
        {R"({"token" "t"})", "expected `:` at line 1 column 10"},
        {R"({"token":"t",})", "trailing comma at line 1 column 14"},
        {R"({token:"t"})", "key must be a string at line 1 column 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(read_reply<TokenResponse>(c.body)), c.outcome) << c.body;
    EXPECT_EQ(outcome(read_reply<DeviceTokenSuccess>("[]")),
              "invalid length 0, expected struct DeviceTokenSuccess with 1 element at line 1 column 2");
}

TEST(AccountRecords, UnknownKeysNestedBeyondTheLimitFailWithoutExhaustingTheStack) {
    const auto nested = [](std::size_t levels) {
        return R"({"id":"u","deep":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    // The record's own object is the first level.
    EXPECT_TRUE(read_reply<Me>(nested(126)).has_value());
    const std::string too_deep = nested(127);
    EXPECT_EQ(outcome(read_reply<Me>(too_deep)), "recursion limit exceeded at line 1 column 144");
    std::string objects = R"({"id":"u","deep":)";
    for (int i = 0; i < 200000; ++i) objects += R"({"a":)";
    EXPECT_EQ(outcome(read_reply<Me>(objects)), "recursion limit exceeded at line 1 column 648");
    EXPECT_EQ(outcome(read_reply<Me>(R"({"id":"u","deep":)" + std::string(100000, '['))),
              "recursion limit exceeded at line 1 column 144");
}

TEST(JobRecord, StatusTextsAndForms) {
    struct StatusCase {
        std::string status;
        JobStatus expected;
    };
    const std::vector<StatusCase> statuses = {
        {R"("pending")", JobStatus::pending},
        {R"("running")", JobStatus::running},
        {R"("succeeded")", JobStatus::succeeded},
        {R"("failed")", JobStatus::failed},
        {R"("queued")", JobStatus::Other},
        {R"("")", JobStatus::Other},
        {R"("Failed")", JobStatus::Other},
        {R"({"failed":null})", JobStatus::failed},
        {R"({ "queued" : null })", JobStatus::Other},
    };
    for (const StatusCase& c : statuses) {
        const auto job = read_reply<Job>(R"({"id":"j","status":)" + c.status + "}");
        ASSERT_TRUE(job.has_value()) << c.status << ": " << job.error().message();
        EXPECT_EQ(job->status, c.expected) << c.status;
    }
    const auto pending = read_reply<Job>(R"({"id":"j","status":"pending"})");
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(*pending, (Job{"j", JobStatus::pending, std::nullopt, 0, std::nullopt}));
    const auto nulls = read_reply<Job>(R"({"id":"j","status":"failed","result_url":null,"error":null})");
    ASSERT_TRUE(nulls.has_value());
    EXPECT_EQ(*nulls, (Job{"j", JobStatus::failed, std::nullopt, 0, std::nullopt}));
    const auto positional = read_reply<Job>(R"(["j","succeeded","https://r",3,null])");
    ASSERT_TRUE(positional.has_value());
    EXPECT_EQ(*positional, (Job{"j", JobStatus::succeeded, "https://r", 3, std::nullopt}));
    const auto short_form = read_reply<Job>(R"(["j","running"])");
    ASSERT_TRUE(short_form.has_value());
    EXPECT_EQ(*short_form, (Job{"j", JobStatus::running, std::nullopt, 0, std::nullopt}));

    const std::vector<Case> cases = {
        {R"({"id":"j","status":null})", "expected value at line 1 column 20"},
        {R"({"id":"j","status":2})", "expected value at line 1 column 20"},
        {R"({"id":"j","status":["failed"]})", "expected value at line 1 column 20"},
        {R"({"id":"j","status":{"failed":true}})", "invalid type: boolean `true`, expected unit at line 1 column 33"},
        {R"({"id":"j","status":{"failed":null,"x":null}})", "expected value at line 1 column 34"},
        {R"({"id":"j","status":{}})", "key must be a string at line 1 column 21"},
        {R"({"id":"j","status":"a","status":"a"})", "duplicate field `status` at line 1 column 31"},
        {R"({"status":"pending"})", "missing field `id` at line 1 column 20"},
        {R"({"id":"j"})", "missing field `status` at line 1 column 10"},
        {R"({"id":"j","status":"a","credits_charged":null})", "invalid type: null, expected i64 at line 1 column 45"},
        {R"({"id":"j","status":"a","credits_charged":1.0})",
         "invalid type: floating point `1.0`, expected i64 at line 1 column 44"},
        {R"({"id":"j","status":"a","credits_charged":"1"})",
         "invalid type: string \"1\", expected i64 at line 1 column 44"},
        {R"(["j"])", "invalid length 1, expected struct Job with 5 elements at line 1 column 5"},
        {"[]", "invalid length 0, expected struct Job with 5 elements at line 1 column 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(read_reply<Job>(c.body)), c.outcome) << c.body;
}

}  // namespace
}  // namespace morvane::cloud
