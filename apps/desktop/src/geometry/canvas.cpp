#include "geometry/canvas.hpp"

#include "geometry/frames.hpp"
#include "morvane/models/param.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace morvane::desktop::canvas {
namespace {

constexpr double to_radians = 0.017453292;
constexpr double to_degrees = 57.29578;
constexpr double epsilon = 1.1920929e-7;

using models::Easing;
using models::Vec2;

double canvas_side(float value) {
    // fmax ignores a NaN side, which then counts as 1.
    const double side = std::round(std::fmax(1.0, static_cast<double>(value)));
    return std::min(side, 4294967295.0);
}

Easing easing_of(const TimelineKeyframeRow& key) {
    switch (key.easing) {
        case 1: return Easing::ease_in();
        case 2: return Easing::ease_out();
        case 3: return Easing::ease_in_out();
        case 4: return Easing::bezier(key.bezier_x1, key.bezier_y1, key.bezier_x2, key.bezier_y2);
        default: return Easing::linear();
    }
}

Vec2 sample_pair(const std::vector<TimelineKeyframeRow>& keys, Vec2 base, double at) {
    if (keys.empty()) {
        return base;
    }
    std::vector<models::Keyframe<Vec2>> frames;
    frames.reserve(keys.size());
    for (const auto& key : keys) {
        frames.push_back({key.frame, Vec2{key.value_x, key.value_y}, easing_of(key)});
    }
    return models::Vec2Param::keyframed(std::move(frames)).value_at(at);
}

Point rotate(double dx, double dy, double theta) {
    const double c = std::cos(theta), s = std::sin(theta);
    return {dx * c - dy * s, dx * s + dy * c};
}

// The row's alignment; the projection does not carry a text alignment yet, so text is centred.
TextAlign row_align(const TimelineClipRow&) { return {}; }

void write_transform(TimelineClipRow& row, const ClipTransform& t) {
    row.transform.position_x = t.position_x;
    row.transform.position_y = t.position_y;
    row.transform.anchor_x = t.anchor_x;
    row.transform.anchor_y = t.anchor_y;
    row.transform.scale = t.scale;
    row.transform.rotation = t.rotation;
    row.transform.opacity = t.opacity;
}

ClipTransform transform_of(const TimelineClipRow& row) {
    const TransformRow& t = row.transform;
    return {t.position_x, t.position_y, t.anchor_x, t.anchor_y, t.scale, t.rotation, t.opacity};
}

ClipPlacement placement_of(const TimelineClipRow& row, const ClipTransform& t, CanvasSize canvas, TextAlign align) {
    const double W = canvas.width, H = canvas.height;
    const bool media = !row.media_id.empty();
    const bool natural = row.natural_width > 0 && row.natural_height > 0;
    double w0 = W, h0 = H, fit = 1;
    if (media) {
        if (natural) {
            w0 = row.natural_width;
            h0 = row.natural_height;
        }
        fit = std::min(W / w0, H / h0);
        if (std::isnan(fit)) {
            fit = W / w0;
        }
    } else {
        const bool degenerate_crop = row.crop_w <= 0 || row.crop_h <= 0;
        const bool full_frame = row.crop_w == 1 && row.crop_h == 1 && row.crop_x == 0 && row.crop_y == 0;
        if (natural && (degenerate_crop || full_frame)) {
            w0 = row.natural_width;
            h0 = row.natural_height;
        }
    }
    ClipPlacement p;
    p.width = w0 * fit * t.scale;
    p.height = h0 * fit * t.scale;
    p.angle = t.rotation * to_radians;
    const double ax = (0.5 + t.position_x) * W, ay = (0.5 + t.position_y) * H;
    const Point to_centre = rotate((0.5 - t.anchor_x) * p.width, (0.5 - t.anchor_y) * p.height, p.angle);
    if (!media && row.kind == "text") {
        p.align_x = align.horizontal == 0 ? (p.width - W) / 2 : align.horizontal == 2 ? (W - p.width) / 2 : 0;
        p.align_y = align.vertical == 0 ? (p.height - H) / 2 : align.vertical == 2 ? (H - p.height) / 2 : 0;
    }
    p.center_x = ax + to_centre.x + p.align_x;
    p.center_y = ay + to_centre.y + p.align_y;
    p.opacity = std::min(1.0, std::max(0.0, static_cast<double>(t.opacity)));
    return p;
}

Point anchor_of(const ClipPlacement& p, const ClipTransform& t) {
    const Point offset = rotate((t.anchor_x - 0.5) * p.width, (t.anchor_y - 0.5) * p.height, p.angle);
    return {p.center_x + offset.x, p.center_y + offset.y};
}

Point to_view(Point p, const CanvasMapping& m) { return {p.x * m.s + m.origin_x, p.y * m.s + m.origin_y}; }
Point to_canvas(Point q, const CanvasMapping& m) { return {(q.x - m.origin_x) / m.s, (q.y - m.origin_y) / m.s}; }

bool inside(const ClipPlacement& p, Point point) {
    const double dx = point.x - p.center_x, dy = point.y - p.center_y;
    const double c = std::cos(p.angle), s = std::sin(p.angle);
    return std::abs(dx * c + dy * s) <= p.width / 2 && std::abs(-dx * s + dy * c) <= p.height / 2;
}

bool covers(const TimelineClipRow& row, std::int32_t frame) {
    return row.start <= frame && frame < geometry::clip_end(row);
}

bool skipped(const TimelineTrackRow& track, bool skip_locked) {
    return track.kind == models::TrackKind::Audio || !track.enabled || (skip_locked && track.locked);
}

const TimelineClipRow* first_row(const SequenceView& projection, std::string_view clip_id, bool skip_locked) {
    for (const auto& track : projection.tracks) {
        if (skipped(track, skip_locked)) {
            continue;
        }
        for (const auto& row : track.clips) {
            if (row.id == clip_id) {
                return &row;
            }
        }
    }
    return nullptr;
}

// The row's evaluated values in every field a gesture leaves alone.
TransformEdit unchanged_edit(const ClipTransform& t) {
    TransformEdit edit;
    edit.anchor_x = t.anchor_x;
    edit.anchor_y = t.anchor_y;
    edit.opacity = t.opacity;
    edit.position_x = t.position_x;
    edit.position_y = t.position_y;
    edit.rotation = t.rotation;
    edit.scale = t.scale;
    edit.valid = true;
    return edit;
}

// What every drag starts from: the row at the frame and the viewport mapping.
struct Gesture {
    TimelineClipRow row;
    ClipTransform t;
    CanvasSize canvas;
    CanvasMapping mapping;
    ClipPlacement placement;
};

std::optional<Gesture> begin_gesture(const SequenceView& projection, std::string_view clip_id, std::int32_t frame,
                                     const Viewport& viewport) {
    auto row = find_canvas_row(projection, clip_id, frame);
    const CanvasSize canvas = canvas_size(projection);
    const auto mapping = canvas_mapping(canvas, viewport);
    if (!row || !mapping) {
        return std::nullopt;
    }
    const ClipTransform t = transform_of(*row);
    const ClipPlacement placement = placement_of(*row, t, canvas, row_align(*row));
    return Gesture{std::move(*row), t, canvas, *mapping, placement};
}

}  // namespace

float sample_scalar(std::span<const TimelineKeyframeRow> keys, float base, double at) {
    if (keys.empty()) {
        return base;
    }
    std::vector<models::Keyframe<float>> frames;
    frames.reserve(keys.size());
    for (const auto& key : keys) {
        frames.push_back({key.frame, key.value_x, easing_of(key)});
    }
    return models::ScalarParam::keyframed(std::move(frames)).value_at(at);
}

std::int32_t frame_in_clip(const TimelineClipRow& row, std::int32_t frame) {
    const std::int32_t last = geometry::add_frames(row.start, std::int64_t{std::max(row.duration, 1)} - 1);
    return std::max(std::min(frame, last), row.start);
}

CanvasSize canvas_size(const SequenceView& projection) {
    return {canvas_side(projection.width), canvas_side(projection.height)};
}

ClipTransform transform_at(const TimelineClipRow& row, std::int32_t frame) {
    const double at = frame_in_clip(row, frame);
    const TransformRow& base = row.transform;
    const Vec2 position = sample_pair(row.position_keys, {base.position_x, base.position_y}, at);
    const Vec2 anchor = sample_pair(row.anchor_keys, {base.anchor_x, base.anchor_y}, at);
    return {position.x,
            position.y,
            anchor.x,
            anchor.y,
            sample_scalar(row.scale_keys, base.scale, at),
            sample_scalar(row.rotation_keys, base.rotation, at),
            sample_scalar(row.opacity_keys, base.opacity, at)};
}

bool clip_is_visual(std::string_view kind, std::string_view media_id) {
    return !media_id.empty() || kind == "text" || kind == "solid" || kind == "rect" || kind == "ellipse" ||
           kind == "sticker";
}

std::optional<TimelineClipRow> find_canvas_row(const SequenceView& projection, std::string_view clip_id,
                                               std::int32_t frame) {
    if (clip_id.empty()) {
        return std::nullopt;
    }
    const TimelineClipRow* found = first_row(projection, clip_id, true);
    if (!found || !clip_is_visual(found->kind, found->media_id)) {
        return std::nullopt;
    }
    TimelineClipRow row = *found;
    write_transform(row, transform_at(row, frame));
    return row;
}

ClipPlacement clip_placement(const TimelineClipRow& row, CanvasSize canvas, TextAlign align) {
    return placement_of(row, transform_of(row), canvas, align);
}

std::optional<CanvasMapping> canvas_mapping(CanvasSize canvas, const Viewport& viewport) {
    const double vw = viewport.width, vh = viewport.height;
    double fit = 1;
    // Written so that a NaN viewport side counts as degenerate.
    if (vw > 0 && vh > 0) {
        fit = std::min(vw / canvas.width, vh / canvas.height);
        if (std::isnan(fit)) {
            fit = vw / canvas.width;
        }
    }
    const double zoom = std::isfinite(viewport.zoom) ? std::max(viewport.zoom, 0.01) : 1.0;
    const double s = zoom * fit;
    if (!(s > 0) || !std::isfinite(s)) {
        return std::nullopt;
    }
    return CanvasMapping{s, (vw - s * canvas.width) / 2 + viewport.pan_x,
                         (vh - s * canvas.height) / 2 + viewport.pan_y};
}

Point anchor_point_in_view(const TimelineClipRow& row, CanvasSize canvas, const CanvasMapping& mapping,
                           TextAlign align) {
    const ClipTransform t = transform_of(row);
    return to_view(anchor_of(placement_of(row, t, canvas, align), t), mapping);
}

ClipHit hit_test(const SequenceView& projection, std::int32_t frame, Point pointer, const Viewport& viewport) {
    const CanvasSize canvas = canvas_size(projection);
    const auto mapping = canvas_mapping(canvas, viewport);
    if (!mapping) {
        return {};
    }
    const Point p = to_canvas(pointer, *mapping);
    if (!(p.x >= 0 && p.y >= 0 && p.x <= canvas.width && p.y <= canvas.height)) {
        return {};
    }
    for (const auto& track : projection.tracks) {
        if (skipped(track, true)) {
            continue;
        }
        for (const auto& row : track.clips) {
            if (!covers(row, frame) || !clip_is_visual(row.kind, row.media_id)) {
                continue;
            }
            if (inside(placement_of(row, transform_at(row, frame), canvas, row_align(row)), p)) {
                return {row.id, track.id};
            }
        }
    }
    return {};
}

bool contains_point(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, Point pointer,
                    const Viewport& viewport) {
    if (clip_id.empty()) {
        return false;
    }
    const CanvasSize canvas = canvas_size(projection);
    const auto mapping = canvas_mapping(canvas, viewport);
    const TimelineClipRow* row = mapping ? first_row(projection, clip_id, true) : nullptr;
    if (!row || !covers(*row, frame) || !clip_is_visual(row->kind, row->media_id)) {
        return false;
    }
    return inside(placement_of(*row, transform_at(*row, frame), canvas, row_align(*row)), to_canvas(pointer, *mapping));
}

TransformEdit nudge(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, double dx,
                    double dy) {
    const auto row = find_canvas_row(projection, clip_id, frame);
    if (!row) {
        return {};
    }
    const CanvasSize canvas = canvas_size(projection);
    TransformEdit edit = unchanged_edit(transform_of(*row));
    edit.position_x = static_cast<float>(edit.position_x + dx / canvas.width);
    edit.position_y = static_cast<float>(edit.position_y + dy / canvas.height);
    edit.changed = dx != 0 || dy != 0;
    return edit;
}

TransformEdit drag_move(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, Point start,
                        Point pointer, const Viewport& viewport, double threshold) {
    const auto g = begin_gesture(projection, clip_id, frame, viewport);
    if (!g) {
        return {};
    }
    const double s = g->mapping.s;
    const Point anchor = anchor_of(g->placement, g->t);
    Point moved{anchor.x + (pointer.x - start.x) / s, anchor.y + (pointer.y - start.y) / s};
    const Point centre{g->canvas.width / 2, g->canvas.height / 2};
    const double t = threshold / s;
    TransformEdit edit = unchanged_edit(g->t);
    if (std::abs(moved.x - centre.x) <= t) {
        moved.x = centre.x;
        edit.vertical_guide = true;
    }
    if (std::abs(moved.y - centre.y) <= t) {
        moved.y = centre.y;
        edit.horizontal_guide = true;
    }
    edit.position_x = static_cast<float>((moved.x - g->placement.align_x - centre.x) / g->canvas.width);
    edit.position_y = static_cast<float>((moved.y - g->placement.align_y - centre.y) / g->canvas.height);
    const Point guide = to_view(centre, g->mapping);
    edit.guide_x = static_cast<float>(guide.x);
    edit.guide_y = static_cast<float>(guide.y);
    edit.changed = edit.position_x != g->t.position_x || edit.position_y != g->t.position_y;
    return edit;
}

double wrap_degrees(double degrees) {
    const double wrapped = degrees - std::round(degrees / 360) * 360;
    return wrapped == -180 ? 180 : wrapped;
}

TransformEdit drag_rotate(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, Point start,
                          Point pointer, const Viewport& viewport, double tolerance) {
    const auto g = begin_gesture(projection, clip_id, frame, viewport);
    if (!g) {
        return {};
    }
    const Point pivot = to_view(anchor_of(g->placement, g->t), g->mapping);
    const double a0 = std::atan2(start.y - pivot.y, start.x - pivot.x) * to_degrees;
    const double a1 = std::atan2(pointer.y - pivot.y, pointer.x - pivot.x) * to_degrees;
    const double r = wrap_degrees(a1 - a0 + g->t.rotation);
    const double nearest = wrap_degrees(std::round(r / 90) * 90);
    const double delta = r - nearest - std::round((r - nearest) / 360) * 360;
    const double distance = delta == -180 ? 180 : std::abs(delta);
    TransformEdit edit = unchanged_edit(g->t);
    edit.rotation = static_cast<float>(distance <= tolerance ? nearest : r);
    edit.changed = edit.rotation != g->t.rotation;
    return edit;
}

TransformEdit drag_scale(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, Point start,
                         Point pointer, const Viewport& viewport) {
    const auto g = begin_gesture(projection, clip_id, frame, viewport);
    if (!g) {
        return {};
    }
    const Point pivot = to_view(anchor_of(g->placement, g->t), g->mapping);
    const double d0 = std::hypot(start.x - pivot.x, start.y - pivot.y);
    const double d1 = std::hypot(pointer.x - pivot.x, pointer.y - pivot.y);
    // Also refuses a NaN start.
    if (!(d0 > epsilon)) {
        return {};
    }
    TransformEdit edit = unchanged_edit(g->t);
    edit.scale = static_cast<float>(std::max(g->t.scale * d1 / d0, 0.05));
    edit.changed = edit.scale != g->t.scale;
    return edit;
}

TransformEdit drag_anchor(const SequenceView& projection, std::string_view clip_id, std::int32_t frame, Point pointer,
                          const Viewport& viewport) {
    const auto g = begin_gesture(projection, clip_id, frame, viewport);
    // A box of no width or height has no inside to put the anchor in.
    if (!g || !(g->placement.width > epsilon) || !(g->placement.height > epsilon)) {
        return {};
    }
    const ClipPlacement& p = g->placement;
    const Point k = to_canvas(pointer, g->mapping);
    const Point centre{g->canvas.width / 2, g->canvas.height / 2};
    TransformEdit edit = unchanged_edit(g->t);
    edit.position_x = static_cast<float>((k.x - p.align_x - centre.x) / g->canvas.width);
    edit.position_y = static_cast<float>((k.y - p.align_y - centre.y) / g->canvas.height);
    const double vx = k.x - p.center_x, vy = k.y - p.center_y;
    const double c = std::cos(p.angle), s = std::sin(p.angle);
    edit.anchor_x = static_cast<float>(0.5 + (vx * c + vy * s) / p.width);
    edit.anchor_y = static_cast<float>(0.5 + (-vx * s + vy * c) / p.height);
    edit.changed = edit.position_x != g->t.position_x || edit.position_y != g->t.position_y ||
                   edit.anchor_x != g->t.anchor_x || edit.anchor_y != g->t.anchor_y;
    return edit;
}

namespace {

// The row for the handles and the live layer: hidden and audio lanes skipped, locked included.
std::optional<std::pair<TimelineClipRow, CanvasMapping>> outlined_row(const SequenceView& projection,
                                                                      std::string_view clip_id, std::int32_t frame,
                                                                      const Viewport& viewport) {
    if (clip_id.empty()) {
        return std::nullopt;
    }
    const auto mapping = canvas_mapping(canvas_size(projection), viewport);
    const TimelineClipRow* row = mapping ? first_row(projection, clip_id, false) : nullptr;
    if (!row || !covers(*row, frame) || !clip_is_visual(row->kind, row->media_id)) {
        return std::nullopt;
    }
    return std::pair{*row, *mapping};
}

ClipTransform with_live(ClipTransform t, const TransformEdit& live) {
    t.anchor_x = live.anchor_x;
    t.anchor_y = live.anchor_y;
    t.position_x = live.position_x;
    t.position_y = live.position_y;
    t.rotation = live.rotation;
    t.scale = live.scale;
    return t;
}

}  // namespace

CanvasHandles handles(const SequenceView& projection, std::string_view clip_id, std::int32_t frame,
                      const Viewport& viewport, const std::optional<TransformEdit>& live) {
    const auto found = outlined_row(projection, clip_id, frame, viewport);
    if (!found) {
        return {};
    }
    const auto& [row, mapping] = *found;
    ClipTransform t = transform_at(row, frame);
    if (live) {
        t = with_live(t, *live);
    }
    const ClipPlacement p = placement_of(row, t, canvas_size(projection), row_align(row));
    const double hw = p.width / 2, hh = p.height / 2;
    const std::array<Point, 4> corners{Point{-hw, -hh}, Point{hw, -hh}, Point{hw, hh}, Point{-hw, hh}};
    CanvasHandles out;
    std::array<Point, 4> view{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point r = rotate(corners[i].x, corners[i].y, p.angle);
        view[i] = to_view({p.center_x + r.x, p.center_y + r.y}, mapping);
        out.corners_x[i] = static_cast<float>(view[i].x);
        out.corners_y[i] = static_cast<float>(view[i].y);
    }
    const Point anchor = to_view(anchor_of(p, t), mapping);
    out.anchor_x = static_cast<float>(anchor.x);
    out.anchor_y = static_cast<float>(anchor.y);
    const Point p2 = view[2], p3 = view[3];
    const double length = std::max(std::hypot(p2.x - p3.x, p2.y - p3.y), epsilon);
    const double ex = (p2.x - p3.x) / length, ey = (p2.y - p3.y) / length;
    out.rotate_handle_x = static_cast<float>((p2.x + p3.x) / 2 - 26 * ey);
    out.rotate_handle_y = static_cast<float>((p2.y + p3.y) / 2 + 26 * ex);
    out.valid = true;
    return out;
}

LayerTransform layer_transform(const SequenceView& projection, std::string_view clip_id, std::int32_t frame,
                               const Viewport& viewport, const std::optional<TransformEdit>& live) {
    const auto found = outlined_row(projection, clip_id, frame, viewport);
    if (!found) {
        return {};
    }
    const auto& [row, mapping] = *found;
    const CanvasSize canvas = canvas_size(projection);
    const TextAlign align = row_align(row);
    ClipTransform t = transform_at(row, frame);
    ClipTransform rest = t;
    rest.anchor_x = rest.anchor_y = 0.5f;
    rest.position_x = rest.position_y = 0;
    rest.rotation = 0;
    rest.scale = 1;
    const ClipPlacement p0 = placement_of(row, rest, canvas, align);
    if (live && live->valid) {
        t = with_live(t, *live);
        t.opacity = live->opacity;
    }
    const ClipPlacement p = placement_of(row, t, canvas, align);

    const double vw = viewport.width, vh = viewport.height;
    const double aspect = canvas.width / canvas.height;
    double fw = std::min(vw, vh * aspect);
    if (std::isnan(fw)) {
        fw = vw;
    }
    const double fh = aspect <= 0 ? fw : fw / aspect;
    const double zoom = std::isfinite(viewport.zoom) ? std::max(viewport.zoom, 0.01) : 1.0;
    LayerTransform out;
    const double width = zoom * fw, height = zoom * fh;
    const double qx = (vw - width) / 2 + viewport.pan_x, qy = (vh - height) / 2 + viewport.pan_y;
    out.width = static_cast<float>(width);
    out.height = static_cast<float>(height);
    out.x = static_cast<float>(qx + (p.center_x - p0.center_x) * mapping.s);
    out.y = static_cast<float>(qy + (p.center_y - p0.center_y) * mapping.s);
    out.origin_x = static_cast<float>(p0.center_x * mapping.s + mapping.origin_x - qx);
    out.origin_y = static_cast<float>(p0.center_y * mapping.s + mapping.origin_y - qy);
    out.rotation = static_cast<float>((p.angle - p0.angle) * to_degrees);
    out.scale = static_cast<float>(p0.width <= epsilon ? 1.0 : p.width / p0.width);
    out.opacity = t.opacity;
    out.valid = true;
    return out;
}

}  // namespace morvane::desktop::canvas
