#include "morvane/ai/look_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "wire_test_support.hpp"

namespace {

namespace ai = morvane::ai;
using ai::testing::Case;
using ai::testing::doc;
using ai::testing::read_error;
using ai::testing::record_ok;
constexpr auto none = std::nullopt;

TEST(LookRecords, DefaultNoneFieldsMayEndTheArrayEarly) {
    for (const char* text : {R"({"clip": 7})", R"([7])", R"([7, null, null])", R"({"clip": 7, "speed": null})"}) {
        EXPECT_EQ(record_ok<ai::SetClipSpeed>(text), (ai::SetClipSpeed{7, none, none})) << text;
    }
    EXPECT_EQ(record_ok<ai::SetClipSpeed>(R"([7, null, true])"), (ai::SetClipSpeed{7, none, true}));
    EXPECT_EQ(record_ok<ai::SetClipSpeed>(R"({"clip": 7, "speed": 2})"), (ai::SetClipSpeed{7, 2.0, none}));
    EXPECT_EQ(record_ok<ai::SetClipTransform>(R"([3, 0.25])"),
              (ai::SetClipTransform{3, 0.25, none, none, none, none, none, none}));
    EXPECT_EQ(record_ok<ai::SetClipTransform>(R"([3, 0.1, -0.2, 0.5, 0.5, -2, 90, 0.5])"),
              (ai::SetClipTransform{3, 0.1, -0.2, 0.5, 0.5, -2.0, 90.0, 0.5}));
    EXPECT_EQ(record_ok<ai::SetClipCrop>(R"({"clip": 3, "left": 1.5, "flip_v": true})"),
              (ai::SetClipCrop{3, 1.5, none, none, none, none, true}));
    EXPECT_EQ(record_ok<ai::SetSpeedCurve>(R"([3])"), (ai::SetSpeedCurve{3, none}));
    EXPECT_EQ(record_ok<ai::SetSpeedCurve>(R"({"clip": 3, "preset": "anything"})"), (ai::SetSpeedCurve{3, "anything"}));
    EXPECT_EQ(record_ok<ai::SetClipSpeed>(R"({"clip": 3, "speed": 1000})"), (ai::SetClipSpeed{3, 1000.0, none}));
    EXPECT_EQ(record_ok<ai::SetClipAudio>(R"([3, 12, -1])"), (ai::SetClipAudio{3, 12.0, -1.0, none}));
    EXPECT_EQ(record_ok<ai::SetClipAdjustments>(R"({"clip": 3, "brightness": 0.2, "grain": 9})"),
              (ai::SetClipAdjustments{3, 0.2, none, none, none, none}));
    EXPECT_EQ(record_ok<ai::SetClipAdjustments>(R"([3, 1, 2, 3, 4, 5])"), (ai::SetClipAdjustments{3, 1, 2, 3, 4, 5}));
    EXPECT_EQ(record_ok<ai::SetClipPitch>(R"({"preserve_pitch": false, "clip": 18446744073709551615})"),
              (ai::SetClipPitch{18446744073709551615u, false}));
    EXPECT_EQ(record_ok<ai::SetDenoise>(R"([4, true])"), (ai::SetDenoise{4, true}));
}

TEST(LookRecords, OptionalSettingsClearWithNullOrAbsenceButTheArrayMustHoldThem) {
    using Level = ai::WireStabilizeLevel;
    EXPECT_EQ(record_ok<ai::SetClipStabilize>(R"({"clip": 7})"), (ai::SetClipStabilize{7, none}));
    EXPECT_EQ(record_ok<ai::SetClipStabilize>(R"([7, null])"), (ai::SetClipStabilize{7, none}));
    EXPECT_EQ(record_ok<ai::SetClipStabilize>(R"([7, "max_smooth"])"), (ai::SetClipStabilize{7, Level::MaxSmooth}));
    EXPECT_EQ(record_ok<ai::SetClipAnimation>(R"({"clip": 7, "slot": "in"})"),
              (ai::SetClipAnimation{7, ai::WireAnimationSlot::In, none}));
    EXPECT_EQ(record_ok<ai::SetClipAnimation>(R"([7, {"combo": null}, "pulse"])"),
              (ai::SetClipAnimation{7, ai::WireAnimationSlot::Combo, "pulse"}));
    EXPECT_EQ(record_ok<ai::SetClipFilter>(R"([12, ["vivid", 0.5]])"),
              (ai::SetClipFilter{12, ai::WireFilter{"vivid", 0.5}}));
    EXPECT_EQ(record_ok<ai::SetClipFilter>(R"({"clip": 12, "filter": {"id": "vivid"}})"),
              (ai::SetClipFilter{12, ai::WireFilter{"vivid", none}}));
    EXPECT_EQ(record_ok<ai::SetClipFilter>(R"({"clip": 12, "filter": null})"), (ai::SetClipFilter{12, none}));
    EXPECT_EQ(record_ok<ai::SetClipMask>(R"([5, ["circle"]])"),
              (ai::SetClipMask{5, ai::WireMask{ai::WireMaskKind::Circle, none, none}}));
    EXPECT_EQ(record_ok<ai::SetClipMask>(R"({"clip": 5})"), (ai::SetClipMask{5, none}));
    EXPECT_EQ(record_ok<ai::SetClipChroma>(R"({"clip": 5, "chroma": {"rgb": [0, 255, 0]}})"),
              (ai::SetClipChroma{5, ai::WireChromaKey{{0, 255, 0}, none, none}}));
    EXPECT_EQ(record_ok<ai::SetAudioRole>(R"([5, "sfx"])"), (ai::SetAudioRole{5, ai::WireAudioRole::Sfx}));
    EXPECT_EQ(record_ok<ai::SetAudioRole>(R"({"clip": 5, "role": null})"), (ai::SetAudioRole{5, none}));

    const std::vector<Case> short_arrays = {
        {"stabilize", "invalid length 1, expected struct SetClipStabilize with 2 elements"},
        {"animation", "invalid length 2, expected struct SetClipAnimation with 3 elements"},
        {"filter", "invalid length 1, expected struct SetClipFilter with 2 elements"},
        {"mask", "invalid length 1, expected struct SetClipMask with 2 elements"},
        {"chroma", "invalid length 1, expected struct SetClipChroma with 2 elements"},
        {"role", "invalid length 1, expected struct SetAudioRole with 2 elements"},
    };
    EXPECT_EQ(read_error<ai::SetClipStabilize>("[7]"), short_arrays[0].outcome);
    EXPECT_EQ(read_error<ai::SetClipAnimation>(R"([7, "in"])"), short_arrays[1].outcome);
    EXPECT_EQ(read_error<ai::SetClipFilter>("[7]"), short_arrays[2].outcome);
    EXPECT_EQ(read_error<ai::SetClipMask>("[7]"), short_arrays[3].outcome);
    EXPECT_EQ(read_error<ai::SetClipChroma>("[7]"), short_arrays[4].outcome);
    EXPECT_EQ(read_error<ai::SetAudioRole>("[7]"), short_arrays[5].outcome);
}

TEST(LookRecords, BadValuesFailWithTheReadersText) {
    const std::vector<Case> speed = {
        {R"({"speed": "2"})", "invalid type: string \"2\", expected f64"},
        {R"({"clip": "7"})", "invalid type: string \"7\", expected u64"},
        {R"({"clip": 7.0})", "invalid type: floating point `7.0`, expected u64"},
        {R"({"clip": 1e3})", "invalid type: floating point `1000.0`, expected u64"},
        {R"({"clip": -1})", "invalid value: integer `-1`, expected u64"},
        {R"({"Clip": 7})", "missing field `clip`"},
        {R"({"clip": 7, "reversed": 1})", "invalid type: integer `1`, expected a boolean"},
        {R"([7, 2, true, 1])", "invalid length 4, expected fewer elements in array"},
        {R"("7")", "invalid type: string \"7\", expected struct SetClipSpeed"},
    };
    for (const auto& c : speed) EXPECT_EQ(read_error<ai::SetClipSpeed>(c.text), c.outcome) << c.text;

    const std::vector<Case> pitch = {
        {R"({"clip": 7})", "missing field `preserve_pitch`"},
        {R"({"clip": 7, "preserve_pitch": "true"})", "invalid type: string \"true\", expected a boolean"},
        {R"({"clip": 7, "preserve_pitch": null})", "invalid type: null, expected a boolean"},
        {R"([7])", "invalid length 1, expected struct SetClipPitch with 2 elements"},
    };
    for (const auto& c : pitch) EXPECT_EQ(read_error<ai::SetClipPitch>(c.text), c.outcome) << c.text;
    EXPECT_EQ(read_error<ai::SetDenoise>(R"({"clip": 7})"), "missing field `denoise`");

    const std::vector<Case> chroma = {
        {R"({"clip": 5, "chroma": {"rgb": [0, 255]}})", "invalid length 2, expected an array of length 3"},
        {R"({"clip": 5, "chroma": {"rgb": [0, 255, 0, 0]}})", "invalid length 4, expected fewer elements in array"},
        {R"({"clip": 5, "chroma": {"rgb": [0, 255.5, 0]}})", "invalid type: floating point `255.5`, expected u8"},
        {R"({"clip": 5, "chroma": {"rgb": [0, 256, 0]}})", "invalid value: integer `256`, expected u8"},
        {R"({"clip": 5, "chroma": {"rgb": [0, -1, 0]}})", "invalid value: integer `-1`, expected u8"},
        {R"({"clip": 5, "chroma": {"strength": 1}})", "missing field `rgb`"},
        {R"({"clip": 5, "chroma": []})", "invalid length 0, expected struct WireChromaKey with 3 elements"},
    };
    for (const auto& c : chroma) EXPECT_EQ(read_error<ai::SetClipChroma>(c.text), c.outcome) << c.text;

    EXPECT_EQ(read_error<ai::SetClipFilter>(R"({"clip": 12, "filter": "vivid"})"),
              "invalid type: string \"vivid\", expected struct WireFilter");
    EXPECT_EQ(read_error<ai::SetClipFilter>(R"({"clip": 12, "filter": {"intensity": 1}})"), "missing field `id`");
    // elements are read before the length is judged
    EXPECT_EQ(read_error<ai::SetClipMask>(R"([5, ["circle", 2, 3, 4]])"),
              "invalid type: integer `3`, expected a boolean");
    EXPECT_EQ(read_error<ai::SetClipMask>(R"([5, ["circle", 2, true, 4]])"),
              "invalid length 4, expected fewer elements in array");
    EXPECT_EQ(read_error<ai::SetClipMask>(R"({"clip": 5, "mask": {"feather": 1}})"), "missing field `kind`");
    EXPECT_EQ(read_error<ai::SetClipMask>(R"({"clip": 5, "mask": ["oval"]})"),
              "unknown variant `oval`, expected one of `linear`, `mirror`, `circle`, `rectangle`, `heart`, `star`");

    const std::vector<Case> animation = {
        {R"({"clip": 7, "slot": null})", "invalid type: null, expected string or map"},
        {R"({"clip": 7, "slot": "In"})", "unknown variant `In`, expected one of `in`, `out`, `combo`"},
        {R"({"clip": 7})", "missing field `slot`"},
        {R"({"clip": 7, "slot": "in", "animation": 3})", "invalid type: integer `3`, expected a string"},
    };
    for (const auto& c : animation) EXPECT_EQ(read_error<ai::SetClipAnimation>(c.text), c.outcome) << c.text;
    EXPECT_EQ(read_error<ai::SetClipStabilize>(R"({"clip": 7, "level": "strong"})"),
              "unknown variant `strong`, expected one of `recommended`, `smooth`, `max_smooth`");
    EXPECT_EQ(read_error<ai::SetAudioRole>(R"({"clip": 7, "role": "dialogue"})"),
              "unknown variant `dialogue`, expected one of `music`, `sfx`, `voiceover`, `extracted`");
}

TEST(LookRecords, EveryRecordNamesItselfInItsArrayFormTexts) {
    const std::vector<ai::testing::ArrayForm> forms = {
        {read_error<ai::SetClipTransform>, "SetClipTransform", "[1, 0, 0, 0.5, 0.5, 1, 0, 1]", "[]",
         "0, expected struct SetClipTransform with 8 elements"},
        {read_error<ai::SetClipCrop>, "SetClipCrop", "[1, 0, 0, 0, 0, true, false]", "[]",
         "0, expected struct SetClipCrop with 7 elements"},
        {read_error<ai::SetClipSpeed>, "SetClipSpeed", "[1, 2, true]", "[]",
         "0, expected struct SetClipSpeed with 3 elements"},
        {read_error<ai::SetSpeedCurve>, "SetSpeedCurve", R"([1, "hero"])", "[]",
         "0, expected struct SetSpeedCurve with 2 elements"},
        {read_error<ai::SetClipPitch>, "SetClipPitch", "[1, true]", "[1]",
         "1, expected struct SetClipPitch with 2 elements"},
        {read_error<ai::SetClipAudio>, "SetClipAudio", "[1, 1, 0.5, 0.5]", "[]",
         "0, expected struct SetClipAudio with 4 elements"},
        {read_error<ai::SetDenoise>, "SetDenoise", "[1, false]", "[1]",
         "1, expected struct SetDenoise with 2 elements"},
        {read_error<ai::SetClipMask>, "SetClipMask", R"([1, ["star", 0.5, true]])", "[1]",
         "1, expected struct SetClipMask with 2 elements"},
        {read_error<ai::SetClipChroma>, "SetClipChroma", R"([1, [[0, 255, 0], 0.5, 0.1]])", "[1]",
         "1, expected struct SetClipChroma with 2 elements"},
        {read_error<ai::SetClipStabilize>, "SetClipStabilize", R"([1, "smooth"])", "[1]",
         "1, expected struct SetClipStabilize with 2 elements"},
        {read_error<ai::SetClipFilter>, "SetClipFilter", R"([1, ["noir", 1]])", "[1]",
         "1, expected struct SetClipFilter with 2 elements"},
        {read_error<ai::SetClipAdjustments>, "SetClipAdjustments", "[1, 0, 0, 0, 0, 0]", "[]",
         "0, expected struct SetClipAdjustments with 6 elements"},
        {read_error<ai::SetClipAnimation>, "SetClipAnimation", R"([1, "out", "fade_out"])", R"([1, "out"])",
         "2, expected struct SetClipAnimation with 3 elements"},
        {read_error<ai::SetAudioRole>, "SetAudioRole", R"([1, "music"])", "[1]",
         "1, expected struct SetAudioRole with 2 elements"},
    };
    ai::testing::check_array_forms(forms);
}

TEST(LookRecords, SchemasCarryTheTextsTheModelReads) {
    const ai::Schema transform = ai::schema_of<ai::SetClipTransform>();
    std::string keys;
    for (const auto& [key, value] : transform["properties"].items()) keys += key + " ";
    EXPECT_EQ(keys, "anchor_x anchor_y clip opacity position_x position_y rotation scale ");
    EXPECT_EQ(transform["required"].dump(), R"(["clip"])");
    EXPECT_EQ(transform["properties"]["clip"].dump(), R"({"format":"uint64","minimum":0,"type":"integer"})");
    for (const auto& [key, value] : transform["properties"].items()) {
        if (key == "clip") continue;
        EXPECT_EQ(value["type"].dump(), R"(["number","null"])") << key;
        EXPECT_EQ(value["format"], "double") << key;
        EXPECT_EQ(value.size(), 3u) << key;
    }
    EXPECT_EQ(transform["properties"]["position_x"]["description"],
              "Horizontal offset of the content center from the canvas center, as a\nfraction of canvas width (+ is "
              "right; 0.5 puts the center on the\nright edge).");
    EXPECT_EQ(transform["description"],
              "Change a clip's placement on the canvas. Omitted fields keep their\ncurrent value. Rejected for clips "
              "on audio tracks.");

    const ai::Schema adjustments = ai::schema_of<ai::SetClipAdjustments>();
    EXPECT_EQ(adjustments["required"].dump(), R"(["clip"])");
    for (const char* slider : {"brightness", "contrast", "saturation", "exposure", "temperature"}) {
        EXPECT_EQ(adjustments["properties"][slider].dump(), R"({"format":"double","type":["number","null"]})")
            << slider;
    }

    const ai::Schema animation = ai::schema_of<ai::SetClipAnimation>();
    EXPECT_EQ(animation["required"].dump(), R"(["clip","slot"])");
    EXPECT_EQ(animation["properties"]["slot"]["description"], "Which animation slot to set.");
    EXPECT_EQ(animation["properties"]["animation"].dump(),
              R"({"description":"Catalog animation id (e.g. \"fade_in\", \"pulse\"). `null` clears the slot.",)"
              R"("type":["string","null"]})");

    const ai::Schema level = ai::schema_of<ai::SetClipStabilize>()["properties"]["level"];
    EXPECT_EQ(level["type"].dump(), R"(["string","null"])");
    EXPECT_TRUE(level["enum"].back().is_null());
    EXPECT_EQ(level["enum"].size(), 4u);
    EXPECT_EQ(level["description"], "Stabilization preset. `null` clears stabilization.");
    EXPECT_EQ(ai::schema_of<ai::SetClipFilter>()["properties"]["filter"]["type"].dump(), R"(["object","null"])");
    EXPECT_EQ(ai::schema_of<ai::SetClipMask>()["properties"]["mask"]["type"].dump(), R"(["object","null"])");
    EXPECT_EQ(ai::schema_of<ai::SetClipChroma>()["properties"]["chroma"]["type"].dump(), R"(["object","null"])");
    EXPECT_EQ(ai::schema_of<ai::SetClipFilter>()["properties"]["filter"]["description"],
              "Filter preset. `null` clears the filter.");
    EXPECT_EQ(ai::schema_of<ai::SetClipPitch>()["required"].dump(), R"(["clip","preserve_pitch"])");
    EXPECT_EQ(ai::schema_of<ai::SetDenoise>()["required"].dump(), R"(["clip","denoise"])");
    EXPECT_EQ(ai::schema_of<ai::SetAudioRole>()["required"].dump(), R"(["clip"])");

    // the pieces of the texts that are not wholly quoted stay in place and in order
    const std::string pitch = ai::schema_of<ai::SetClipPitch>()["description"];
    EXPECT_TRUE(pitch.starts_with("Lock or unlock a retimed media clip's pitch. When\npreserved (the default), "));
    EXPECT_TRUE(pitch.ends_with("ramp). Not valid for generated\nclips."));
    EXPECT_EQ(std::count(pitch.begin(), pitch.end(), '\n'), 5);
    const std::string denoise = ai::schema_of<ai::SetDenoise>()["description"];
    EXPECT_TRUE(denoise.starts_with("Turn noise reduction on or off for a media clip.\nRuns the clip's audio "));
    EXPECT_EQ(std::count(denoise.begin(), denoise.end(), '\n'), 6);
    const std::string curve = ai::schema_of<ai::SetSpeedCurve>()["description"];
    const std::string tail =
        " The clip keeps its source footage; its timeline\nlength re-derives from the ramp's average speed. The audio "
        "time-stretches\nalong the ramp. Not valid for generated clips.";
    EXPECT_TRUE(curve.ends_with(tail));
    EXPECT_EQ(std::count(curve.begin(), curve.end(), '\n'), 4);
    EXPECT_EQ(std::count(curve.begin(), curve.end() - static_cast<std::ptrdiff_t>(tail.size()), '\n'), 2);
}

TEST(LookRecords, EverySchemaIsWrittenInPlaceWithoutBoundsOrUnknownKeyRefusal) {
    const std::vector<ai::Schema> schemas = {
        ai::schema_of<ai::SetClipTransform>(), ai::schema_of<ai::SetClipCrop>(),
        ai::schema_of<ai::SetClipSpeed>(),     ai::schema_of<ai::SetSpeedCurve>(),
        ai::schema_of<ai::SetClipPitch>(),     ai::schema_of<ai::SetClipAudio>(),
        ai::schema_of<ai::SetDenoise>(),       ai::schema_of<ai::SetClipMask>(),
        ai::schema_of<ai::SetClipChroma>(),    ai::schema_of<ai::SetClipStabilize>(),
        ai::schema_of<ai::SetClipFilter>(),    ai::schema_of<ai::SetClipAdjustments>(),
        ai::schema_of<ai::SetClipAnimation>(), ai::schema_of<ai::SetAudioRole>(),
    };
    for (const ai::Schema& schema : schemas) {
        ai::testing::check_schema_layout(schema);
        const std::string title = schema["title"];
        const std::string text = schema.dump();
        EXPECT_FALSE(schema.contains("additionalProperties")) << title;
        EXPECT_EQ(schema["required"].front(), "clip") << title;
        for (const char* bound : {"\"maximum\":1", "exclusiveMinimum", "exclusiveMaximum"}) {
            EXPECT_EQ(text.find(bound), std::string::npos) << title << " " << bound;
        }
    }
}

}  // namespace
