#include "geometry/canvas.hpp"
#include "geometry_rows.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace morvane::desktop {
namespace {

using models::TrackKind;
using namespace canvas;
using testing::lane_row;

TimelineClipRow visual(std::string id, std::string kind, std::string media, int natural_w, int natural_h) {
    TimelineClipRow row;
    row.id = std::move(id);
    row.kind = std::move(kind);
    row.media_id = std::move(media);
    row.start = 0;
    row.duration = 100;
    row.natural_width = natural_w;
    row.natural_height = natural_h;
    return row;
}

SequenceView canvas_with(float width, float height, std::vector<TimelineTrackRow> tracks) {
    SequenceView view;
    view.width = width;
    view.height = height;
    view.tracks = std::move(tracks);
    return view;
}

// 1920 x 1080 canvas shown in a 960 x 540 viewport: half size, no offset.
const Viewport half{960, 540, 1, 0, 0};

TEST(ClipPlacement, FitsMediaCropsGeneratedClipsAndAlignsText) {
    const CanvasSize portrait{1080, 1920};
    auto media = clip_placement(visual("1", "", "9", 1920, 1080), portrait);
    EXPECT_DOUBLE_EQ(media.width, 1080);
    EXPECT_DOUBLE_EQ(media.height, 607.5);
    EXPECT_DOUBLE_EQ(media.center_y, 960);

    auto solid = clip_placement(visual("2", "solid", "", 0, 0), portrait);
    EXPECT_DOUBLE_EQ(solid.width, 1080);
    EXPECT_DOUBLE_EQ(solid.height, 1920);

    auto sticker = visual("3", "sticker", "", 200, 100);
    EXPECT_DOUBLE_EQ(clip_placement(sticker, portrait).width, 200);
    sticker.crop_w = 0.5f;
    EXPECT_DOUBLE_EQ(clip_placement(sticker, portrait).width, 1080);

    auto text = visual("4", "text", "", 400, 100);
    EXPECT_DOUBLE_EQ(clip_placement(text, {1920, 1080}, {0, 1}).center_x, 200);
    EXPECT_DOUBLE_EQ(clip_placement(text, {1920, 1080}, {2, 1}).center_x, 1720);
    EXPECT_DOUBLE_EQ(clip_placement(text, {1920, 1080}, {1, 0}).center_y, 50);

    auto turned = visual("5", "rect", "", 400, 100);
    turned.transform.rotation = 90;
    turned.transform.anchor_x = turned.transform.anchor_y = 0;
    auto p = clip_placement(turned, {1920, 1080});
    EXPECT_NEAR(p.center_x, 960 - 50, 1e-3);  // the anchor point plus (-height / 2, width / 2)
    EXPECT_NEAR(p.center_y, 540 + 200, 1e-3);
}

TEST(TransformAt, ClampsIntoTheClipAndHoldsSingleKeyframes) {
    auto row = visual("1", "solid", "", 0, 0);
    row.start = 10;
    row.duration = 10;
    row.opacity_keys = {{.frame = 10, .value_x = 0}, {.frame = 19, .value_x = 0.9f}};
    row.scale_keys = {{.frame = 15, .value_x = 3}};
    EXPECT_FLOAT_EQ(transform_at(row, 0).opacity, 0);
    EXPECT_FLOAT_EQ(transform_at(row, 14).opacity, 0.4f);
    EXPECT_FLOAT_EQ(transform_at(row, 500).opacity, 0.9f);
    EXPECT_FLOAT_EQ(transform_at(row, 0).scale, 3);
    EXPECT_FLOAT_EQ(transform_at(row, 500).scale, 3);
    row.duration = 0;
    row.position_keys = {{.frame = 10, .value_x = 0.1f, .value_y = 0.2f}, {.frame = 11, .value_x = 1, .value_y = 1}};
    EXPECT_FLOAT_EQ(transform_at(row, 11).position_x, 0.1f);
}

TEST(CanvasMapping, ZoomFallbacksAndDegenerateViewports) {
    const CanvasSize canvas{1920, 1080};
    EXPECT_DOUBLE_EQ(canvas_mapping(canvas, {960, 540, std::nan(""), 0, 0})->s, 0.5);
    EXPECT_DOUBLE_EQ(canvas_mapping(canvas, {960, 540, 0.001, 0, 0})->s, 0.005);
    EXPECT_DOUBLE_EQ(canvas_mapping(canvas, {0, 0, 1, 0, 0})->s, 1);  // fit 1
    auto m = canvas_mapping(canvas, {1000, 540, 1, 10, -4});
    EXPECT_DOUBLE_EQ(m->origin_x, 30);
    EXPECT_DOUBLE_EQ(m->origin_y, -4);
    // A projection without a canvas size counts 1 x 1.
    EXPECT_DOUBLE_EQ(canvas_size(SequenceView{}).width, 1);
}

TEST(CanvasHitTest, LaneOrderCanvasBoundsAndLocks) {
    auto big = visual("big", "rect", "", 400, 400);
    big.transform.position_x = -0.5f;  // centred on the left edge, half outside
    auto view = canvas_with(1920, 1080,
                            {lane_row("A", TrackKind::Video, {visual("a", "solid", "", 0, 0)}),
                             lane_row("B", TrackKind::Video, {visual("b", "solid", "", 0, 0), big}),
                             lane_row("S", TrackKind::Audio, {visual("s", "", "7", 0, 0)})});
    EXPECT_EQ(hit_test(view, 5, {480, 270}, half), (ClipHit{"a", "A"}));
    view.tracks[0].locked = true;
    EXPECT_EQ(hit_test(view, 5, {480, 270}, half), (ClipHit{"b", "B"}));
    EXPECT_TRUE(handles(view, "a", 5, half, std::nullopt).valid);  // a locked lane is still outlined
    EXPECT_FALSE(contains_point(view, "a", 5, {480, 270}, half));
    // Outside the canvas nothing is hit, though the box reaches there.
    EXPECT_EQ(hit_test(view, 5, {-20, 270}, half), (ClipHit{}));
    EXPECT_TRUE(contains_point(view, "big", 5, {-20, 270}, half));
    EXPECT_FALSE(contains_point(view, "big", 500, {-20, 270}, half));  // outside its span
    EXPECT_FALSE(contains_point(view, "s", 5, {480, 270}, half));      // audio
    EXPECT_EQ(hit_test(view, 5, {480, 270}, {0, 0, std::nan(""), 0, 0}).clip_id, "b");
}

SequenceView one_rect() {
    auto rect = visual("r", "rect", "", 400, 200);
    return canvas_with(1920, 1080, {lane_row("V", TrackKind::Video, {rect})});
}

TEST(CanvasGestures, MoveSnapsToTheCentreLinesWithinTheThreshold) {
    const auto view = one_rect();
    // The anchor sits on the centre (480, 270 in the viewport); moving it 5 viewport pixels off stays snapped.
    auto snapped = drag_move(view, "r", 0, {480, 270}, {485, 300}, half, 6);
    EXPECT_TRUE(snapped.vertical_guide);
    EXPECT_FALSE(snapped.horizontal_guide);
    EXPECT_FLOAT_EQ(snapped.position_x, 0);
    EXPECT_FLOAT_EQ(snapped.position_y, 60.0f / 1080);
    EXPECT_FLOAT_EQ(snapped.guide_x, 480);
    EXPECT_TRUE(snapped.changed);
    auto free = drag_move(view, "r", 0, {480, 270}, {487, 270}, half, 6);
    EXPECT_FALSE(free.vertical_guide);
    EXPECT_FLOAT_EQ(free.position_x, 14.0f / 1920);
    // At zoom 2 the same 6 viewport pixels are 6 canvas pixels: 5 snaps, 7 does not.
    const Viewport zoomed{960, 540, 2, 0, 0};
    EXPECT_TRUE(drag_move(view, "r", 0, {0, 0}, {5, 0}, zoomed, 6).vertical_guide);
    EXPECT_FALSE(drag_move(view, "r", 0, {0, 0}, {7, 0}, zoomed, 6).vertical_guide);
}

TEST(CanvasGestures, RotationSweepsSnapToRightAngles) {
    auto view = one_rect();
    const Point pivot{480, 270};
    auto sweep = [&](double degrees) {
        const double r = degrees * 0.017453292;
        return drag_rotate(view, "r", 0, {pivot.x + 100, pivot.y},
                           {pivot.x + 100 * std::cos(r), pivot.y + 100 * std::sin(r)}, half, 3)
            .rotation;
    };
    EXPECT_FLOAT_EQ(sweep(88), 90);
    EXPECT_NEAR(sweep(86), 86, 1e-3);
    EXPECT_NEAR(sweep(200), -160, 1e-3);
    EXPECT_FLOAT_EQ(sweep(181), 180);
    view.tracks[0].clips[0].transform.rotation = 1;
    auto begun = drag_rotate(view, "r", 0, {580, 270}, {580, 270}, half, 3);
    EXPECT_FLOAT_EQ(begun.rotation, 0);
    EXPECT_TRUE(begun.changed);
    EXPECT_DOUBLE_EQ(wrap_degrees(-180), 180);
    EXPECT_DOUBLE_EQ(wrap_degrees(540), 180);
}

TEST(CanvasGestures, ScaleAnchorAndNudge) {
    const auto view = one_rect();
    EXPECT_FLOAT_EQ(drag_scale(view, "r", 0, {580, 270}, {680, 270}, half).scale, 2);
    EXPECT_FLOAT_EQ(drag_scale(view, "r", 0, {580, 270}, {480, 270}, half).scale, 0.05f);
    EXPECT_FALSE(drag_scale(view, "r", 0, {480, 270}, {580, 270}, half).valid);

    auto turned = one_rect();
    turned.tracks[0].clips[0].transform.rotation = 30;
    auto edit = drag_anchor(turned, "r", 0, {500, 280}, half);
    ASSERT_TRUE(edit.valid);
    auto moved = turned.tracks[0].clips[0];
    const auto before = clip_placement(moved, {1920, 1080});
    moved.transform.anchor_x = edit.anchor_x;
    moved.transform.anchor_y = edit.anchor_y;
    moved.transform.position_x = edit.position_x;
    moved.transform.position_y = edit.position_y;
    const auto after = clip_placement(moved, {1920, 1080});
    EXPECT_NEAR(after.center_x, before.center_x, 1e-3);  // the box stays where it was
    EXPECT_NEAR(after.center_y, before.center_y, 1e-3);
    EXPECT_TRUE(edit.changed);

    auto still = nudge(view, "r", 0, 0, 0);
    EXPECT_TRUE(still.valid);
    EXPECT_FALSE(still.changed);
    EXPECT_FLOAT_EQ(nudge(view, "r", 0, 192, 0).position_x, 0.1f);
    EXPECT_FALSE(nudge(view, "", 0, 1, 1).valid);
    EXPECT_FALSE(nudge(view, "zz", 0, 1, 1).valid);
}

TEST(CanvasGestures, HandlesAndLiveLayer) {
    const auto view = one_rect();
    auto h = handles(view, "r", 0, half, std::nullopt);
    ASSERT_TRUE(h.valid);
    EXPECT_FLOAT_EQ(h.corners_x[0], 380);
    EXPECT_FLOAT_EQ(h.corners_y[0], 220);
    EXPECT_FLOAT_EQ(h.corners_x[2], 580);
    EXPECT_FLOAT_EQ(h.rotate_handle_x, 480);
    EXPECT_FLOAT_EQ(h.rotate_handle_y, 320 + 26);
    TransformEdit live{.anchor_x = 0.5f,
                       .anchor_y = 0.5f,
                       .opacity = 0.5f,
                       .position_x = 0.25f,
                       .rotation = 45,
                       .scale = 2,
                       .valid = true};
    auto layer = layer_transform(view, "r", 0, half, live);
    ASSERT_TRUE(layer.valid);
    EXPECT_FLOAT_EQ(layer.width, 960);
    EXPECT_FLOAT_EQ(layer.x, 240);  // a quarter of the canvas to the right, in viewport pixels
    EXPECT_FLOAT_EQ(layer.origin_x, 480);
    EXPECT_FLOAT_EQ(layer.rotation, 45);
    EXPECT_FLOAT_EQ(layer.scale, 2);
    EXPECT_FLOAT_EQ(layer.opacity, 0.5f);
    EXPECT_FALSE(layer_transform(view, "r", 500, half, live).valid);
}

}  // namespace
}  // namespace morvane::desktop
