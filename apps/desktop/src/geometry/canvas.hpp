// Geometry of clips on the preview canvas: a clip row's animated transform at a frame, its
// placement box, the canvas-to-viewport mapping, hit tests, and the transforms that on-canvas
// gestures propose. Pure functions of the projection; absent or "invalid" results, never errors.
// Canvas pixels have their origin top-left with y down; rotation is in degrees, clockwise on
// screen.
#pragma once

#include "preview_worker/project_view.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvane::desktop::canvas {

struct ClipTransform {
    float position_x = 0, position_y = 0, anchor_x = 0.5f, anchor_y = 0.5f, scale = 1, rotation = 0, opacity = 1;
    bool operator==(const ClipTransform&) const = default;
};

struct ClipPlacement {
    double center_x = 0, center_y = 0, width = 0, height = 0;
    double angle = 0;  // radians
    double opacity = 0;
    // Added to the centre after rotation; zero except for aligned text.
    double align_x = 0, align_y = 0;
};

struct CanvasMapping {
    double s = 0;  // canvas pixels to viewport pixels
    double origin_x = 0, origin_y = 0;
};

struct Viewport {
    double width = 0, height = 0, zoom = 1, pan_x = 0, pan_y = 0;
};

// Text alignment of a text clip: 0 left/top, 1 centre/middle, 2 right/bottom.
struct TextAlign {
    std::int32_t horizontal = 1;
    std::int32_t vertical = 1;
};

struct Point {
    double x = 0, y = 0;
};

struct CanvasSize {
    double width = 1, height = 1;
};

struct TransformEdit {
    float anchor_x = 0, anchor_y = 0;
    float guide_x = 0, guide_y = 0;
    float opacity = 0;
    float position_x = 0, position_y = 0;
    float rotation = 0;
    float scale = 0;
    bool changed = false, horizontal_guide = false, vertical_guide = false, valid = false;
    bool operator==(const TransformEdit&) const = default;
};

struct ClipHit {
    std::string clip_id;
    std::string track_id;
    bool operator==(const ClipHit&) const = default;
};

struct CanvasHandles {
    float anchor_x = 0, anchor_y = 0, rotate_handle_x = 0, rotate_handle_y = 0;
    std::array<float, 4> corners_x{}, corners_y{};  // top-left, top-right, bottom-right, bottom-left
    bool valid = false;
};

struct LayerTransform {
    float height = 0, opacity = 0, origin_x = 0, origin_y = 0, rotation = 0, scale = 0, width = 0, x = 0, y = 0;
    bool valid = false;
};

// The canvas size of a projection: each side rounded, at least 1.
CanvasSize canvas_size(const SequenceView& projection);

// `frame` clamped into the clip; a clip of no length counts one frame long.
std::int32_t frame_in_clip(const TimelineClipRow& row, std::int32_t frame);
// A keyframed scalar at a timeline frame: held before the first and after the last keyframe,
// eased between; the base value without keyframes.
float sample_scalar(std::span<const TimelineKeyframeRow> keys, float base, double at);
// The transform at `frame`, clamped into the clip's span.
ClipTransform transform_at(const TimelineClipRow& row, std::int32_t frame);
bool clip_is_visual(std::string_view kind, std::string_view media_id);
// A copy of the clip's row with its transform evaluated at `frame`; nothing for an empty id, a
// row on an audio, hidden or locked lane, or a row not drawn on the canvas.
std::optional<TimelineClipRow> find_canvas_row(const SequenceView& projection, std::string_view clip_id,
                                               std::int32_t frame);
// Reads the row's transform fields as they stand.
ClipPlacement clip_placement(const TimelineClipRow& row, CanvasSize canvas, TextAlign align = {});
std::optional<CanvasMapping> canvas_mapping(CanvasSize canvas, const Viewport& viewport);
Point anchor_point_in_view(const TimelineClipRow& row, CanvasSize canvas, const CanvasMapping& mapping,
                           TextAlign align = {});

// The first visual clip under a viewport point inside the canvas, lanes then rows in order.
ClipHit hit_test(const SequenceView& projection, std::int32_t frame, Point pointer, const Viewport& viewport);
bool contains_point(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, Point pointer,
                    const Viewport& viewport);
TransformEdit nudge(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, double dx, double dy);
// `threshold` in viewport pixels: the anchor point snaps to the canvas centre lines.
TransformEdit drag_move(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, Point start,
                        Point pointer, const Viewport& viewport, double threshold);
// `tolerance` in degrees: the rotation snaps to right angles.
TransformEdit drag_rotate(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, Point start,
                          Point pointer, const Viewport& viewport, double tolerance);
TransformEdit drag_scale(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, Point start,
                         Point pointer, const Viewport& viewport);
TransformEdit drag_anchor(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, Point pointer,
                          const Viewport& viewport);
// `live` replaces the row's transform when given (its opacity is not used).
CanvasHandles handles(const SequenceView& projection, std::string_view clip_id, std::int32_t frame,
                      const Viewport& viewport, const std::optional<TransformEdit>& live);
LayerTransform layer_transform(const SequenceView& projection, std::string_view clip_id, std::int32_t frame,
                               const Viewport& viewport, const std::optional<TransformEdit>& live);

// v − round(v / 360) · 360 with halves away from zero; −180 comes back as 180.
double wrap_degrees(double degrees);

}  // namespace morvane::desktop::canvas
