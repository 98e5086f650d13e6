// Moves, trims, generator edits and lane switches through the real dispatcher and engine, on a
// main lane of short solid clips.
#include "morvane/models/persist/project_file.hpp"
#include "preview_test_support.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "worker_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
using desktop::testing::LogCapture;
using desktop::testing::WorkerState;
using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

std::string text(auto id) { return std::to_string(id.value); }

// A main lane holding A 0..20, B 20..40 and C 40..60 (each ticks 10..30 of a 48-tick video, so
// both edges can grow), and an empty upper video lane.
struct TimelineOps : ::testing::Test {
    WorkerState state;
    models::TrackId main;
    models::TrackId upper;
    std::vector<models::ClipId> clips;

    void SetUp() override {
        ASSERT_TRUE(state.engine.start_new_project().has_value());
        main = *state.engine.project().timeline.main_track();
        media = desktop::testing::import_media(state.engine, desktop::testing::colour_video("red"));
        for (std::int64_t start : {0, 20, 40}) {
            clips.push_back(add(main, start));
        }
        auto track = edit_helpers::add_track(state.engine, models::TrackKind::Video, 0);
        ASSERT_TRUE(track.has_value());
        upper = *track;
    }

    models::MediaId media;

    models::ClipId add(models::TrackId track, std::int64_t start) {
        const models::Rational rate{24, 1};
        auto clip = edit_helpers::add_clip(
            state.engine, track, models::ClipSource{models::ClipSource::Media{media, {{10, rate}, {20, rate}}}}, 0,
            start);
        EXPECT_TRUE(clip.has_value()) << clip.error();
        return *clip;
    }

    Spans spans(models::TrackId track) const {
        Spans out;
        for (const models::Clip* clip : state.engine.project().timeline.track(track)->clips_sorted()) {
            out.emplace_back(clip->timeline.start.value, clip->timeline.start.value + clip->timeline.duration.value);
        }
        return out;
    }
    std::string serialised() const { return *models::persist::project_text(state.engine.project()); }
};

TEST_F(TimelineOps, TheFiveRippleTrimsKeepTheClipsPlaceAndMoveWhatFollows) {
    const struct {
        const char* name;
        std::int64_t start, duration;
        Spans after;
    } cases[] = {
        {"tail longer", 20, 30, {{0, 20}, {20, 50}, {50, 70}}},
        {"tail shorter", 20, 10, {{0, 20}, {20, 30}, {30, 50}}},
        {"unchanged", 20, 20, {{0, 20}, {20, 40}, {40, 60}}},
        {"head longer", 15, 25, {{0, 20}, {20, 45}, {45, 65}}},
        {"head shorter", 25, 15, {{0, 20}, {20, 35}, {35, 55}}},
    };
    for (const auto& c : cases) {
        state.dispatch(c::TrimClip{text(clips[1]), c.start, c.duration});
        EXPECT_EQ(spans(main), c.after) << c.name;
        ASSERT_EQ(state.engine.undo(), engine::HistoryStep::Applied) << c.name;
        EXPECT_EQ(spans(main), (Spans{{0, 20}, {20, 40}, {40, 60}})) << c.name << ": one undo step";
    }
    state.magnet = false;
    state.dispatch(c::TrimClip{text(clips[1]), 20, 0});
    EXPECT_EQ(spans(main), (Spans{{0, 20}, {20, 21}, {40, 60}})) << "without the magnet a gap stays; 1 tick at least";
}

TEST_F(TimelineOps, ALinkedTrimThatFailsLeavesTheProjectAsItWasAndPublishes) {
    const std::optional<models::ClipId> partner = add(upper, 2);
    ASSERT_TRUE(state.engine.apply(engine::cmd::LinkClips{{clips[0], *partner}}));
    state.magnet = false;

    state.dispatch(c::TrimClip{text(clips[0]), 0, 10});
    EXPECT_EQ(spans(upper), (Spans{{2, 12}})) << "the partner follows the change";
    state.linkage = false;
    state.dispatch(c::TrimClip{text(clips[0]), 0, 5});
    EXPECT_EQ(spans(upper), (Spans{{2, 12}}));
    state.linkage = true;

    // The partner would start below 0: nothing changes, and the unchanged project is shown.
    const std::string before = serialised();
    const std::size_t published = state.ui->projections.size();
    LogCapture log("morvane_desktop::preview_worker::timeline_ops");
    state.dispatch(c::TrimClip{text(*partner), 0, 20});
    EXPECT_EQ(serialised(), before);
    EXPECT_EQ(state.ui->projections.size(), published + 1);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), "error trim clip failed: clip " + text(clips[0]) +
                                      ": clip would start before the timeline clip_id=" + text(*partner))
        << log.lines().back();
}

TEST_F(TimelineOps, MovingOffTheMainLaneClosesItsGapWithTheMagnet) {
    state.dispatch(c::MoveClip{text(clips[0]), text(upper), 0, 5, false});
    EXPECT_EQ(spans(main), (Spans{{0, 20}, {20, 40}}));
    EXPECT_EQ(spans(upper), (Spans{{5, 25}}));

    state.magnet = false;
    state.dispatch(c::MoveClip{text(clips[1]), text(upper), 0, 30, false});
    EXPECT_EQ(spans(main), (Spans{{20, 40}}));

    // The last clip off a lane takes the lane with it; a negative start is 0.
    state.dispatch(c::MoveClip{text(clips[0]), text(main), 0, -9, false});
    state.dispatch(c::MoveClip{text(clips[1]), text(main), 0, 40, false});
    EXPECT_EQ(state.engine.project().timeline.track(upper), nullptr);
    EXPECT_EQ(spans(main), (Spans{{0, 20}, {20, 40}, {40, 60}}));
}

TEST_F(TimelineOps, MovesToNewLanesAndInsertMoves) {
    const std::size_t lanes = state.engine.project().timeline.order.size();
    state.magnet = false;
    state.dispatch(c::MoveClip{text(clips[2]), "", 0, 40, false});
    const auto& order = state.engine.project().timeline.order;
    ASSERT_EQ(order.size(), lanes + 1);
    EXPECT_EQ(spans(order.back()), (Spans{{40, 60}}));

    // An empty lane id with insert set does nothing.
    const std::string before = serialised();
    state.dispatch(c::MoveClip{text(clips[2]), "", 0, 0, true});
    EXPECT_EQ(serialised(), before);

    // Back in between A and B, the clips after the place shifting later.
    state.dispatch(c::MoveClip{text(clips[2]), text(main), 0, 20, true});
    EXPECT_EQ(spans(main), (Spans{{0, 20}, {20, 40}, {40, 60}}));
    EXPECT_EQ(state.engine.project().timeline.clip(clips[2])->timeline.start.value, 20);
    EXPECT_EQ(state.engine.project().timeline.clip(clips[1])->timeline.start.value, 40);

    // Within one lane: C (now at 20) goes to the front.
    state.dispatch(c::MoveClip{text(clips[2]), text(main), 0, 0, true});
    EXPECT_EQ(state.engine.project().timeline.clip(clips[2])->timeline.start.value, 0);
    EXPECT_EQ(state.engine.project().timeline.clip(clips[0])->timeline.start.value, 20);
    EXPECT_EQ(spans(main), (Spans{{0, 20}, {20, 40}, {40, 60}}));

    // Into the middle of a clip on another lane: the engine refuses, nothing changes.
    add(upper, 0);
    const std::string held = serialised();
    state.dispatch(c::MoveClip{text(clips[0]), text(upper), 0, 10, true});
    EXPECT_EQ(serialised(), held);
}

TEST_F(TimelineOps, GeneratorsAndLaneSwitches) {
    auto sticker = edit_helpers::add_track(state.engine, models::TrackKind::Sticker, 0);
    ASSERT_TRUE(sticker.has_value());
    auto shape = edit_helpers::add_clip(state.engine, *sticker,
                                        models::ClipSource{models::Generator{models::Generator::Shape{}}}, 20, 0);
    ASSERT_TRUE(shape.has_value());
    state.dispatch(c::SetGeneratorField{text(*shape), 0.5f, 300.0f});
    const auto* generated = state.engine.project().timeline.clip(*shape)->content.generated();
    const auto* resized = generated->get_if<models::Generator::Shape>();
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->width, models::ScalarParam::constant(1.0f));
    EXPECT_EQ(resized->height, models::ScalarParam::constant(300.0f));

    LogCapture log("morvane_desktop::preview_worker::timeline_ops");
    const std::string before = serialised();
    state.dispatch(c::SetGeneratorField{text(clips[0]), 10, 10});
    state.dispatch(c::SetGeneratorField{text(*shape), std::numeric_limits<float>::infinity(), 10});
    state.dispatch(c::SetGeneratorField{text(*shape), std::nanf(""), 10});
    EXPECT_EQ(serialised(), before);
    EXPECT_TRUE(log.lines().empty());

    state.dispatch(c::SetTrackFlag{text(upper), 3, true});
    EXPECT_TRUE(state.engine.project().timeline.track(upper)->duck_source);
    state.dispatch(c::SetTrackFlag{"+" + text(upper), 1, true});
    EXPECT_TRUE(state.engine.project().timeline.track(upper)->muted);
    state.dispatch(c::SetTrackFlag{"-1", 1, true});
    EXPECT_EQ(log.lines().back(), "error set-track-flag ignored: unparsable track id track=-1");
}

}  // namespace
