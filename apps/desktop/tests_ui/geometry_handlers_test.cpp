// The installed timeline geometry handlers, called through the real globals as QML calls them,
// with the projection handed over as a shared handle.
// The model headers come before any Qt header: they use names Qt defines as keywords.
#include "preview_worker/project_view.hpp"

#include "app/geometry_handlers.hpp"

#include <QQmlEngine>
#include <QJSEngine>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace morvane::desktop;
using morvane::models::TrackKind;

geometry::ProjectionHandle two_lanes() {
    auto view = std::make_shared<ProjectView>();
    view->sequence.rate_num = 24;
    view->sequence.rate_den = 1;
    auto lane = [&](std::string id, TrackKind kind, std::uint32_t color, std::vector<TimelineClipRow> clips) {
        TimelineTrackRow track;
        track.id = std::move(id);
        track.kind = kind;
        track.color = color;
        track.clips = std::move(clips);
        view->sequence.tracks.push_back(std::move(track));
    };
    auto clip = [](std::string id, int start, int duration, std::string link) {
        TimelineClipRow row;
        row.id = std::move(id);
        row.start = start;
        row.duration = duration;
        row.link_id = std::move(link);
        row.start_rate_num = row.duration_rate_num = 24;
        row.start_rate_den = row.duration_rate_den = 1;
        row.tail_room = row.head_room = 1000;
        return row;
    };
    lane("7", TrackKind::Video, 0x102030, {clip("11", 0, 48, "g"), clip("12", 48, 24, "")});
    lane("8", TrackKind::Audio, 0xa0b0c0, {clip("13", 0, 48, "g")});
    return view;
}

class GeometryHandlers : public ::testing::Test {
protected:
    void SetUp() override { wire_timeline_geometry(*globals); }
    std::shared_ptr<ui::SharedGlobals> globals = ui::SharedGlobals::create();
    QVariant timeline = projection_variant(two_lanes());
};

TEST_F(GeometryHandlers, TimeAndRulerThroughTheGlobals) {
    EXPECT_EQ(globals->timeline_time->sequence_length(timeline), (ui::SequenceLength{24, 1, 72}));
    EXPECT_EQ(globals->timeline_time->sequence_length(QVariant{}), (ui::SequenceLength{0, 1, 0}));
    EXPECT_EQ(globals->timeline_time->format_timecode(1800, 30000, 1001, true), "00:01:00;02");
    EXPECT_EQ(globals->timeline_time->format_timecode(1800, 0, 0, true), "");
    const QVariantList ticks = globals->timeline_ruler->ticks(0, 400, 10, 30, 1);
    ASSERT_FALSE(ticks.isEmpty());
    EXPECT_EQ(ticks.front().value<ui::RulerTickRecord>(), (ui::RulerTickRecord{"00:00", 0, true}));
    EXPECT_TRUE(globals->timeline_ruler->ticks(0, 400, std::nanf(""), 30, 1).isEmpty());
}

TEST_F(GeometryHandlers, DragMathReadsTheSharedProjection) {
    auto& math = *globals->timeline_drag_math;
    EXPECT_EQ(math.snap_clip(timeline, "7", "12", 3, 10, 5, 500), (ui::SnapRecord{0, 0, true}));
    auto moved = math.move_clip(timeline, "7", "12", 30, 0, 500, 0, false);
    EXPECT_EQ(moved.track_id, "7");
    EXPECT_EQ(moved.start_frame, 78);
    auto trim = math.trim_clip(timeline, "7", "11", -10, 500, 0, false, true, false);
    EXPECT_EQ(trim.duration_frames, 38);
    ASSERT_EQ(trim.ghosts.size(), 1);
    EXPECT_EQ(trim.ghosts.front().value<ui::DragGhostRecord>(),
              (ui::DragGhostRecord{QColor(0xa0, 0xb0, 0xc0), 38, 1, 0}));
    EXPECT_EQ(math.transition_cut(timeline, 47, 0, 5), (ui::CutRecord{"11", 48, 0, true}));
    EXPECT_EQ(math.place_new_clip(timeline, 1, 10, 50, 1, 500, 5, false).start_frame, 48);
    EXPECT_FALSE(math.move_clip(QVariant::fromValue(QString("not a projection")), "7", "12", 1, 0, 0, 5, false).valid);
    EXPECT_EQ(math.drag_ghost_rows(timeline, {"12"}).size(), 1);
    const auto plan = math.plan_group_move(timeline, {"12"}, "7", "12", 6, 0, 500, 0);
    ASSERT_TRUE(plan.valid);
    EXPECT_EQ(plan.moves.front().value<ui::ClipMoveRowRecord>(), (ui::ClipMoveRowRecord{"12", "7", 54}));
    EXPECT_FALSE(math.plan_group_move(timeline, {}, "7", "12", 6, 0, 500, 0).valid);
}

TEST_F(GeometryHandlers, SelectionRules) {
    auto& queries = *globals->selection_queries;
    EXPECT_EQ(queries.select_clip(timeline, "8", "13", true), (ui::SelectionRecord{"13", "8", {"11", "13"}}));
    EXPECT_EQ(queries.toggle_clip(timeline, "7", "11", {"11", "13", "12"}, true),
              (ui::SelectionRecord{"12", "7", {"12"}}));
    EXPECT_EQ(queries.select_range(timeline, 40, 60, 0, 1, false), (ui::SelectionRecord{"11", "7", {"11", "12"}}));
    EXPECT_EQ(queries.revalidate_selection(timeline, {"gone", "13"}, "gone"), (ui::SelectionRecord{"13", "8", {"13"}}));
    EXPECT_TRUE(queries.any_selected_linked(timeline, {"13"}));
    EXPECT_TRUE(queries.is_selected({"a", "b"}, "b"));
    EXPECT_FALSE(queries.is_selected({}, "b"));
}

TEST_F(GeometryHandlers, CanvasGesturesThroughTheGlobals) {
    auto view = std::make_shared<ProjectView>();
    view->sequence.width = 1920;
    view->sequence.height = 1080;
    TimelineTrackRow lane;
    lane.id = "3";
    TimelineClipRow rect;
    rect.id = "9";
    rect.kind = "rect";
    rect.duration = 10;
    rect.natural_width = 400;
    rect.natural_height = 200;
    lane.clips.push_back(rect);
    view->sequence.tracks.push_back(lane);
    wire_preview_canvas(*globals);
    const QVariant canvas = projection_variant(view);
    auto& math = *globals->preview_canvas_math;
    EXPECT_EQ(math.hit_test(canvas, 0, 480, 270, 960, 540, 1, 0, 0), (ui::ClipHitRecord{"9", "3"}));
    EXPECT_TRUE(math.contains_point(canvas, "9", 0, 480, 270, 960, 540, 1, 0, 0));
    const auto rotated = math.drag_rotate(canvas, "9", 0, 580, 270, 480, 358, 960, 540, 1, 0, 0, 3);
    EXPECT_FLOAT_EQ(rotated.rotation, 90);
    EXPECT_FALSE(math.drag_scale(canvas, "9", 0, 480, 270, 500, 270, 960, 540, 1, 0, 0).valid);
    EXPECT_TRUE(math.nudge(canvas, "9", 0, 0, 0).valid);
    const auto outline = math.handles(canvas, "9", 0, 960, 540, 1, 0, 0, true, QVariant::fromValue(rotated));
    ASSERT_TRUE(outline.valid);
    EXPECT_FLOAT_EQ(outline.corners_x[0], 530);  // the box turned a quarter: its top-left is now top-right
    QVariantMap live{{"scale", 2}, {"anchor_x", 0.5}, {"anchor_y", 0.5}, {"opacity", 0.25}, {"valid", true}};
    const auto layer = math.layer_transform(canvas, "9", 0, 960, 540, 1, 0, 0, true, live);
    EXPECT_FLOAT_EQ(layer.scale, 2);
    EXPECT_FLOAT_EQ(layer.opacity, 0.25f);
}

TEST_F(GeometryHandlers, TheHandleCrossesQmlWithoutACopy) {
    QJSEngine engine;
    const QJSValue value = engine.toScriptValue(timeline);
    const QVariant back = value.toVariant();
    EXPECT_EQ(&projection_sequence(back), &projection_sequence(timeline));
}

}  // namespace
