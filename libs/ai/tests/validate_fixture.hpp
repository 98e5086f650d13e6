// The project the command checks are tried on, built in code at 24/1 and shared by every check
// test: the main video lane with a clip whose sound went to a linked audio-lane clip, a still,
// text and sticker lanes with text, solid and a keyframed, stroked shape, audio-only media and a
// marker. Built once per test process; each test reads it and never changes it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "morvane/ai/validate.hpp"
#include "morvane/core/json_parse.hpp"
#include "morvane/models/id_counters.hpp"

namespace morvane::ai::testing {

using models::ClipId;
using models::MediaId;
using models::Rational;
using models::TrackId;

inline constexpr Rational k24{24, 1};
inline constexpr TrackId kMain{1};
inline constexpr TrackId kAudioLane{2};
inline constexpr TrackId kTextLane{3};
inline constexpr TrackId kStickerLane{4};
inline constexpr TrackId kOverlayVideo{6};     // a second, locked video lane
inline constexpr MediaId kFootage{3};          // 10 s at 25/1 with picture and sound
inline constexpr MediaId kVoice{4};            // sound only, 20 s at 48/1
inline constexpr MediaId kPhoto{7};            // a still image
inline constexpr ClipId kVideoClip{5};         // footage on the main lane, 2 s to 4 s, linked to kAudioClip
inline constexpr ClipId kAudioClip{12};        // its sound on the audio lane, 2 s to 4 s
inline constexpr ClipId kTextClip{8};          // a styled title, 0 s to 2 s
inline constexpr ClipId kSolidClip{9};         // 2 s to 5 s on the sticker lane
inline constexpr ClipId kShapeClip{10};        // 6 s to 8 s, keyframed width, stroked
inline constexpr ClipId kPhotoClip{11};        // the still on the main lane, 5 s to 7 s
inline constexpr ClipId kVoiceClip{13};        // audio-only media on the audio lane, 5 s to 6 s
inline constexpr models::MarkerId kMarker{1};  // at 1 s, "Intro", blue

inline models::TimeRange seconds_span(std::int64_t start, std::int64_t duration) {
    return {{start * 24, k24}, {duration * 24, k24}};
}

inline models::Clip media_clip(ClipId id, MediaId media, models::TimeRange source, models::TimeRange placed) {
    return models::Clip::make(id, models::ClipSource{models::ClipSource::Media{media, source}}, placed);
}

inline models::Clip generated_clip(ClipId id, models::Generator content, models::TimeRange placed) {
    return models::Clip::make(id, models::ClipSource{std::move(content)}, placed);
}

inline models::Generator styled_title() {
    models::TextStyle style;
    style.font = "Serif";
    style.size = 48.0f;
    style.fill = models::Rgba{255, 0, 0, 255};
    style.align_h = models::TextAlignH::Left;
    return models::Generator{models::Generator::Text{"Title", style}};
}

inline models::Generator stroked_shape() {
    models::Generator::Shape shape;
    shape.shape = models::ShapeKind{models::ShapeKind::Star{}};
    shape.width = models::ScalarParam::keyframed({{0, 300.0f, {}}, {24, 500.0f, {}}});
    shape.height = models::ScalarParam::constant(150.0f);
    shape.corner_radius = models::ScalarParam::keyframed({{0, 4.0f, {}}, {12, 8.0f, {}}});
    shape.stroke = models::ShapeStroke{models::ColorParam::constant(models::Rgba{0, 0, 255, 255}),
                                       models::ScalarParam::constant(6.0f)};
    return models::Generator{std::move(shape)};
}

inline models::Project build_fixture() {
    // As a loaded project does, keep the counters above the ids placed here, so that what an
    // applied command creates never takes one of them.
    for (const auto kind : {models::IdCounterKind::Clip, models::IdCounterKind::Track, models::IdCounterKind::Media,
                            models::IdCounterKind::Marker, models::IdCounterKind::LinkGroup}) {
        models::raise_id_counter(kind, 999);
    }
    models::Project project = models::Project::make("checks", 24, 1).value();
    auto lane = [](TrackId id, models::TrackKind kind, std::string name) {
        return models::Track::make(id, kind, std::move(name));
    };
    project.timeline.push_track(lane(kMain, models::TrackKind::Video, "Main"));
    project.timeline.push_track(lane(kAudioLane, models::TrackKind::Audio, "Sound"));
    project.timeline.push_track(lane(kTextLane, models::TrackKind::Text, "Titles"));
    project.timeline.push_track(lane(kStickerLane, models::TrackKind::Sticker, "Overlays"));
    models::Track locked = lane(kOverlayVideo, models::TrackKind::Video, "B-roll");
    locked.locked = true;
    project.timeline.push_track(std::move(locked));

    project.add_media({kFootage, "/media/footage.mp4", 1920, 1080, {25, 1}, {250, {25, 1}}, true, false});
    project.add_media({kVoice, "/media/voice.wav", 0, 0, {48, 1}, {960, {48, 1}}, true, false});
    project.add_media({kPhoto, "/media/photo.png", 800, 600, {25, 1}, {125, {25, 1}}, false, true});

    const models::TimeRange footage_source{{0, {25, 1}}, {50, {25, 1}}};
    models::Clip video = media_clip(kVideoClip, kFootage, footage_source, seconds_span(2, 2));
    video.link = 1;
    models::Clip sound = media_clip(kAudioClip, kFootage, footage_source, seconds_span(2, 2));
    sound.link = 1;
    auto& timeline = project.timeline;
    timeline.insert_clip(kMain, std::move(video)).value();
    timeline.insert_clip(kAudioLane, std::move(sound)).value();
    timeline.insert_clip(kMain, media_clip(kPhotoClip, kPhoto, {{0, {25, 1}}, {50, {25, 1}}}, seconds_span(5, 2)))
        .value();
    timeline.insert_clip(kAudioLane, media_clip(kVoiceClip, kVoice, {{0, {48, 1}}, {48, {48, 1}}}, seconds_span(5, 1)))
        .value();
    timeline.insert_clip(kTextLane, generated_clip(kTextClip, styled_title(), seconds_span(0, 2))).value();
    timeline
        .insert_clip(kStickerLane,
                     generated_clip(kSolidClip, models::Generator{models::Generator::SolidColor{{0, 128, 0, 255}}},
                                    seconds_span(2, 3)))
        .value();
    timeline.insert_clip(kStickerLane, generated_clip(kShapeClip, stroked_shape(), seconds_span(6, 2))).value();
    timeline.add_marker({kMarker, {24, k24}, "Intro", models::MarkerColor::Blue}).value();
    timeline.canvas = models::CanvasSettings{models::CanvasAspect::Tall9x16, {10, 20, 30}};
    return project;
}

inline const models::Project& fixture() {
    static const models::Project project = build_fixture();
    return project;
}

// An empty timeline at 24/1 holding one video lane with clips of the given ids, one second each.
inline models::Project project_with_clips(const std::vector<std::uint64_t>& ids) {
    models::Project project = models::Project::make("listing", 24, 1).value();
    project.timeline.push_track(models::Track::make(kMain, models::TrackKind::Video, "Main"));
    project.add_media({kFootage, "/media/footage.mp4", 1920, 1080, {24, 1}, {24000, k24}, true, false});
    std::int64_t at = 0;
    for (const std::uint64_t id : ids) {
        project.timeline
            .insert_clip(kMain, media_clip(ClipId{id}, kFootage, {{0, k24}, {24, k24}}, {{at, k24}, {24, k24}}))
            .value();
        at += 24;
    }
    return project;
}

inline WireCommand call(std::string_view tool, std::string_view arguments) {
    auto value = core::json::parse(arguments);
    EXPECT_TRUE(value.has_value()) << arguments;
    auto command = WireCommand::from_tool_call(tool, value ? *std::move(value) : Value());
    EXPECT_TRUE(command.has_value()) << tool << " " << arguments << ": " << command.error();
    return command ? *std::move(command) : WireCommand{};
}

inline std::array<std::uint64_t, 7> counters() {
    std::array<std::uint64_t, 7> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = models::id_counter(static_cast<models::IdCounterKind>(i)).peek();
    }
    return values;
}

// The check of one call, with the promise every check keeps: the project and the id counters are
// as they were, accepted or refused.
inline std::expected<engine::EditCommand, std::string> check(const WireCommand& command,
                                                             const models::Project& project = fixture()) {
    const models::Project before = project;
    const auto ids = counters();
    auto result = validate_command(command, project);
    EXPECT_EQ(project, before) << command.tool_name();
    EXPECT_EQ(counters(), ids) << command.tool_name();
    return result;
}

// The refusal text, or "lowered to <engine command name>".
inline std::string outcome(std::string_view tool, std::string_view arguments,
                           const models::Project& project = fixture()) {
    const auto result = check(call(tool, arguments), project);
    return result ? "lowered to " + std::string(result->name()) : result.error();
}

template <class Command>
Command lowered(std::string_view tool, std::string_view arguments, const models::Project& project = fixture()) {
    auto result = check(call(tool, arguments), project);
    EXPECT_TRUE(result.has_value()) << tool << " " << arguments << ": " << (result ? "" : result.error());
    if (!result) return Command{};
    const Command* command = std::get_if<Command>(&result->value);
    EXPECT_NE(command, nullptr) << tool << " lowered to " << result->name();
    return command != nullptr ? *command : Command{};
}

struct RefusalCase {
    std::string tool;
    std::string arguments;
    std::string outcome;
};

inline void expect_outcomes(const std::vector<RefusalCase>& cases, const models::Project& project = fixture()) {
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(outcome(c.tool, c.arguments, project), c.outcome) << c.tool << " " << c.arguments;
    }
}

}  // namespace morvane::ai::testing
