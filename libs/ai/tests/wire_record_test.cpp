#include "morvane/ai/wire_record.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "morvane/ai/marker_records.hpp"
#include "morvane/ai/wire_types.hpp"
#include "wire_test_support.hpp"

namespace {

namespace ai = morvane::ai;
using ai::testing::Case;
using ai::testing::doc;
using ai::testing::outcome;
using ai::testing::read_error;

// Records of the shapes the tool records take: required, optional and default-none fields, a
// record refusing unknown keys, one of every field kind.
struct Cut {
    std::uint64_t clip = 0;
    double at = 0;
    std::optional<std::uint32_t> lane;
    std::optional<std::string> label;
    bool operator==(const Cut&) const = default;
};
const ai::WireField<Cut> kCutFields[] = {
    ai::required_field<&Cut::clip>("clip", "The clip to cut."),
    ai::required_field<&Cut::at>("at"),
    ai::optional_field<&Cut::lane>("lane", "Lane, or none."),
    ai::default_none_field<&Cut::label>("label"),
};
const ai::WireRecord<Cut> kCut{"Cut", "Cut a clip.", kCutFields};
const ai::WireRecord<Cut>& wire_record(ai::Tag<Cut>) { return kCut; }

struct Copy {
    std::uint64_t clip = 0;
    std::uint64_t to_track = 0;
    double start = 0;
    bool operator==(const Copy&) const = default;
};
const ai::WireField<Copy> kCopyFields[] = {
    ai::required_field<&Copy::clip>("clip"),
    ai::required_field<&Copy::to_track>("to_track"),
    ai::required_field<&Copy::start>("start"),
};
const ai::WireRecord<Copy> kCopy{"Copy", "Copy a clip.", kCopyFields, morvane::core::json::UnknownKeys::Refuse};
const ai::WireRecord<Copy>& wire_record(ai::Tag<Copy>) { return kCopy; }

struct Group {
    std::vector<std::uint64_t> clips;
    bool operator==(const Group&) const = default;
};
const ai::WireField<Group> kGroupFields[] = {
    ai::required_field<&Group::clips>("clips", {}, {.min_items = 2, .max_items = 64}),
};
const ai::WireRecord<Group> kGroup{"Group", "Group clips.", kGroupFields};
const ai::WireRecord<Group>& wire_record(ai::Tag<Group>) { return kGroup; }

struct Kinds {
    std::uint64_t id = 0;
    std::uint32_t index = 0;
    std::uint8_t byte = 0;
    double number = 0;
    float size = 0;
    bool flag = false;
    std::string text;
    std::array<double, 2> point{};
    ai::WireRgb rgb{};
    std::vector<std::uint64_t> ids;
    ai::WireMask mask;
    ai::WireEasing easing = ai::WireEasing::Linear;
    std::optional<std::array<double, 2>> maybe_point;
    std::optional<ai::WireCanvasAspect> aspect;
    std::optional<ai::WireMarkerColor> color;
    std::optional<ai::WireFilter> filter;
    std::optional<ai::WireTrackKind> kind;
    bool operator==(const Kinds&) const = default;
};
const ai::WireField<Kinds> kKindsFields[] = {
    ai::required_field<&Kinds::id>("id"),
    ai::required_field<&Kinds::index>("index"),
    ai::required_field<&Kinds::byte>("byte"),
    ai::required_field<&Kinds::number>("number"),
    ai::required_field<&Kinds::size>("size"),
    ai::required_field<&Kinds::flag>("flag"),
    ai::required_field<&Kinds::text>("text"),
    ai::required_field<&Kinds::point>("point"),
    ai::required_field<&Kinds::rgb>("rgb"),
    ai::required_field<&Kinds::ids>("ids"),
    ai::required_field<&Kinds::mask>("mask", "The mask."),
    ai::required_field<&Kinds::easing>("easing"),
    ai::optional_field<&Kinds::maybe_point>("maybe_point"),
    ai::optional_field<&Kinds::aspect>("aspect", "New aspect, or none to keep it."),
    ai::optional_field<&Kinds::color>("color", "Colour."),
    ai::optional_field<&Kinds::filter>("filter"),
    ai::optional_field<&Kinds::kind>("kind"),
};
const ai::WireRecord<Kinds> kKinds{"Kinds", "Every kind.", kKindsFields};
const ai::WireRecord<Kinds>& wire_record(ai::Tag<Kinds>) { return kKinds; }

TEST(WireRecord, ObjectsAndArraysReadTheSameRecord) {
    const Cut expected{7, 2.5, 3, "x"};
    for (const char* text :
         {R"({"clip": 7, "at": 2.5, "lane": 3, "label": "x"})",
          R"({"label": "x", "lane": 3, "at": 2.5, "clip": 7, "other": [null, {}]})", R"([7, 2.5, 3, "x"])"}) {
        const auto read = ai::read_record<Cut>(doc(text));
        ASSERT_TRUE(read.has_value()) << text << ": " << read.error().message();
        EXPECT_EQ(*read, expected) << text;
    }
    const Cut bare{7, 2.0, std::nullopt, std::nullopt};
    for (const char* text : {R"({"clip": 7, "at": 2})", R"({"clip": 7, "at": 2.0, "lane": null, "label": null})",
                             R"([7, 2, null])", R"([7, 2, null, null])", R"({"clip": 1, "at": 2, "clip": 7})"}) {
        const auto read = ai::read_record<Cut>(doc(text));
        ASSERT_TRUE(read.has_value()) << text << ": " << read.error().message();
        EXPECT_EQ(*read, bare) << text;
    }
}

TEST(WireRecord, TheFirstFailureInKeyOrderIsReportedAndNothingElse) {
    const std::vector<Case> cases = {
        // entries are visited in byte order of their keys, whatever order the text has
        {R"({"label": 5, "at": true, "clip": "x"})", "invalid type: boolean `true`, expected f64"},
        {R"({"lane": -1, "clip": "x"})", "invalid type: string \"x\", expected u64"},
        // a missing field is reported only after every entry was read
        {R"({"Clip": 7, "at": "x"})", "invalid type: string \"x\", expected f64"},
        {R"({"Clip": 7, "at": 1})", "missing field `clip`"},
        {R"({"clip ": 7, "at": 1})", "missing field `clip`"},
        {R"({})", "missing field `clip`"},
        {R"({"clip": 7})", "missing field `at`"},
        {R"({"clip": 7, "at": null})", "invalid type: null, expected f64"},
        {R"({"clip": null, "at": 1})", "invalid type: null, expected u64"},
        {R"({"clip": 7, "at": 1, "lane": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"clip": 7, "at": 1, "label": 5})", "invalid type: integer `5`, expected a string"},
        // the array form: short before a required or optional field, long only after every field
        {R"([])", "invalid length 0, expected struct Cut with 4 elements"},
        {R"([7])", "invalid length 1, expected struct Cut with 4 elements"},
        {R"([7, 2.5])", "invalid length 2, expected struct Cut with 4 elements"},
        {R"([7, 2.5, 3, "x", 0])", "invalid length 5, expected fewer elements in array"},
        {R"([7, "x", 3, "x", 0])", "invalid type: string \"x\", expected f64"},
        {R"([7, 2.5, 3, 4, 0])", "invalid type: integer `4`, expected a string"},
        // neither an object nor an array
        {R"(null)", "invalid type: null, expected struct Cut"},
        {R"("7")", "invalid type: string \"7\", expected struct Cut"},
        {R"(7)", "invalid type: integer `7`, expected struct Cut"},
        {R"(true)", "invalid type: boolean `true`, expected struct Cut"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error<Cut>(c.text), c.outcome) << c.text;
}

TEST(WireRecord, ARecordRefusingUnknownKeysListsItsOwn) {
    const std::vector<Case> cases = {
        {R"({"clip": 1, "to_track": 2, "start": 0.5})", "read"},
        {R"({"clip": 1, "to_track": 2, "start": 0.5, "reason": "x"})",
         "unknown field `reason`, expected one of `clip`, `to_track`, `start`"},
        {R"({"Clip": 1, "clip": 1, "to_track": 2, "start": 0.5})",
         "unknown field `Clip`, expected one of `clip`, `to_track`, `start`"},
        // an unknown key sorting after a bad field is never reached
        {R"({"clip": "1", "zone": 2})", "invalid type: string \"1\", expected u64"},
        {R"([1, 2, 0.5])", "read"},
        {R"([1, 2])", "invalid length 2, expected struct Copy with 3 elements"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error<Copy>(c.text), c.outcome) << c.text;
}

TEST(WireRecord, ScalarKindsAcceptOnlyTheirOwnNumbers) {
    const std::vector<Case> ids = {
        {"0", "ok"},
        {"18446744073709551615", "ok"},
        {"-1", "invalid value: integer `-1`, expected u64"},
        {"3.0", "invalid type: floating point `3.0`, expected u64"},
        {"1e3", "invalid type: floating point `1000.0`, expected u64"},
        {"18446744073709551616", "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
        {"\"7\"", "invalid type: string \"7\", expected u64"},
        {"null", "invalid type: null, expected u64"},
    };
    for (const auto& c : ids) EXPECT_EQ(outcome<std::uint64_t>(c.text), c.outcome) << c.text;

    const std::vector<Case> indices = {
        {"4294967295", "ok"},
        {"4294967296", "invalid value: integer `4294967296`, expected u32"},
        {"-1", "invalid value: integer `-1`, expected u32"},
        {"1.5", "invalid type: floating point `1.5`, expected u32"},
    };
    for (const auto& c : indices) EXPECT_EQ(outcome<std::uint32_t>(c.text), c.outcome) << c.text;

    const std::vector<Case> bytes = {
        {"255", "ok"},
        {"256", "invalid value: integer `256`, expected u8"},
        {"1.5", "invalid type: floating point `1.5`, expected u8"},
        {"-3", "invalid value: integer `-3`, expected u8"},
    };
    for (const auto& c : bytes) EXPECT_EQ(outcome<std::uint8_t>(c.text), c.outcome) << c.text;

    const std::vector<Case> numbers = {
        {"2", "ok"},
        {"-2", "ok"},
        {"2.0", "ok"},
        {"1e300", "ok"},
        {"null", "invalid type: null, expected f64"},
        {"\"2.5\"", "invalid type: string \"2.5\", expected f64"},
        {"[2.5]", "invalid type: sequence, expected f64"},
    };
    for (const auto& c : numbers) EXPECT_EQ(outcome<double>(c.text), c.outcome) << c.text;
    EXPECT_EQ(ai::testing::read_ok<double>("2"), 2.0);
    EXPECT_EQ(ai::testing::read_ok<double>("9007199254740993"), 9007199254740992.0);

    const std::vector<Case> others = {
        {"true", "ok"},
        {"\"true\"", "invalid type: string \"true\", expected a boolean"},
        {"1", "invalid type: integer `1`, expected a boolean"},
        {"null", "invalid type: null, expected a boolean"},
    };
    for (const auto& c : others) EXPECT_EQ(outcome<bool>(c.text), c.outcome) << c.text;
    EXPECT_EQ(outcome<std::string>("5"), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(ai::testing::read_ok<std::string>(R"("  Hello \u00e9 ")"), "  Hello \xc3\xa9 ");
}

TEST(WireRecord, ArraysOfFixedLengthAndListsReadEveryElement) {
    const std::vector<Case> points = {
        {"[1, 2]", "ok"},
        {"[1.5, -2e3]", "ok"},
        {"[1]", "invalid length 1, expected an array of length 2"},
        {"[]", "invalid length 0, expected an array of length 2"},
        {"[1, 2, 3]", "invalid length 3, expected fewer elements in array"},
        {"[1, \"2\"]", "invalid type: string \"2\", expected f64"},
        {"{\"x\": 1}", "invalid type: map, expected an array of length 2"},
    };
    for (const auto& c : points) EXPECT_EQ((outcome<std::array<double, 2>>(c.text)), c.outcome) << c.text;
    EXPECT_EQ((ai::testing::read_ok<std::array<double, 2>>("[1, 2.5]")), (std::array<double, 2>{1.0, 2.5}));

    const std::vector<Case> rgbs = {
        {"[0, 128, 255]", "ok"},
        {"[0, 0, 0, 0]", "invalid length 4, expected fewer elements in array"},
        {"[0, 0]", "invalid length 2, expected an array of length 3"},
        {"[0, 256, 0]", "invalid value: integer `256`, expected u8"},
        {"[0, 1.5, 0]", "invalid type: floating point `1.5`, expected u8"},
        {"\"#ffffff\"", "invalid type: string \"#ffffff\", expected an array of length 3"},
    };
    for (const auto& c : rgbs) EXPECT_EQ(outcome<ai::WireRgb>(c.text), c.outcome) << c.text;

    const std::vector<Case> lists = {
        {"[]", "ok"},
        {"[4, 5, 4]", "ok"},
        {"5", "invalid type: integer `5`, expected a sequence"},
        {"[4, -5]", "invalid value: integer `-5`, expected u64"},
        {"[4, \"5\"]", "invalid type: string \"5\", expected u64"},
    };
    for (const auto& c : lists) EXPECT_EQ(outcome<std::vector<std::uint64_t>>(c.text), c.outcome) << c.text;
    EXPECT_EQ(ai::testing::read_ok<std::vector<std::uint64_t>>("[4, 5, 4]"), (std::vector<std::uint64_t>{4, 5, 4}));
}

TEST(WireRecord, RemoveMarkerSchemaIsTheWorkedExample) {
    EXPECT_EQ(ai::schema_of<ai::RemoveMarker>().dump(),
              R"({"$schema":"https://json-schema.org/draft/2020-12/schema",)"
              R"("description":"Remove a timeline marker.",)"
              R"("properties":{"marker":{"description":"The marker to remove.","format":"uint64","minimum":0,)"
              R"("type":"integer"}},"required":["marker"],"title":"RemoveMarker","type":"object"})");
    EXPECT_EQ(ai::read_record<ai::RemoveMarker>(doc(R"({"marker": 9})")), ai::RemoveMarker{9});
    EXPECT_EQ(read_error<ai::RemoveMarker>("[]"), "invalid length 0, expected struct RemoveMarker with 1 element");
}

TEST(WireRecord, SchemasListRequiredFieldsInDeclarationOrderAndAdmitNullForOptionalOnes) {
    EXPECT_EQ(ai::schema_of<Cut>().dump(),
              R"({"$schema":"https://json-schema.org/draft/2020-12/schema","description":"Cut a clip.",)"
              R"("properties":{"at":{"format":"double","type":"number"},)"
              R"("clip":{"description":"The clip to cut.","format":"uint64","minimum":0,"type":"integer"},)"
              R"("label":{"type":["string","null"]},)"
              R"("lane":{"description":"Lane, or none.","format":"uint32","minimum":0,"type":["integer","null"]}},)"
              R"("required":["clip","at"],"title":"Cut","type":"object"})");
    EXPECT_EQ(ai::schema_of<Copy>().dump(),
              R"({"$schema":"https://json-schema.org/draft/2020-12/schema","additionalProperties":false,)"
              R"("description":"Copy a clip.","properties":{"clip":{"format":"uint64","minimum":0,"type":"integer"},)"
              R"("start":{"format":"double","type":"number"},)"
              R"("to_track":{"format":"uint64","minimum":0,"type":"integer"}},)"
              R"("required":["clip","to_track","start"],"title":"Copy","type":"object"})");
    EXPECT_EQ(
        ai::schema_of<Group>()["properties"]["clips"].dump(),
        R"({"items":{"format":"uint64","minimum":0,"type":"integer"},"maxItems":64,"minItems":2,"type":"array"})");

    const ai::Schema kinds = ai::schema_of<Kinds>()["properties"];
    const std::vector<std::pair<std::string, std::string>> fragments = {
        {"id", R"({"format":"uint64","minimum":0,"type":"integer"})"},
        {"index", R"({"format":"uint32","minimum":0,"type":"integer"})"},
        {"byte", R"({"format":"uint8","maximum":255,"minimum":0,"type":"integer"})"},
        {"number", R"({"format":"double","type":"number"})"},
        {"size", R"({"format":"float","type":"number"})"},
        {"flag", R"({"type":"boolean"})"},
        {"text", R"({"type":"string"})"},
        {"point", R"({"items":{"format":"double","type":"number"},"maxItems":2,"minItems":2,"type":"array"})"},
        {"rgb", R"({"items":{"format":"uint8","maximum":255,"minimum":0,"type":"integer"},"maxItems":3,"minItems":3,)"
                R"("type":"array"})"},
        {"ids", R"({"items":{"format":"uint64","minimum":0,"type":"integer"},"type":"array"})"},
        {"maybe_point", R"({"items":{"format":"double","type":"number"},"maxItems":2,"minItems":2,)"
                        R"("type":["array","null"]})"},
        // an optional choice is wrapped, with the field's own text beside anyOf
        {"aspect",
         R"({"anyOf":[{"description":"Canvas aspect-ratio presets the agent may pick.","oneOf":[)"
         R"({"enum":["16:9","9:16","1:1","4:5","21:9"],"type":"string"},{"const":"auto","description":)"
         R"("Follow the footage: canvas shape and size derive from the largest\nvideo media on the timeline )"
         R"((the default).","type":"string"}]},{"type":"null"}],"description":"New aspect, or none to keep it."})"},
        // the field's text replaces the type's
        {"color", R"({"description":"Colour.","enum":["teal","blue","purple","pink","red","orange","yellow",)"
                  R"("green",null],"type":["string","null"]})"},
        {"filter", R"({"description":"A color-grade filter preset and blend intensity.","properties":{"id":)"
                   R"({"description":"Catalog id (e.g. \"vivid\", \"warm\", \"noir\").","type":"string"},)"
                   R"("intensity":{"description":"Blend of the graded result over the original, 0 … 1. )"
                   R"(Defaults to 0.8.","format":"double","type":["number","null"]}},"required":["id"],)"
                   R"("type":["object","null"]})"},
    };
    for (const auto& [key, fragment] : fragments) EXPECT_EQ(kinds[key].dump(), fragment) << key;
    EXPECT_EQ(kinds["mask"]["description"], "The mask.");
    EXPECT_EQ(kinds["kind"]["anyOf"][1], (ai::Schema{{"type", "null"}}));
}

TEST(WireRecord, EverySchemaObjectIsWrittenInKeyOrderWithoutSharedDefinitions) {
    for (const ai::Schema& schema : {ai::schema_of<Kinds>(), ai::schema_of<Cut>(), ai::schema_of<ai::RemoveMarker>()}) {
        ai::testing::check_schema_layout(schema);
    }
}

TEST(WireRecord, NullIsAddedOnceByTheFormOfTheSchema) {
    const std::vector<Case> cases = {
        {"true", "true"},
        {"false", R"({"type":"null"})"},
        {R"({"type":"integer","format":"uint32","minimum":0})",
         R"({"format":"uint32","minimum":0,"type":["integer","null"]})"},
        {R"({"type":["integer","string"]})", R"({"type":["integer","string","null"]})"},
        {R"({"type":["integer","null"]})", R"({"type":["integer","null"]})"},
        {R"({"type":"null"})", R"({"type":"null"})"},
        {R"({"type":"string","const":"a"})", R"({"enum":["a",null],"type":["string","null"]})"},
        {R"({"const":null})", R"({"const":null})"},
        {R"({"type":"string","enum":["a","b"]})", R"({"enum":["a","b",null],"type":["string","null"]})"},
        {R"({"enum":["a",null]})", R"({"enum":["a",null]})"},
        {R"({"oneOf":[{"type":"string"}],"description":"d"})",
         R"({"anyOf":[{"description":"d","oneOf":[{"type":"string"}]},{"type":"null"}]})"},
        {R"({"$ref":"#/$defs/X"})", R"({"anyOf":[{"$ref":"#/$defs/X"},{"type":"null"}]})"},
        {R"({"if":{},"then":{}})", R"({"anyOf":[{"if":{},"then":{}},{"type":"null"}]})"},
        {R"({"anyOf":[{"type":"string"},{"type":"null"}]})", R"({"anyOf":[{"type":"string"},{"type":"null"}]})"},
        {R"({"anyOf":[{"type":["string","null"]}]})", R"({"anyOf":[{"type":["string","null"]}]})"},
        {R"({"anyOf":[{"type":"string"}]})", R"({"anyOf":[{"anyOf":[{"type":"string"}]},{"type":"null"}]})"},
    };
    for (const auto& c : cases) EXPECT_EQ(ai::nullable(ai::Schema::parse(c.text)).dump(), c.outcome) << c.text;
}

}  // namespace
