#include "morvane/ai/clip_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire_test_support.hpp"

namespace {

namespace ai = morvane::ai;
using ai::testing::Case;
using ai::testing::doc;
using ai::testing::read_error;
using ai::testing::record_ok;
using G = ai::WireGenerator;

TEST(ClipRecords, ObjectAndArrayFormsGiveTheSameRecord) {
    EXPECT_EQ(record_ok<ai::SplitClip>(R"({"clip": 7, "at": 2.5})"), (ai::SplitClip{7, 2.5}));
    EXPECT_EQ(record_ok<ai::SplitClip>(R"([7, 2.5])"), (ai::SplitClip{7, 2.5}));
    EXPECT_EQ(record_ok<ai::TrimClip>(R"({"clip": 7, "start": 1, "duration": 2})"), (ai::TrimClip{7, 1.0, 2.0}));
    EXPECT_EQ(record_ok<ai::TrimClip>(R"({"clip": 7, "start": 1, "duration": 2, "name": "x"})"),
              (ai::TrimClip{7, 1.0, 2.0}));
    for (const char* text :
         {R"({"kind": "audio", "name": "Music"})", R"({"kind": "audio", "name": "Music", "index": null})",
          R"(["audio", "Music"])", R"(["audio", "Music", null])"}) {
        EXPECT_EQ(record_ok<ai::AddTrack>(text), (ai::AddTrack{ai::WireTrackKind::Audio, "Music", std::nullopt}))
            << text;
    }
    EXPECT_EQ(record_ok<ai::AddTrack>(R"({"kind": {"text": null}, "name": "", "index": 4294967295})"),
              (ai::AddTrack{ai::WireTrackKind::Text, "", 4294967295u}));
    EXPECT_EQ(record_ok<ai::SetTrackEnabled>(R"({"track": 3, "enabled": false})"), (ai::SetTrackEnabled{3, false}));
    EXPECT_EQ(record_ok<ai::RemoveClip>(R"({"clip": 7, "reason": "unused"})"), (ai::RemoveClip{7}));
    EXPECT_EQ(record_ok<ai::ShiftClips>(R"({"track": 3, "from": 0, "delta": -1.5})"), (ai::ShiftClips{3, 0.0, -1.5}));
    EXPECT_EQ(record_ok<ai::LinkClips>(R"({"clips": []})"), ai::LinkClips{});
    EXPECT_EQ(record_ok<ai::UnlinkClips>(R"({"clips": []})"), ai::UnlinkClips{});
    EXPECT_EQ(record_ok<ai::LinkClips>(R"([[4, 5]])"), (ai::LinkClips{{4, 5}}));
    EXPECT_EQ(record_ok<ai::LinkClips>(R"({"clips": [4, 5]})"), (ai::LinkClips{{4, 5}}));
    EXPECT_EQ(
        record_ok<ai::RippleInsert>(R"({"at": 4, "media": 2, "source_duration": 1.5, "source_start": 0, "track": 1})"),
        (ai::RippleInsert{1, 2, 0.0, 1.5, 4.0}));
    EXPECT_EQ(record_ok<ai::DuplicateClip>(R"({"clip": 1, "to_track": 2, "start": 0.5})"),
              (ai::DuplicateClip{1, 2, 0.5}));

    const std::vector<std::pair<std::string, ai::AddGenerated>> generated = {
        {R"({"track": 4, "generator": {"type": "text", "content": "Hello"}, "start": 0, "duration": 2})",
         ai::AddGenerated{4, G{G::Text{"Hello"}}, 0.0, 2.0}},
        {R"({"track": 4, "generator": {"type": "solid", "rgba": [0, 0, 0, 255]}, "start": 1, "duration": 2})",
         ai::AddGenerated{4, G{G::Solid{{0, 0, 0, 255}}}, 1.0, 2.0}},
        {R"({"track": 4, "generator": {"type": "shape", "shape": "ellipse", "rgba": [255, 0, 0, 255]}, "start": 1,
             "duration": 2})",
         ai::AddGenerated{4, G{G::Shape{ai::WireShape::Ellipse, {255, 0, 0, 255}, std::nullopt, std::nullopt}}, 1.0,
                          2.0}},
        {R"([4, ["text", "Hello"], 0, 2])", ai::AddGenerated{4, G{G::Text{"Hello"}}, 0.0, 2.0}},
        {R"({"track": 4, "generator": {"type": "text", "content": "Hello", "rgba": [1, 2, 3, 4]}, "start": 0,
             "duration": 2})",
         ai::AddGenerated{4, G{G::Text{"Hello"}}, 0.0, 2.0}},
    };
    for (const auto& [text, expected] : generated) EXPECT_EQ(record_ok<ai::AddGenerated>(text), expected) << text;
    EXPECT_EQ(record_ok<ai::SetGenerator>(R"([9, {"type": "solid", "rgba": [1, 2, 3, 4]}])"),
              (ai::SetGenerator{9, G{G::Solid{{1, 2, 3, 4}}}}));
}

TEST(ClipRecords, BadValuesFailWithTheReadersText) {
    const std::vector<Case> split = {
        {R"([7])", "invalid length 1, expected struct SplitClip with 2 elements"},
        {R"([7, 2.5, 1])", "invalid length 3, expected fewer elements in array"},
        {R"({"Clip": 7, "at": 2.5})", "missing field `clip`"},
        {R"({"clip": "7", "at": 2.5})", "invalid type: string \"7\", expected u64"},
        {R"({"clip": 7.0, "at": 2.5})", "invalid type: floating point `7.0`, expected u64"},
        {R"({"clip": 1e3, "at": 2.5})", "invalid type: floating point `1000.0`, expected u64"},
        {R"({"clip": -1, "at": 2.5})", "invalid value: integer `-1`, expected u64"},
        {R"({"clip": null, "at": 2.5})", "invalid type: null, expected u64"},
        {R"({"clip": 7, "at": null})", "invalid type: null, expected f64"},
        {R"({"clip": 7, "at": "2.5"})", "invalid type: string \"2.5\", expected f64"},
        {R"(5)", "invalid type: integer `5`, expected struct SplitClip"},
        {R"("clip 7 at 2.5")", "invalid type: string \"clip 7 at 2.5\", expected struct SplitClip"},
        {R"(null)", "invalid type: null, expected struct SplitClip"},
    };
    for (const auto& c : split) EXPECT_EQ(read_error<ai::SplitClip>(c.text), c.outcome) << c.text;

    const std::vector<Case> tracks = {
        {R"({"kind": "audio", "name": "Music", "index": -1})", "invalid value: integer `-1`, expected u32"},
        {R"({"kind": "audio", "name": "Music", "index": 4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"kind": "audio", "name": "Music", "index": 1.0})", "invalid type: floating point `1.0`, expected u32"},
        {R"({"kind": "audio", "name": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"kind": "Audio", "name": "Music"})",
         "unknown variant `Audio`, expected one of `video`, `audio`, `text`, `sticker`"},
        {R"({"kind": "effect", "name": "FX"})",
         "unknown variant `effect`, expected one of `video`, `audio`, `text`, `sticker`"},
        {R"({"kind": 0, "name": "V2"})", "invalid type: integer `0`, expected string or map"},
        {R"({"name": "Music"})", "missing field `kind`"},
        {R"(["audio"])", "invalid length 1, expected struct AddTrack with 3 elements"},
        {R"(["audio", "Music", 1, 2])", "invalid length 4, expected fewer elements in array"},
    };
    for (const auto& c : tracks) EXPECT_EQ(read_error<ai::AddTrack>(c.text), c.outcome) << c.text;

    EXPECT_EQ(read_error<ai::SetTrackEnabled>(R"({"track": 3, "enabled": "true"})"),
              "invalid type: string \"true\", expected a boolean");
    EXPECT_EQ(read_error<ai::SetTrackEnabled>(R"({"track": 3, "enabled": 1})"),
              "invalid type: integer `1`, expected a boolean");
    EXPECT_EQ(read_error<ai::SetTrackMuted>(R"({"track": 3, "muted": null})"),
              "invalid type: null, expected a boolean");
    EXPECT_EQ(read_error<ai::DuplicateClip>(R"({"clip": 1, "to_track": 2, "start": 0.5, "reason": "x"})"),
              "unknown field `reason`, expected one of `clip`, `to_track`, `start`");
    EXPECT_EQ(read_error<ai::DuplicateClip>(R"({"clip": 1, "start": 0.5, "to_track": 2, "track": 2})"),
              "unknown field `track`, expected one of `clip`, `to_track`, `start`");
    EXPECT_EQ(read_error<ai::LinkClips>(R"({"clips": 5})"), "invalid type: integer `5`, expected a sequence");
    EXPECT_EQ(read_error<ai::LinkClips>(R"({"clips": [4, "5"]})"), "invalid type: string \"5\", expected u64");
    EXPECT_EQ(read_error<ai::LinkClips>(R"([4, 5])"), "invalid type: integer `4`, expected a sequence");
    EXPECT_EQ(read_error<ai::UnlinkClips>(R"({"clips": [4.0]})"), "invalid type: floating point `4.0`, expected u64");

    const std::vector<Case> generators = {
        {R"([4, "text", 0, 2])", "invalid type: string \"text\", expected internally tagged enum WireGenerator"},
        {R"([4, {"content": "Hello"}, 0, 2])", "missing field `type`"},
        {R"([4, {"type": "circle"}, 0, 2])", "unknown variant `circle`, expected one of `text`, `solid`, `shape`"},
        {R"([4, {"type": "shape", "shape": "circle", "rgba": [0, 0, 0, 255]}, 0, 2])",
         "unknown variant `circle`, expected `rectangle` or `ellipse`"},
        {R"([4, {"type": "solid", "rgba": [0, 0, 0]}, 0, 2])", "invalid length 3, expected an array of length 4"},
        {R"([4, {"type": "solid", "rgba": [0, 0, 0, 256]}, 0, 2])", "invalid value: integer `256`, expected u8"},
        {R"([4, ["text", "Hello", "x"], 0, 2])", "invalid length 2, expected 1 element in sequence"},
    };
    for (const auto& c : generators) EXPECT_EQ(read_error<ai::AddGenerated>(c.text), c.outcome) << c.text;
}

TEST(ClipRecords, EveryRecordNamesItselfInItsArrayFormTexts) {
    const std::vector<ai::testing::ArrayForm> forms = {
        {read_error<ai::AddTrack>, "AddTrack", R"(["video", "V2", 1])", R"(["video"])",
         "1, expected struct AddTrack with 3 elements"},
        {read_error<ai::AddClip>, "AddClip", R"([1, 2, 0, 1.5, 3])", R"([1, 2, 0, 1.5])",
         "4, expected struct AddClip with 5 elements"},
        {read_error<ai::ExtractAudio>, "ExtractAudio", R"([1, 2])", R"([1])",
         "1, expected struct ExtractAudio with 2 elements"},
        {read_error<ai::DuplicateClip>, "DuplicateClip", R"([1, 2, 0.5])", R"([1, 2])",
         "2, expected struct DuplicateClip with 3 elements"},
        {read_error<ai::AddGenerated>, "AddGenerated", R"([1, ["text", "Hi"], 0, 2])", R"([1, ["text", "Hi"], 0])",
         "3, expected struct AddGenerated with 4 elements"},
        {read_error<ai::SetGenerator>, "SetGenerator", R"([1, {"type": "solid", "rgba": [0, 0, 0, 255]}])", R"([1])",
         "1, expected struct SetGenerator with 2 elements"},
        {read_error<ai::SplitClip>, "SplitClip", R"([7, 2.5])", R"([7])",
         "1, expected struct SplitClip with 2 elements"},
        {read_error<ai::TrimClip>, "TrimClip", R"([7, 1, 2])", R"([7, 1])",
         "2, expected struct TrimClip with 3 elements"},
        {read_error<ai::MoveClip>, "MoveClip", R"([7, 2, 1])", R"([7, 2])",
         "2, expected struct MoveClip with 3 elements"},
        {read_error<ai::RemoveClip>, "RemoveClip", R"([7])", R"([])", "0, expected struct RemoveClip with 1 element"},
        {read_error<ai::RemoveTrack>, "RemoveTrack", R"([3])", R"([])",
         "0, expected struct RemoveTrack with 1 element"},
        {read_error<ai::SetTrackEnabled>, "SetTrackEnabled", R"([3, true])", R"([3])",
         "1, expected struct SetTrackEnabled with 2 elements"},
        {read_error<ai::SetTrackMuted>, "SetTrackMuted", R"([3, false])", R"([3])",
         "1, expected struct SetTrackMuted with 2 elements"},
        {read_error<ai::SetTrackLocked>, "SetTrackLocked", R"([3, true])", R"([3])",
         "1, expected struct SetTrackLocked with 2 elements"},
        {read_error<ai::RippleDelete>, "RippleDelete", R"([7])", R"([])",
         "0, expected struct RippleDelete with 1 element"},
        {read_error<ai::ShiftClips>, "ShiftClips", R"([3, 0, -1.5])", R"([3, 0])",
         "2, expected struct ShiftClips with 3 elements"},
        {read_error<ai::RippleInsert>, "RippleInsert", R"([1, 2, 0, 1.5, 3])", R"([1, 2, 0, 1.5])",
         "4, expected struct RippleInsert with 5 elements"},
        {read_error<ai::LinkClips>, "LinkClips", R"([[4, 5]])", R"([])", "0, expected struct LinkClips with 1 element"},
        {read_error<ai::UnlinkClips>, "UnlinkClips", R"([[4]])", R"([])",
         "0, expected struct UnlinkClips with 1 element"},
    };
    ai::testing::check_array_forms(forms);
}

TEST(ClipRecords, SchemasCarryTheTextsTheModelReads) {
    EXPECT_EQ(ai::schema_of<ai::RemoveClip>().dump(),
              R"({"$schema":"https://json-schema.org/draft/2020-12/schema",)"
              R"("description":"Remove a clip, leaving a gap where it sat.",)"
              R"("properties":{"clip":{"format":"uint64","minimum":0,"type":"integer"}},"required":["clip"],)"
              R"("title":"RemoveClip","type":"object"})");

    const ai::Schema add_track = ai::schema_of<ai::AddTrack>();
    EXPECT_EQ(add_track["required"].dump(), R"(["kind","name"])");
    EXPECT_EQ(add_track["properties"]["index"].dump(),
              R"({"description":"Stack position (0 = bottom layer, composited first). Omit to add on\ntop of the )"
              R"(stack.","format":"uint32","minimum":0,"type":["integer","null"]})");
    EXPECT_EQ(add_track["properties"]["kind"], ai::fragment_of<ai::WireTrackKind>());
    EXPECT_EQ(add_track["properties"]["name"].dump(),
              R"({"description":"Display name, e.g. \"V2\" or \"Music\".","type":"string"})");
    EXPECT_TRUE(add_track.dump().starts_with(R"({"$schema":"https://json-schema.org/draft/2020-12/schema",)"
                                             R"("description":"Add a track to the timeline stack.","properties":)"
                                             R"({"index":)"));
    EXPECT_EQ(ai::schema_of<ai::AddClip>()["required"].dump(),
              R"(["track","media","source_start","source_duration","start"])");
    EXPECT_EQ(ai::schema_of<ai::RippleInsert>()["required"].dump(),
              R"(["track","media","source_start","source_duration","at"])");
    EXPECT_TRUE(ai::schema_of<ai::DuplicateClip>().dump().starts_with(
        R"({"$schema":"https://json-schema.org/draft/2020-12/schema","additionalProperties":false,"description":)"
        R"("Make a deep property-preserving copy of one clip at an explicit target\ntrack and timeline start. )"
        R"(The copy receives a fresh unlinked clip id.")"));

    const std::string examples =
        "\n`{\"type\": \"text\", \"content\": \"Hello\"}`,\n"
        "`{\"type\": \"solid\", \"rgba\": [0, 0, 0, 255]}`, or\n"
        "`{\"type\": \"shape\", \"shape\": \"ellipse\", \"rgba\": [255, 0, 0, 255]}`.";
    const ai::Schema add_generated = ai::schema_of<ai::AddGenerated>()["properties"]["generator"];
    EXPECT_EQ(add_generated["description"], "The content to generate, as a tagged object \u2014 e.g." + examples);
    EXPECT_EQ(add_generated["oneOf"], ai::fragment_of<ai::WireGenerator>()["oneOf"]);
    EXPECT_EQ(ai::schema_of<ai::SetGenerator>()["properties"]["generator"]["description"],
              "The replacement content, as a tagged object \u2014 e.g." + examples);

    EXPECT_EQ(ai::schema_of<ai::LinkClips>()["properties"]["clips"].dump(),
              R"({"description":"Ids of the clips to link (at least two).","items":{"format":"uint64","minimum":0,)"
              R"("type":"integer"},"maxItems":64,"minItems":2,"type":"array"})");
    EXPECT_EQ(ai::schema_of<ai::UnlinkClips>()["properties"]["clips"].dump(),
              R"({"description":"Ids of linked clips whose complete groups should be dissolved. List\neach clip id )"
              R"(once; callers do not need to enumerate every group member.","items":{"format":"uint64",)"
              R"("minimum":0,"type":"integer"},"maxItems":64,"minItems":1,"type":"array"})");
    const ai::Schema shift = ai::schema_of<ai::ShiftClips>()["properties"];
    EXPECT_EQ(shift["from"].dump(), R"({"description":"Clips starting at or after this timeline position (seconds) )"
                                    R"(shift.","format":"double","type":"number"})");
    EXPECT_EQ(shift["delta"].dump(), R"({"description":"Signed shift amount in seconds.","format":"double",)"
                                     R"("type":"number"})");
    EXPECT_FALSE(shift["track"].contains("description"));
    EXPECT_EQ(ai::schema_of<ai::SplitClip>()["properties"]["at"]["description"],
              "Timeline position of the cut, in seconds. Must fall strictly inside\nthe clip.");
}

TEST(ClipRecords, EverySchemaIsWrittenInPlaceAndOnlyDuplicateRefusesUnknownKeys) {
    const std::vector<ai::Schema> schemas = {
        ai::schema_of<ai::AddTrack>(),      ai::schema_of<ai::AddClip>(),        ai::schema_of<ai::ExtractAudio>(),
        ai::schema_of<ai::DuplicateClip>(), ai::schema_of<ai::AddGenerated>(),   ai::schema_of<ai::SetGenerator>(),
        ai::schema_of<ai::SplitClip>(),     ai::schema_of<ai::TrimClip>(),       ai::schema_of<ai::MoveClip>(),
        ai::schema_of<ai::RemoveClip>(),    ai::schema_of<ai::RemoveTrack>(),    ai::schema_of<ai::SetTrackEnabled>(),
        ai::schema_of<ai::SetTrackMuted>(), ai::schema_of<ai::SetTrackLocked>(), ai::schema_of<ai::RippleDelete>(),
        ai::schema_of<ai::ShiftClips>(),    ai::schema_of<ai::RippleInsert>(),   ai::schema_of<ai::LinkClips>(),
        ai::schema_of<ai::UnlinkClips>(),
    };
    for (const ai::Schema& schema : schemas) {
        ai::testing::check_schema_layout(schema);
        const std::string title = schema["title"];
        EXPECT_EQ(schema["type"], "object") << title;
        EXPECT_EQ(schema.contains("additionalProperties"), title == "DuplicateClip") << title;
        EXPECT_EQ(schema.dump().find("minLength"), std::string::npos) << title;
        // every field but the index of AddTrack is required
        EXPECT_EQ(schema["required"].size(), schema["properties"].size() - (title == "AddTrack" ? 1 : 0)) << title;
    }
}

}  // namespace
