#include "morvane/core/json_record.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace json = morvane::core::json;
using json::Presence;

namespace {

// Small records of the shapes stored documents use: all fields required; one required field
// and several defaulted ones left out at their defaults; a field with a second spelling.
struct Ratio {
    std::int32_t num = 0;
    std::int32_t den = 1;
    bool operator==(const Ratio&) const = default;
};

const json::Field<Ratio> kRatioFields[] = {
    json::field<&Ratio::num>("num"),
    json::field<&Ratio::den>("den"),
};
const json::Record<Ratio> kRatio{"Ratio", kRatioFields};

// Found by Codec<Ratio> through argument-dependent lookup.
json::Read<Ratio> read_stored(const json::Value& value, json::Tag<Ratio>) { return json::read_record(value, kRatio); }
void write_stored(json::Writer& w, const Ratio& ratio) { json::write_record(w, ratio, kRatio); }

enum class Shade { Teal, Blue, Purple };
constexpr json::Variant kShades[] = {{"teal"}, {"blue"}, {"purple"}};
using ShadeCodec = json::UnitEnumCodec<Shade, kShades>;

struct Look {
    std::string id;
    float intensity = 0.8f;
    Shade shade = Shade::Teal;
    std::optional<std::string> label;
    std::vector<std::int64_t> beats;
    std::optional<Ratio> rate;
    bool operator==(const Look&) const = default;
};

const json::Field<Look> kLookFields[] = {
    json::field<&Look::id>("id"),
    json::field<&Look::intensity>("intensity", Presence::Defaulted, json::omit_when_equal<&Look::intensity, 0.8f>),
    json::field<&Look::shade, ShadeCodec>("shade", Presence::Defaulted,
                                          json::omit_when_equal<&Look::shade, Shade::Teal>),
    json::field<&Look::label>("label", Presence::Defaulted, json::omit_when_absent<&Look::label>),
    json::field<&Look::beats>("beats", Presence::Defaulted, json::omit_when_empty<&Look::beats>),
    json::field<&Look::rate>("rate", Presence::Defaulted),
};
const json::Record<Look> kLook{"Look", kLookFields};

struct Sized {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string schema;
    bool operator==(const Sized&) const = default;
};

const json::Field<Sized> kSizedFields[] = {
    json::field<&Sized::width>("width"),
    json::field<&Sized::height>("height"),
    json::field<&Sized::schema>("schema", Presence::Required, nullptr, "schema_version"),
};
const json::Record<Sized> kSized{"Sized", kSizedFields};

struct One {
    std::string id;
    bool operator==(const One&) const = default;
};
const json::Field<One> kOneFields[] = {json::field<&One::id>("id")};
const json::Record<One> kOne{"One", kOneFields};

json::Value doc(std::string_view text) {
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : json::Value();
}

template <class R>
std::string read_error(std::string_view text, const json::Record<R>& table) {
    const auto read = json::read_record(doc(text), table);
    return read ? std::string("read") : read.error().message();
}

template <class R>
std::string written(const R& record, const json::Record<R>& table) {
    json::Writer w;
    json::write_record(w, record, table);
    return *std::move(w).finish();
}

struct Case {
    std::string text;
    std::string message;
};

TEST(JsonRecord, RecordFailuresNameWhatWasFoundAndWanted) {
    const std::vector<Case> ratio = {
        {"[24]", "invalid length 1, expected struct Ratio with 2 elements"},
        {"[]", "invalid length 0, expected struct Ratio with 2 elements"},
        {"[24, 1, 0]", "invalid length 3, expected fewer elements in array"},
        {"{\"num\": 24}", "missing field `den`"},
        {"{}", "missing field `num`"},
        {"{\"num\": 24, \"den\": 0}", "read"},
        {"[24, 1]", "read"},
        {"\"24/1\"", "invalid type: string \"24/1\", expected struct Ratio"},
        {"null", "invalid type: null, expected struct Ratio"},
        {"true", "invalid type: boolean `true`, expected struct Ratio"},
        {"24", "invalid type: integer `24`, expected struct Ratio"},
        {"{\"num\": 24.0, \"den\": 1}", "invalid type: floating point `24.0`, expected i32"},
        {"{\"num\": 1e3, \"den\": 1}", "invalid type: floating point `1000.0`, expected i32"},
        {"{\"num\": 2147483648, \"den\": 1}", "invalid value: integer `2147483648`, expected i32"},
        {"{\"num\": -2147483649, \"den\": 1}", "invalid value: integer `-2147483649`, expected i32"},
        {"{\"num\": \"24\", \"den\": 1}", "invalid type: string \"24\", expected i32"},
        {"{\"num\": [], \"den\": 1}", "invalid type: sequence, expected i32"},
        {"{\"num\": {}, \"den\": 1}", "invalid type: map, expected i32"},
        {"[24, null]", "invalid type: null, expected i32"},
        {"{\"num\": 24, \"den\": 1, \"Num\": \"x\", \"other\": [1, {}]}", "read"},
    };
    for (const auto& c : ratio) EXPECT_EQ(read_error(c.text, kRatio), c.message) << c.text;

    const std::vector<Case> sized = {
        // keys are read in byte order, so the later key in the text is not the one reported
        {"{\"width\": \"a\", \"height\": \"b\", \"schema\": \"x\"}", "invalid type: string \"b\", expected u32"},
        {"{\"schema\": \"x\"}", "missing field `width`"},
        {"{\"width\": \"a\"}", "invalid type: string \"a\", expected u32"},
        {"{\"width\": -1, \"height\": 1, \"schema\": \"x\"}", "invalid value: integer `-1`, expected u32"},
        {"{\"width\": 4294967296, \"height\": 1, \"schema\": \"x\"}",
         "invalid value: integer `4294967296`, expected u32"},
        {"{\"width\": 24.5, \"height\": 1, \"schema\": \"x\"}", "invalid type: floating point `24.5`, expected u32"},
        {"{\"width\": 1, \"height\": 1, \"schema_version\": \"x\"}", "read"},
        {"{\"width\": 1, \"height\": 1, \"schema\": \"x\", \"schema_version\": \"y\"}", "duplicate field `schema`"},
        {"{\"width\": 1, \"height\": 1, \"schema\": \"x\", \"schema\": 5}",
         "invalid type: integer `5`, expected a string"},
        {"{\"width\": 1, \"height\": 1, \"schema\": 5, \"schema\": \"x\"}", "read"},
        {"[1, 2]", "invalid length 2, expected struct Sized with 3 elements"},
    };
    for (const auto& c : sized) EXPECT_EQ(read_error(c.text, kSized), c.message) << c.text;

    EXPECT_EQ(read_error("[]", kOne), "invalid length 0, expected struct One with 1 element");
}

TEST(JsonRecord, DefaultedFieldsMayBeMissingInBothForms) {
    const Look defaults{.id = "warm"};
    for (const char* text : {"{\"id\": \"warm\"}", "[\"warm\"]", "{\"id\": \"warm\", \"strength\": 1}"}) {
        const auto read = json::read_record(doc(text), kLook);
        ASSERT_TRUE(read.has_value()) << text << ": " << read.error().message();
        EXPECT_EQ(*read, defaults) << text;
    }
    const auto full = json::read_record(doc("[\"noir\", 1, {\"blue\": null}, null, [3, -4], [30, 1]]"), kLook);
    ASSERT_TRUE(full.has_value()) << full.error().message();
    EXPECT_EQ(*full, (Look{"noir", 1.0f, Shade::Blue, std::nullopt, {3, -4}, Ratio{30, 1}}));

    const std::vector<Case> cases = {
        {"[]", "invalid length 0, expected struct Look with 6 elements"},
        {"[\"a\", 0.8, \"teal\", null, [], null, 1]", "invalid length 7, expected fewer elements in array"},
        {"{\"id\": \"a\", \"intensity\": null}", "invalid type: null, expected f32"},
        {"{\"id\": \"a\", \"intensity\": 1e39}", "invalid value: floating point `1e+39`, expected a finite f32"},
        {"{\"id\": \"a\", \"beats\": {}}", "invalid type: map, expected a sequence"},
        {"{\"id\": \"a\", \"beats\": [1, 2.5]}", "invalid type: floating point `2.5`, expected i64"},
        {"{\"id\": \"a\", \"rate\": [1]}", "invalid length 1, expected struct Ratio with 2 elements"},
        {"{\"id\": \"a\", \"shade\": \"Teal\"}", "unknown variant `Teal`, expected one of `teal`, `blue`, `purple`"},
        {"{\"id\": \"a\", \"label\": 5}", "invalid type: integer `5`, expected a string"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error(c.text, kLook), c.message) << c.text;
}

// A record with the third presence (a missing key gives none, an array must still reach the
// element), refusing keys it does not know, with a point and a seconds value.
struct Placed {
    std::uint64_t clip = 0;
    std::optional<double> at;
    std::array<double, 2> point{};
    std::optional<std::uint32_t> index;
    bool operator==(const Placed&) const = default;
};

const json::Field<Placed> kPlacedFields[] = {
    json::read_only_field<&Placed::clip>("clip"),
    json::read_only_field<&Placed::at>("at", Presence::Optional),
    json::read_only_field<&Placed::point>("point"),
    json::read_only_field<&Placed::index>("index", Presence::Defaulted),
};

std::string read_placed(std::string_view text, json::UnknownKeys unknown_keys) {
    const json::Value value = doc(text);
    Placed placed;
    const std::span<const json::Field<Placed>> fields = kPlacedFields;
    const auto read = value.is_object() ? json::read_object_fields(value, fields, unknown_keys, placed)
                                        : json::read_array_fields(value, 1, "Placed", fields, placed);
    if (!read) return read.error().message();
    std::string out = std::to_string(placed.clip) + (placed.at ? " at " + std::to_string(*placed.at) : " -");
    out += " (" + std::to_string(placed.point[0]) + "," + std::to_string(placed.point[1]) + ")";
    return out + (placed.index ? " #" + std::to_string(*placed.index) : " -");
}

TEST(JsonRecord, OptionalFieldsMayBeMissingOnlyFromObjects) {
    const std::vector<Case> objects = {
        {R"({"clip": 7, "point": [1, 2]})", "7 - (1.000000,2.000000) -"},
        {R"({"clip": 7, "at": null, "point": [1, 2.5], "index": null})", "7 - (1.000000,2.500000) -"},
        {R"({"clip": 7, "at": 2, "point": [0, 0], "index": 3})", "7 at 2.000000 (0.000000,0.000000) #3"},
        {R"({"clip": 7, "at": "2", "point": [0, 0]})", "invalid type: string \"2\", expected f64"},
        {R"({"clip": 7, "point": [0]})", "invalid length 1, expected an array of length 2"},
        {R"({"clip": 7, "point": [0, 1, 2]})", "invalid length 3, expected fewer elements in array"},
        {R"({"clip": 7, "point": [0, true]})", "invalid type: boolean `true`, expected f64"},
        {R"({"at": 1})", "missing field `clip`"},
    };
    for (const auto& c : objects) EXPECT_EQ(read_placed(c.text, json::UnknownKeys::Skip), c.message) << c.text;

    // Arrays here are read from their second element on, as a form set aside after a tag.
    const std::vector<Case> arrays = {
        {R"(["tag", 7, null, [1, 2]])", "7 - (1.000000,2.000000) -"},
        {R"(["tag", 7, 1.5, [1, 2], 4, "left over"])", "7 at 1.500000 (1.000000,2.000000) #4"},
        {R"(["tag", 7, 1.5])", "invalid length 2, expected struct Placed with 4 elements"},
        {R"(["tag", 7])", "invalid length 1, expected struct Placed with 4 elements"},
        {R"(["tag"])", "invalid length 0, expected struct Placed with 4 elements"},
    };
    for (const auto& c : arrays) EXPECT_EQ(read_placed(c.text, json::UnknownKeys::Skip), c.message) << c.text;
}

TEST(JsonRecord, RefusedUnknownKeysNameEveryKnownKey) {
    const std::vector<Case> cases = {
        {R"({"clip": 7, "point": [1, 2], "reason": 1})",
         "unknown field `reason`, expected one of `clip`, `at`, "
         "`point`, `index`"},
        // keys are visited in byte order: "Clip" sorts before "clip" and fails first
        {R"({"clip": "x", "Clip": 7, "point": [1, 2]})",
         "unknown field `Clip`, expected one of `clip`, `at`, "
         "`point`, `index`"},
        {R"({"clip": "x", "zz": 7})", "invalid type: string \"x\", expected u64"},
        {R"({"clip": 7, "point": [1, 2]})", "7 - (1.000000,2.000000) -"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_placed(c.text, json::UnknownKeys::Refuse), c.message) << c.text;
    EXPECT_EQ(read_placed(R"({"clip": 7, "point": [1, 2], "reason": 1})", json::UnknownKeys::Skip),
              "7 - (1.000000,2.000000) -");

    static constexpr std::string_view kTwo[] = {"clip", "at"};
    static constexpr std::string_view kOneField[] = {"clip"};
    EXPECT_EQ(json::ReadError::unknown_field("x", kTwo).message(), "unknown field `x`, expected `clip` or `at`");
    EXPECT_EQ(json::ReadError::unknown_field("x", kOneField).message(), "unknown field `x`, expected `clip`");
}

TEST(JsonRecord, DoublesAcceptEveryNumberForm) {
    const auto value = [](std::string_view text) { return json::read_f64(doc(text)); };
    EXPECT_EQ(*value("2"), 2.0);
    EXPECT_EQ(*value("-2"), -2.0);
    EXPECT_EQ(*value("1e300"), 1e300);
    EXPECT_EQ(*value("18446744073709551615"), 18446744073709551615.0);
    EXPECT_EQ(*value("9007199254740993"), 9007199254740992.0);
    EXPECT_EQ(value("null").error().message(), "invalid type: null, expected f64");
    EXPECT_EQ(value("\"1.0\"").error().message(), "invalid type: string \"1.0\", expected f64");
}

TEST(JsonRecord, WriterLeavesOutWhatHoldsItsDefault) {
    EXPECT_EQ(written(Look{.id = "warm"}, kLook), "{\n  \"id\": \"warm\",\n  \"rate\": null\n}");
    EXPECT_EQ(written(Look{.id = "warm",
                           .intensity = 0.0f,
                           .shade = Shade::Purple,
                           .label = "x",
                           .beats = {1},
                           .rate = Ratio{24, 1}},
                      kLook),
              "{\n  \"id\": \"warm\",\n  \"intensity\": 0.0,\n  \"shade\": \"purple\",\n  \"label\": \"x\",\n"
              "  \"beats\": [\n    1\n  ],\n  \"rate\": {\n    \"num\": 24,\n    \"den\": 1\n  }\n}");

    struct Flags {
        float feather = 0.0f;
        bool invert = false;
    };
    static const json::Field<Flags> fields[] = {
        json::field<&Flags::feather>("feather", Presence::Defaulted, json::omit_when_equal<&Flags::feather, 0.0f>),
        json::field<&Flags::invert>("invert", Presence::Defaulted, json::omit_when_equal<&Flags::invert, false>),
    };
    static const json::Record<Flags> table{"Flags", fields};
    EXPECT_EQ(written(Flags{-0.0f, false}, table), "{}");
    EXPECT_EQ(written(Flags{std::nanf(""), false}, table), "{\n  \"feather\": null\n}");
}

TEST(JsonRecord, WrittenRecordsReadBackUnchanged) {
    const std::vector<Look> looks = {
        Look{.id = "warm"},
        Look{"noir", 0.25f, Shade::Blue, "Label \"1\"", {0, 12, -7}, Ratio{30000, 1001}},
        Look{"", 0.8000001f, Shade::Purple, "", {}, std::nullopt},
    };
    for (const Look& look : looks) {
        const auto read = json::read_record(doc(written(look, kLook)), kLook);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_EQ(*read, look);
    }
}

TEST(JsonRecord, EnumerationsReadBareNamesAndSingleKeyObjects) {
    static constexpr json::Variant kContent[] = {
        {"Media", json::Variant::Data::Struct},
        {"Generated", json::Variant::Data::Newtype},
        {"Effect"},
    };
    const std::vector<Case> cases = {
        {"\"Effect\"", "0 2"},
        {"{\"Effect\": null}", "0 2"},
        {"{\"Media\": {\"media\": 1}}", "1 0"},
        {"{\"Generated\": 5}", "1 1"},
        {"\"Media\"", "invalid type: unit variant, expected struct variant"},
        {"\"Generated\"", "invalid type: unit variant, expected newtype variant"},
        {"{\"Effect\": 1}", "invalid type: integer `1`, expected unit"},
        {"{\"Effect\": {}}", "invalid type: map, expected unit"},
        {"{\"Media\": [1]}", "invalid type: sequence, expected struct variant"},
        {"{}", "invalid value: map, expected map with a single key"},
        {"{\"Effect\": null, \"Media\": {}}", "invalid value: map, expected map with a single key"},
        {"\"effect\"", "unknown variant `effect`, expected one of `Media`, `Generated`, `Effect`"},
        {"{\"Other\": null}", "unknown variant `Other`, expected one of `Media`, `Generated`, `Effect`"},
        {"5", "invalid type: integer `5`, expected string or map"},
        {"null", "invalid type: null, expected string or map"},
        {"[\"Effect\"]", "invalid type: sequence, expected string or map"},
    };
    for (const auto& c : cases) {
        const auto read = json::read_variant(doc(c.text), kContent);
        const std::string got =
            read ? std::string(read->data ? "1 " : "0 ") + std::to_string(read->index) : read.error().message();
        EXPECT_EQ(got, c.message) << c.text;
    }

    static constexpr json::Variant kTwo[] = {{"Media"}, {"Generated"}};
    static constexpr json::Variant kOneName[] = {{"Only"}};
    EXPECT_EQ(json::read_variant(doc("\"x\""), kTwo).error().message(),
              "unknown variant `x`, expected `Media` or `Generated`");
    EXPECT_EQ(json::read_variant(doc("\"x\""), kOneName).error().message(), "unknown variant `x`, expected `Only`");
}

TEST(JsonRecord, MapsAreArraysOfPairsAndTheLastEntryWins) {
    const auto read = [](std::string_view text) -> std::string {
        std::map<std::uint64_t, std::string> out;
        const auto result = json::read_map(
            doc(text), [](const json::Value& v) { return json::read_integer<std::uint64_t>(v); },
            [](const json::Value& v) { return json::read_string(v); },
            [&](std::uint64_t k, std::string v) { out.insert_or_assign(k, std::move(v)); });
        if (!result) return result.error().message();
        std::string text_out;
        for (const auto& [k, v] : out) text_out += std::to_string(k) + "=" + v + ";";
        return text_out;
    };
    const std::vector<Case> cases = {
        {"[]", ""},
        {"[[5, \"a\"], [2, \"b\"], [5, \"c\"]]", "2=b;5=c;"},
        {"{\"5\": \"a\"}", "invalid type: map, expected a sequence"},
        {"null", "invalid type: null, expected a sequence"},
        {"[5]", "invalid type: integer `5`, expected a tuple of size 2"},
        {"[[5]]", "invalid length 1, expected a tuple of size 2"},
        {"[[]]", "invalid length 0, expected a tuple of size 2"},
        {"[[5, \"a\", 1]]", "invalid length 3, expected fewer elements in array"},
        {"[[5, 1, 1]]", "invalid type: integer `1`, expected a string"},
        {"[[\"5\", \"a\"]]", "invalid type: string \"5\", expected u64"},
        {"[[-1, \"a\"]]", "invalid value: integer `-1`, expected u64"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.message) << c.text;
}

TEST(JsonRecord, FixedArraysReadTheirElementsBeforeTheLength) {
    const auto read = [](std::string_view text) -> std::string {
        const auto result = json::read_fixed_array<std::uint8_t, 3>(
            doc(text), [](const json::Value& v) { return json::read_integer<std::uint8_t>(v); });
        if (!result) return result.error().message();
        return std::to_string((*result)[0]) + "," + std::to_string((*result)[1]) + "," + std::to_string((*result)[2]);
    };
    const std::vector<Case> cases = {
        {"[0, 255, 7]", "0,255,7"},
        {"[0, 255]", "invalid length 2, expected an array of length 3"},
        {"[0, 255, 0, 0]", "invalid length 4, expected fewer elements in array"},
        {"[0, 255.0, 0]", "invalid type: floating point `255.0`, expected u8"},
        {"[0, 256, 0]", "invalid value: integer `256`, expected u8"},
        {"[-1]", "invalid value: integer `-1`, expected u8"},
        {"[1, 2, 3, 256]", "invalid length 4, expected fewer elements in array"},
        {"{}", "invalid type: map, expected an array of length 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.message) << c.text;
}

TEST(JsonRecord, FoundTextsDescribeEveryValue) {
    const std::vector<Case> cases = {
        {"null", "null"},
        {"true", "boolean `true`"},
        {"false", "boolean `false`"},
        {"7", "integer `7`"},
        {"-7", "integer `-7`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"24.0", "floating point `24.0`"},
        {"-0", "floating point `-0.0`"},
        {"0.1", "floating point `0.1`"},
        {"1e16", "floating point `1e+16`"},
        {"1e15", "floating point `1000000000000000.0`"},
        {"0.00001", "floating point `0.00001`"},
        {"0.000001", "floating point `1e-6`"},
        {"\"7\"", "string \"7\""},
        {R"("a\"b\\c\n\u001b")", R"(string "a\"b\\c\n\u{1b}")"},
        {"[1]", "sequence"},
        {"{}", "map"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::found_text(doc(c.text)), c.message) << c.text;
}

TEST(JsonRecord, FloatsAcceptAnyNumberWithinTheirRange) {
    const auto value = [](std::string_view text) { return json::read_f32(doc(text)); };
    EXPECT_EQ(*value("2"), 2.0f);
    EXPECT_EQ(*value("1e3"), 1000.0f);
    EXPECT_EQ(*value("-5"), -5.0f);
    EXPECT_EQ(*value("3.4028235e38"), 3.4028235e38f);
    EXPECT_EQ(*value("1e-50"), 0.0f);
    EXPECT_EQ(*value("18446744073709551615"), 18446744073709551615.0f);
    EXPECT_EQ(value("3.5e38").error().message(), "invalid value: floating point `3.5e+38`, expected a finite f32");
    EXPECT_EQ(value("-1e300").error().message(), "invalid value: floating point `-1e+300`, expected a finite f32");
    EXPECT_EQ(value("\"1.0\"").error().message(), "invalid type: string \"1.0\", expected f32");
}

}  // namespace
