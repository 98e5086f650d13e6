// Effect chains, markers and lanes edited through the real dispatcher and engine.
#include "preview_worker/edit_helpers.hpp"
#include "worker_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
using desktop::testing::LogCapture;
using desktop::testing::WorkerState;

std::string text(auto id) { return std::to_string(id.value); }

struct Edits : ::testing::Test {
    WorkerState state;
    models::TrackId main;
    models::TrackId stickers;
    models::ClipId clip;

    void SetUp() override {
        ASSERT_TRUE(state.engine.start_new_project().has_value());
        main = *state.engine.project().timeline.main_track();
        auto track = edit_helpers::add_track(state.engine, models::TrackKind::Sticker, 0);
        ASSERT_TRUE(track.has_value());
        stickers = *track;
        auto made = edit_helpers::add_clip(
            state.engine, stickers, models::ClipSource{models::Generator{models::Generator::SolidColor{}}}, 24, 0);
        ASSERT_TRUE(made.has_value());
        clip = *made;
    }
    const models::Clip& placed() const { return *state.engine.project().timeline.clip(clip); }
};

TEST_F(Edits, EffectParametersAreFoundByNameInTheirOwnEffect) {
    state.dispatch(c::AddEffect{text(clip), "grain"});
    state.dispatch(c::AddEffect{text(clip), "glitch"});
    ASSERT_EQ(placed().effects.size(), 2u);

    state.dispatch(c::SetEffectParam{text(clip), "seed", 1, 7.0f});
    const models::ScalarParam* seed = placed().effects[1].params.get("seed");
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(*seed, models::ScalarParam::constant(7.0f));
    EXPECT_EQ(placed().effects[0].params.get("seed"), nullptr);

    LogCapture log("morvane_desktop::preview_worker::effects");
    const models::Clip before = placed();
    const std::size_t published = state.ui->projections.size();
    state.dispatch(c::SetEffectParam{text(clip), "radius", 1, 3.0f});
    state.dispatch(c::SetEffectParam{text(clip), "seed", 2, 3.0f});
    state.dispatch(c::RemoveEffect{text(clip), 9});
    state.dispatch(c::AddEffect{"-" + text(clip), "grain"});
    EXPECT_EQ(placed(), before);
    EXPECT_EQ(state.ui->projections.size(), published);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "error set-effect-param ignored: unknown param clip_id=" + text(clip) + " index=1 param=radius");
    EXPECT_EQ(lines[1], "error set-effect-param ignored: unknown param clip_id=" + text(clip) + " index=2 param=seed");
    EXPECT_TRUE(lines[2].starts_with("error remove effect failed: ")) << lines[2];
    EXPECT_EQ(lines[3], "error add-effect ignored: unparsable clip id clip=-" + text(clip));

    state.dispatch(c::RemoveEffect{text(clip), 0});
    ASSERT_EQ(placed().effects.size(), 1u);
    EXPECT_EQ(placed().effects[0].effect_id, "glitch");
}

TEST_F(Edits, MarkersTakeTheirColourAndAClampedTick) {
    const auto& markers = state.engine.project().timeline.markers;
    state.dispatch(c::AddMarker{"a", "mauve", -5});
    state.dispatch(c::AddMarker{"b", "", 10});
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].tick.value, 0);
    EXPECT_EQ(markers[0].color, models::MarkerColor::Teal);
    EXPECT_EQ(markers[1].color, models::MarkerColor::Blue);
    for (int i = 0; i < 7; ++i) {
        state.dispatch(c::AddMarker{"m", "red", 20 + i});
    }
    state.dispatch(c::AddMarker{"tenth", "?", 100});
    ASSERT_EQ(markers.size(), 10u);
    EXPECT_EQ(markers.back().color, models::MarkerColor::Blue) << "9 markers before it";

    const models::MarkerId first = markers[0].id;
    state.dispatch(c::SetMarker{text(first), "renamed", "RED", 50});
    const auto moved = std::ranges::find(markers, first, &models::Marker::id);
    ASSERT_NE(moved, markers.end());
    EXPECT_EQ(moved->name, "renamed");
    EXPECT_EQ(moved->tick.value, 50);
    EXPECT_EQ(moved->color, models::MarkerColor::Teal) << "a capitalised name is no colour: the old one stays";

    state.dispatch(c::RemoveMarker{text(first)});
    EXPECT_EQ(markers.size(), 9u);
}

TEST_F(Edits, LanesAreRenamedMovedAndRemovedButNeverTheMainOne) {
    const std::string name = state.engine.project().timeline.track(stickers)->name;
    state.dispatch(c::SetTrackName{text(stickers), "   "});
    EXPECT_EQ(state.engine.project().timeline.track(stickers)->name, name);
    EXPECT_EQ(state.engine.undo(), engine::HistoryStep::Applied) << "the clip's step, not a rename";
    ASSERT_EQ(state.engine.redo(), engine::HistoryStep::Applied);
    state.dispatch(c::SetTrackName{text(stickers), "  Titles \t"});
    EXPECT_EQ(state.engine.project().timeline.track(stickers)->name, "Titles");

    LogCapture log("morvane_desktop::preview_worker::markers_tracks");
    state.dispatch(c::RemoveTrack{text(main)});
    EXPECT_NE(state.engine.project().timeline.track(main), nullptr);
    state.dispatch(c::MoveTrack{"4242", 0});
    EXPECT_EQ(log.lines().at(0), "info remove-track ignored: main track is permanent track_id=" + text(main));
    EXPECT_TRUE(log.lines().at(1).starts_with("error move track failed: ")) << log.lines().at(1);

    const models::Project before = state.engine.project();
    state.dispatch(c::RemoveTrack{text(stickers)});
    EXPECT_EQ(state.engine.project().timeline.track(stickers), nullptr);
    EXPECT_EQ(state.engine.project().timeline.clip(clip), nullptr);
    ASSERT_EQ(state.engine.undo(), engine::HistoryStep::Applied);
    EXPECT_EQ(state.engine.project(), before);
}

}  // namespace
