#include "morvane/ai/wire_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "wire_test_support.hpp"

namespace {

namespace ai = morvane::ai;
using ai::testing::doc;

std::string refusal(std::string_view name, std::string_view arguments) {
    const auto command = ai::WireCommand::from_tool_call(name, doc(arguments));
    return command ? std::string("read") : command.error();
}

ai::WireCommand command_ok(std::string_view name, std::string_view arguments) {
    auto command = ai::WireCommand::from_tool_call(name, doc(arguments));
    EXPECT_TRUE(command.has_value()) << name << ": " << command.error();
    return command ? *std::move(command) : ai::WireCommand{};
}

const std::string kAllTools =
    "add_track, add_clip, extract_audio, duplicate_clip, add_generated, set_generator, set_clip_transform, "
    "set_clip_crop, add_effect, remove_effect, move_effect, set_effect_param, add_transition, remove_transition, "
    "set_transition, set_param_keyframe, remove_param_keyframe, set_param_constant, set_clip_speed, set_speed_curve, "
    "set_clip_pitch, set_clip_audio, set_denoise, set_clip_mask, set_clip_chroma, set_clip_stabilize, "
    "set_clip_filter, set_clip_adjustments, set_clip_animation, set_audio_role, split_clip, trim_clip, move_clip, "
    "remove_clip, remove_track, set_track_enabled, set_track_muted, set_track_locked, ripple_delete, shift_clips, "
    "ripple_insert, link_clips, unlink_clips, add_marker, remove_marker, set_marker, set_canvas";

const std::string kHint =
    " ('generator' must be a tagged object: {\"type\": \"text\", \"content\": \"Hello\"} or {\"type\": \"solid\", "
    "\"rgba\": [0, 0, 0, 255]} or {\"type\": \"shape\", \"shape\": \"ellipse\", \"rgba\": [255, 0, 0, 255]})";

// Each tool's smallest valid arguments, shared with the schema check beside the tests.
ai::Value smallest_arguments() {
    std::ifstream file(MORVANE_SOURCE_DIR "/libs/ai/tests/data/smallest_arguments.json");
    std::stringstream text;
    text << file.rdbuf();
    return doc(text.str());
}

TEST(WireCommand, ToolNamesMatchExactly) {
    for (const char* name : {"Add_track", "add_track ", "addtrack", "describe_project", ""}) {
        EXPECT_EQ(refusal(name, "{}"), "unknown tool '" + std::string(name) + "'; available tools: " + kAllTools);
    }
    EXPECT_EQ(ai::kEditToolNames.size(), 47u);
    EXPECT_EQ(std::set<std::string_view>(ai::kEditToolNames.begin(), ai::kEditToolNames.end()).size(), 47u);
}

TEST(WireCommand, EveryToolReadsItsRecordAndNamesItselfInRefusals) {
    const ai::Value smallest = smallest_arguments();
    ASSERT_EQ(smallest.size(), 47u);
    for (const auto& [name, arguments] : smallest.items()) {
        const auto found = std::find(ai::kEditToolNames.begin(), ai::kEditToolNames.end(), name);
        ASSERT_NE(found, ai::kEditToolNames.end()) << name;
        const auto position = static_cast<std::size_t>(found - ai::kEditToolNames.begin());
        const ai::WireCommand command = command_ok(name, arguments.dump());
        EXPECT_EQ(command.command.index(), position) << name;
        EXPECT_EQ(command.tool_name(), name);
        EXPECT_EQ(ai::kEditToolNames[position], name);
        // arguments as a string holding JSON are never parsed a second time
        const std::string quoted = ai::Value(arguments.dump()).dump();
        const std::string hint = name == "add_generated" || name == "set_generator" ? kHint : "";
        const std::string record = ai::edit_tool_specs()[position].parameters["title"];
        EXPECT_EQ(refusal(name, quoted), "invalid arguments for " + name + ": invalid type: string " + quoted +
                                             ", expected struct " + record + hint);
        EXPECT_EQ(refusal(name, "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0]").starts_with("invalid arguments for " + name + ": "),
                  true);
        EXPECT_EQ(refusal(name, "true").ends_with(hint), true) << name;
        EXPECT_EQ(refusal(name, "true").find("'generator' must") != std::string::npos, !hint.empty()) << name;
    }
}

TEST(WireCommand, RefusalsCarryTheReadersText) {
    const std::vector<std::array<std::string, 3>> cases = {
        {"add_track", "null", "invalid arguments for add_track: invalid type: null, expected struct AddTrack"},
        {"add_clip", "[1, 2, 0, 1]",
         "invalid arguments for add_clip: invalid length 4, expected struct AddClip with 5 elements"},
        {"add_clip", "[1, 2, 0, 1, 0, 9]",
         "invalid arguments for add_clip: invalid length 6, expected fewer elements in array"},
        {"remove_param_keyframe", R"({"param": "bogus", "at": true, "clip": 1})",
         "invalid arguments for remove_param_keyframe: invalid type: boolean `true`, expected f64"},
        {"add_generated", R"({"track": 1, "generator": {"type": "text", "content": "Hi"}, "duration": 1})",
         "invalid arguments for add_generated: missing field `start`" + kHint},
        {"add_generated", R"({"track": 1, "generator": "text", "start": 0, "duration": 1})",
         "invalid arguments for add_generated: invalid type: string \"text\", expected internally tagged enum "
         "WireGenerator" +
             kHint},
        {"set_generator", R"({"clip": -1})",
         "invalid arguments for set_generator: invalid value: integer `-1`, "
         "expected u64" +
             kHint},
        {"duplicate_clip", R"({"clip": 1, "to_track": 2, "start": 0, "reason": "x"})",
         "invalid arguments for duplicate_clip: unknown field `reason`, expected one of `clip`, `to_track`, `start`"},
        {"remove_effect", R"({"clip": 1, "index": 4294967296})",
         "invalid arguments for remove_effect: invalid value: integer `4294967296`, expected u32"},
        {"set_canvas", R"({"background": [0, 0, 256]})",
         "invalid arguments for set_canvas: invalid value: integer `256`, expected u8"},
        {"remove_clip", R"({"clip": 3.0})",
         "invalid arguments for remove_clip: invalid type: floating point `3.0`, "
         "expected u64"},
    };
    for (const auto& [name, arguments, text] : cases) EXPECT_EQ(refusal(name, arguments), text) << arguments;
    EXPECT_EQ(command_ok("remove_clip", R"({"clip": 3, "reason": "x"})").command,
              ai::WireCommandVariant(ai::RemoveClip{3}));
    EXPECT_EQ(command_ok("set_clip_mask", R"({"clip": 3, "mask": null})").command,
              ai::WireCommandVariant(ai::SetClipMask{3, std::nullopt}));
    EXPECT_EQ(command_ok("set_marker", "[3]").command, ai::WireCommandVariant(ai::SetMarker{3}));
}

TEST(WireCommand, RemappingRewritesClipTrackAndMarkerIdsOnly) {
    // Planned ids are 100 and up in every map; live ids are 900 and up. Every id field of every
    // tool holds the planned number 100, so each must come out as its own kind's live id.
    const ai::IdMap clips = {{100, 901}, {7, 907}};
    const ai::IdMap tracks = {{100, 902}};
    const ai::IdMap markers = {{100, 903}};
    const ai::Value smallest = smallest_arguments();
    for (const auto& [name, arguments] : smallest.items()) {
        ai::Value planned = arguments;
        for (const char* key : {"clip", "track", "to_track", "marker", "media"}) {
            if (planned.contains(key)) planned[key] = 100;
        }
        if (planned.contains("clips")) planned["clips"] = ai::Value::array({100, 5, 100});
        ai::Value live = planned;
        for (const auto& [key, id] : {std::pair{"clip", 901}, {"track", 902}, {"to_track", 902}, {"marker", 903}}) {
            if (live.contains(key)) live[key] = id;
        }
        if (live.contains("clips")) live["clips"] = ai::Value::array({901, 5, 901});

        ai::WireCommand command = command_ok(name, planned.dump());
        const ai::WireCommand untouched = command;
        command.remap_ids({}, {}, {});
        EXPECT_EQ(command, untouched) << name;
        command.remap_ids(clips, tracks, markers);
        EXPECT_EQ(command, command_ok(name, live.dump())) << name;
    }
    // an existing track not in the map stays; the clip map never reaches a marker
    ai::WireCommand move = command_ok("move_clip", R"({"clip": 100, "to_track": 5, "start": 1})");
    move.remap_ids(clips, tracks, markers);
    EXPECT_EQ(move.command, ai::WireCommandVariant(ai::MoveClip{901, 5, 1.0}));
    ai::WireCommand marker = command_ok("set_marker", R"({"marker": 7})");
    marker.remap_ids(clips, tracks, {{8, 1}});
    EXPECT_EQ(marker.command, ai::WireCommandVariant(ai::SetMarker{7}));
}

TEST(WireCommand, TheCatalogueOffersEveryToolWithItsSchema) {
    const std::vector<ai::ToolSpec> specs = ai::edit_tool_specs();
    ASSERT_EQ(specs.size(), 47u);
    EXPECT_EQ(specs, ai::edit_tool_specs());
    std::string names;
    for (const ai::ToolSpec& spec : specs) {
        names.append(names.empty() ? "" : ", ").append(spec.name);
        ai::testing::check_schema_layout(spec.parameters);
        EXPECT_EQ(spec.parameters.contains("additionalProperties"), spec.name == "duplicate_clip") << spec.name;
        EXPECT_EQ(spec.parameters.contains("required"), spec.name != "set_canvas") << spec.name;
        EXPECT_EQ(spec.description.find('\n'), std::string::npos) << spec.name;
        EXPECT_EQ(spec.description.find('"'), std::string::npos) << spec.name;
        EXPECT_FALSE(spec.description.empty());
    }
    EXPECT_EQ(names, kAllTools);
    EXPECT_EQ(specs[44].parameters, ai::schema_of<ai::RemoveMarker>());
    EXPECT_EQ(specs[6].parameters, ai::schema_of<ai::SetClipTransform>());
    EXPECT_EQ(specs[0].description,
              "Add a track to the timeline stack (video, audio, text, or sticker overlay lane). Lanes keep fixed "
              "zones: audio at the bottom, then the main video track, overlays above it, text on top \u2014 the "
              "index only orders a lane within its zone.");
    EXPECT_TRUE(specs[2].description.starts_with(
        "Detach a video clip's embedded sound onto an existing unlocked audio track, preserving its exact placement "
        "and audio/retime settings. The track id is required: call add_track with kind audio first when needed, "
        "then pass the returned id. "));
    EXPECT_TRUE(specs[19].description.ends_with(
        "preset 'ramp_up' (slow to fast), 'ramp_down' (fast to slow), 'montage' (fast/slow/fast), 'hero' (slow-mo "
        "on the action), or 'bullet' (fast/hard-slow/fast). Omit preset to clear the ramp. The clip's length "
        "re-derives from the ramp's average speed; its audio time-stretches along the ramp. Not valid for generated "
        "clips."));
    EXPECT_TRUE(specs[22].description.starts_with(
        "Turn noise reduction on or off for a media clip: runs its audio through a speech-preserving denoiser that "
        "suppresses steady background noise (hum, hiss, air-conditioning, room tone) while keeping voice."));
    EXPECT_TRUE(specs[22].description.ends_with(
        "A video clip keeps its own sound, so target it directly. Not valid for generated clips."));
    for (const std::size_t i : {9, 10, 11, 13, 34}) {
        EXPECT_NE(specs[i].description.find("describe_project"), std::string::npos) << specs[i].name;
    }
    EXPECT_EQ(specs[46].description,
              "Set the project canvas: aspect ratio preset ('auto' follows the footage; '16:9', '9:16', '1:1', '4:5', "
              "'21:9' reshape it) and/or the background color shown where no clip covers the canvas. Omitted fields "
              "keep their current value.");

    const ai::ToolSpec describe = ai::describe_project_spec();
    EXPECT_EQ(describe.name, "describe_project");
    EXPECT_EQ(describe.parameters.dump(), R"({"properties":{},"type":"object"})");
    EXPECT_EQ(describe.description,
              "Get the current state of the project: tracks, clips with ids and times in seconds, the media pool, "
              "and the user's selection and playhead. Call this whenever you are unsure about ids or timing.");
}

TEST(WireCommand, DisplayNamesAreTheVariantNames) {
    EXPECT_EQ(ai::display_name(ai::WireClipParam::Opacity), "Opacity");
    EXPECT_EQ(ai::display_name(ai::WireClipParam::Volume), "Volume");
    EXPECT_EQ(ai::display_name(ai::WireTrackKind::Sticker), "Sticker");
    EXPECT_EQ(ai::display_name(ai::WireMarkerColor::Teal), "Teal");
    EXPECT_EQ(ai::display_name(ai::WireMarkerColor::Green), "Green");
}

}  // namespace
