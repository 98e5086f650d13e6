// The command check's frame (unknown ids and their listings) and the track, marker, canvas and
// generated-content tools on the shared project: each call lowered to its engine command or
// refused with its exact text, the project and the id counters untouched either way.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "validate_fixture.hpp"

namespace morvane::ai {
namespace {

using namespace testing;
namespace cmd = engine::cmd;

std::vector<std::uint64_t> ids_from(std::uint64_t first, std::size_t count) {
    std::vector<std::uint64_t> ids;
    for (std::size_t i = 0; i < count; ++i) ids.push_back(first + i);
    return ids;
}

TEST(ValidateFrame, UnknownIdsListWhatExists) {
    expect_outcomes({
        {"remove_track", R"({"track": 5})", "track 5 does not exist; tracks on the timeline: 1, 2, 3, 4, 6"},
        {"set_track_muted", R"({"track": 0, "muted": true})",
         "track 0 does not exist; tracks on the timeline: 1, 2, 3, 4, 6"},
        {"remove_marker", R"({"marker": 2})", "marker 2 does not exist; markers on the timeline: 1"},
        {"set_marker", R"({"marker": 7, "at": -3})", "marker 7 does not exist; markers on the timeline: 1"},
        {"set_generator", R"({"clip": 40, "generator": {"type": "text", "content": "x"}})",
         "clip 40 does not exist; clips on the timeline: 5, 8, 9, 10, 11, 12, 13"},
        {"add_generated", R"({"track": 9, "generator": {"type": "text", "content": "x"}, "start": -1, "duration": 0})",
         "track 9 does not exist; tracks on the timeline: 1, 2, 3, 4, 6"},
    });
}

TEST(ValidateFrame, ListingsShowThirtyTwoIdsAscendingThenHowManyMore) {
    const auto refused = [](const models::Project& project) {
        return outcome("set_generator", R"({"clip": 9, "generator": {"type": "solid", "rgba": [0, 0, 0, 255]}})",
                       project);
    };
    EXPECT_EQ(refused(project_with_clips({7, 2, 40})), "clip 9 does not exist; clips on the timeline: 2, 7, 40");
    EXPECT_EQ(refused(project_with_clips({})), "clip 9 does not exist; clips on the timeline: none");

    std::string first_32;
    for (std::uint64_t id = 100; id < 132; ++id) first_32 += (id == 100 ? "" : ", ") + std::to_string(id);
    // Placed in descending order, so the listing's order is its own.
    std::vector<std::uint64_t> forty = ids_from(100, 40);
    std::reverse(forty.begin(), forty.end());
    EXPECT_EQ(refused(project_with_clips(forty)),
              "clip 9 does not exist; clips on the timeline: " + first_32 + " (and 8 more)");
    EXPECT_EQ(refused(project_with_clips(ids_from(100, 32))),
              "clip 9 does not exist; clips on the timeline: " + first_32);
    EXPECT_EQ(refused(project_with_clips(ids_from(100, 33))),
              "clip 9 does not exist; clips on the timeline: " + first_32 + " (and 1 more)");

    models::Project no_markers = project_with_clips({});
    EXPECT_EQ(outcome("remove_marker", R"({"marker": 3})", no_markers),
              "marker 3 does not exist; markers on the timeline: none");
    no_markers.media_pool.clear();
    no_markers.timeline.order.clear();
    no_markers.timeline.tracks.clear();
    EXPECT_EQ(outcome("set_track_locked", R"({"track": 1, "locked": true})", no_markers),
              "track 1 does not exist; tracks on the timeline: none");
}

TEST(ValidateFrame, TheSameCallPassesOnOneProjectAndIsRefusedOnAnother) {
    const WireCommand command = call("set_generator", R"({"clip": 8, "generator": {"type": "text", "content": "x"}})");
    EXPECT_TRUE(check(command).has_value());
    models::Project edited = fixture();
    edited.remove_clip(kTextClip);
    EXPECT_EQ(check(command, edited).error(), "clip 8 does not exist; clips on the timeline: 5, 9, 10, 11, 12, 13");
}

TEST(TrackTools, LowerAsAskedAndKeepTheMainLane) {
    const auto added = lowered<cmd::AddTrack>("add_track", R"({"kind": "sticker", "name": ""})");
    EXPECT_EQ(added.kind, models::TrackKind::Sticker);
    EXPECT_EQ(added.name, "");
    EXPECT_FALSE(added.position.has_value());
    const auto placed = lowered<cmd::AddTrack>("add_track", R"({"kind": "audio", "name": "VO", "index": 40})");
    EXPECT_EQ(placed.kind, models::TrackKind::Audio);
    EXPECT_EQ(placed.position, 40u);

    EXPECT_EQ(lowered<cmd::RemoveTrack>("remove_track", R"({"track": 4})").track, kStickerLane);
    EXPECT_EQ(outcome("remove_track", R"({"track": 1})"),
              "track 1 is the main track and cannot be removed; it is the permanent video lane every edit builds on");
    // An empty main lane is kept all the same.
    EXPECT_EQ(outcome("remove_track", R"({"track": 1})", project_with_clips({})),
              "track 1 is the main track and cannot be removed; it is the permanent video lane every edit builds on");

    const auto muted = lowered<cmd::SetTrackMuted>("set_track_muted", R"({"track": 1, "muted": true})");
    EXPECT_EQ(muted.track, kMain);
    EXPECT_TRUE(muted.value);
    const auto disabled = lowered<cmd::SetTrackEnabled>("set_track_enabled", R"({"track": 2, "enabled": false})");
    EXPECT_EQ(disabled.track, kAudioLane);
    EXPECT_FALSE(disabled.value);
    const auto unlocked = lowered<cmd::SetTrackLocked>("set_track_locked", R"({"track": 6, "locked": false})");
    EXPECT_EQ(unlocked.track, kOverlayVideo);
    EXPECT_FALSE(unlocked.value);
}

TEST(MarkerTools, TimesAreCheckedThenConverted) {
    const auto at_zero = lowered<cmd::AddMarker>("add_marker", R"({"at": 0})");
    EXPECT_EQ(at_zero.time, (models::RationalTime{0, k24}));
    EXPECT_EQ(at_zero.name, "");
    EXPECT_FALSE(at_zero.color.has_value());
    const auto named = lowered<cmd::AddMarker>("add_marker", R"({"at": 2.5, "name": "Drop", "color": "pink"})");
    EXPECT_EQ(named.time, (models::RationalTime{60, k24}));
    EXPECT_EQ(named.name, "Drop");
    EXPECT_EQ(named.color, models::MarkerColor::Pink);

    const std::string huge = "1" + std::string(300, '0');
    expect_outcomes({
        {"add_marker", R"({"at": -0.5})", "at must not be negative (got -0.5s)"},
        {"add_marker", R"({"at": 1e300})", "at of " + huge + "s is out of range"},
        {"set_marker", R"({"marker": 1, "at": -0.5})", "at must not be negative (got -0.5s)"},
        {"set_marker", R"({"marker": 1, "at": 1e300})", "at of " + huge + "s is out of range"},
    });

    const auto kept = lowered<cmd::SetMarker>("set_marker", R"({"marker": 1})");
    EXPECT_EQ(kept.marker, kMarker);
    EXPECT_EQ(kept.time, (models::RationalTime{24, k24}));
    EXPECT_EQ(kept.name, "Intro");
    EXPECT_EQ(kept.color, models::MarkerColor::Blue);
    const auto cleared = lowered<cmd::SetMarker>("set_marker", R"({"marker": 1, "name": "", "at": 3, "color": "red"})");
    EXPECT_EQ(cleared.name, "");
    EXPECT_EQ(cleared.time, (models::RationalTime{72, k24}));
    EXPECT_EQ(cleared.color, models::MarkerColor::Red);
    EXPECT_EQ(lowered<cmd::RemoveMarker>("remove_marker", R"({"marker": 1})").marker, kMarker);
}

// The wire form cannot carry NaN or an infinity; a call built in memory can, and is refused.
TEST(MarkerTools, NonFiniteTimesAreRefusedByName) {
    for (const double at : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()}) {
        const bool negative = at < 0;
        const std::string expected = negative ? "at must not be negative (got -infs)" : "at must be a finite number";
        EXPECT_EQ(check(WireCommand{AddMarker{at, {}, {}}}).error(), expected);
        EXPECT_EQ(check(WireCommand{SetMarker{1, at, {}, {}}}).error(), expected);
        EXPECT_EQ(check(WireCommand{AddGenerated{4, {WireGenerator::Solid{}}, at, 1}}).error(),
                  negative ? "start must not be negative (got -infs)" : "start must be a finite number");
        EXPECT_EQ(check(WireCommand{AddGenerated{4, {WireGenerator::Solid{}}, 1, at}}).error(),
                  negative ? "duration must be positive (got -infs)" : "duration must be a finite number");
    }
}

TEST(CanvasTool, OmittedFieldsKeepTheCurrentCanvas) {
    const auto background = lowered<cmd::SetCanvas>("set_canvas", R"({"background": [0, 0, 0]})");
    EXPECT_EQ(background.aspect, models::CanvasAspect::Tall9x16);
    EXPECT_EQ(background.background, (std::array<std::uint8_t, 3>{0, 0, 0}));
    const auto aspect = lowered<cmd::SetCanvas>("set_canvas", R"({"aspect": "21:9"})");
    EXPECT_EQ(aspect.aspect, models::CanvasAspect::Cinema21x9);
    EXPECT_EQ(aspect.background, (std::array<std::uint8_t, 3>{10, 20, 30}));
    const auto neither = lowered<cmd::SetCanvas>("set_canvas", "{}");
    EXPECT_EQ(neither.aspect, models::CanvasAspect::Tall9x16);
    EXPECT_EQ(neither.background, (std::array<std::uint8_t, 3>{10, 20, 30}));
}

TEST(GeneratedContent, LanesAcceptTheirOwnContentBeforeTimesAreLookedAt) {
    const auto title = lowered<cmd::AddGenerated>(
        "add_generated",
        R"({"track": 3, "generator": {"type": "text", "content": "Hi"}, "start": 1, "duration": 0.01})");
    EXPECT_EQ(title.track, kTextLane);
    EXPECT_EQ(title.range, (models::TimeRange{{24, k24}, {1, k24}}));
    ASSERT_NE(title.generator.get_if<models::Generator::Text>(), nullptr);
    EXPECT_EQ(title.generator.get_if<models::Generator::Text>()->style, models::TextStyle{});
    EXPECT_EQ(outcome("add_generated",
                      R"({"track": 4, "generator": {"type": "shape", "shape": "ellipse", "rgba": [1, 2, 3, 4]},
                          "start": 0, "duration": 2})"),
              "lowered to add_generated");

    expect_outcomes({
        {"add_generated", R"({"track": 4, "generator": {"type": "text", "content": "Hi"}, "start": 0, "duration": -1})",
         "track 4 is a sticker lane; this generator needs a text track"},
        {"add_generated", R"({"track": 2, "generator": {"type": "shape", "shape": "rectangle", "rgba": [0, 0, 0, 255]},
                              "start": 0, "duration": 1})",
         "track 2 is a audio lane; this generator needs a sticker (overlay) track"},
        {"add_generated",
         R"({"track": 1, "generator": {"type": "solid", "rgba": [0, 0, 0, 255]}, "start": 0, "duration": 1})",
         "track 1 is a video lane; this generator needs a sticker (overlay) track"},
        {"add_generated",
         R"({"track": 3, "generator": {"type": "solid", "rgba": [0, 0, 0, 255]}, "start": 0, "duration": 1})",
         "track 3 is a text lane; this generator needs a sticker (overlay) track"},
        {"add_generated",
         R"({"track": 4, "generator": {"type": "solid", "rgba": [0, 0, 0, 255]}, "start": -1, "duration": 0})",
         "start must not be negative (got -1s)"},
        {"add_generated",
         R"({"track": 4, "generator": {"type": "solid", "rgba": [0, 0, 0, 255]}, "start": 1, "duration": 0})",
         "duration must be positive (got 0s)"},
        {"add_generated",
         R"({"track": 4, "generator": {"type": "solid", "rgba": [0, 0, 0, 255]}, "start": 1e300, "duration": 1})",
         "start of 1" + std::string(300, '0') + "s is out of range"},
        {"add_generated",
         R"({"track": 4, "generator": {"type": "solid", "rgba": [0, 0, 0, 255]}, "start": 0, "duration": 1e300})",
         "duration of 1" + std::string(300, '0') + "s is out of range"},
    });
}

TEST(GeneratedContent, ReplacingKeepsWhatTheCallLeavesOut) {
    // A keyframed shape keeps its first-tick size as constants, its corner and its stroke.
    const auto reshaped = lowered<cmd::SetGenerator>(
        "set_generator",
        R"({"clip": 10, "generator": {"type": "shape", "shape": "rectangle", "rgba": [9, 9, 9, 255]}})");
    EXPECT_EQ(reshaped.clip, kShapeClip);
    const auto* shape = reshaped.generator.get_if<models::Generator::Shape>();
    ASSERT_NE(shape, nullptr);
    const auto* was = fixture().clip(kShapeClip)->content.generated()->get_if<models::Generator::Shape>();
    EXPECT_EQ(shape->shape, models::ShapeKind{models::ShapeKind::Rectangle{}});
    EXPECT_EQ(shape->rgba, models::ColorParam::constant({9, 9, 9, 255}));
    EXPECT_EQ(shape->width, models::ScalarParam::constant(300.0f));
    EXPECT_EQ(shape->height, models::ScalarParam::constant(150.0f));
    EXPECT_EQ(shape->corner_radius, was->corner_radius);
    EXPECT_EQ(shape->stroke, was->stroke);
    const auto resized = lowered<cmd::SetGenerator>(
        "set_generator",
        R"({"clip": 10, "generator": {"type": "shape", "shape": "ellipse", "rgba": [9, 9, 9, 255], "width": 64}})");
    EXPECT_EQ(resized.generator.get_if<models::Generator::Shape>()->width, models::ScalarParam::constant(64.0f));
    EXPECT_EQ(resized.generator.get_if<models::Generator::Shape>()->height, models::ScalarParam::constant(150.0f));

    // A title keeps its style; a shape turned into text gets the default style.
    const auto retitled =
        lowered<cmd::SetGenerator>("set_generator", R"({"clip": 8, "generator": {"type": "text", "content": "New"}})");
    EXPECT_EQ(
        retitled.generator,
        (models::Generator{models::Generator::Text{"New", styled_title().get_if<models::Generator::Text>()->style}}));
    const auto shape_to_text =
        lowered<cmd::SetGenerator>("set_generator", R"({"clip": 10, "generator": {"type": "text", "content": "T"}})");
    EXPECT_EQ(shape_to_text.generator, (models::Generator{models::Generator::Text{"T", models::TextStyle{}}}));
    // Whether the lane takes the new content is the engine's to decide.
    EXPECT_EQ(outcome("set_generator", R"({"clip": 8, "generator": {"type": "solid", "rgba": [0, 0, 0, 0]}})"),
              "lowered to set_generator");

    for (const char* media : {"5", "11", "12"}) {
        EXPECT_EQ(outcome("set_generator",
                          std::string(R"({"clip": )") + media + R"(, "generator": {"type": "text", "content": "x"}})"),
                  std::string("clip ") + media +
                      " is a media clip; set_generator only works on generated clips (text, solid, shape)");
    }
}

}  // namespace
}  // namespace morvane::ai
