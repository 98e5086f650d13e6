#include "morvane/shapes/shape_renderer.hpp"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace morvane::shapes {
namespace {

using core::RgbaImage;

void put_u32(std::string& key, std::uint32_t value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); }

void put_float(std::string& key, float value) { put_u32(key, std::bit_cast<std::uint32_t>(value)); }

void put_rgba(std::string& key, const Rgba& rgba) {
    key.append(reinterpret_cast<const char*>(rgba.data()), rgba.size());
}

// Every input bit in a fixed order, each optional part led by a presence byte, so that two keys
// are equal exactly when all their fields have equal bit patterns.
std::string shape_key(const ShapePath& path, const ShapePaint& paint, float scale) {
    std::string key;
    key.reserve(path.points.size() * 24 + 32);
    put_u32(key, static_cast<std::uint32_t>(path.points.size()));
    for (const ShapePathPoint& point : path.points) {
        for (const Point2& p : {point.anchor, point.handle_in, point.handle_out}) {
            put_float(key, p.x);
            put_float(key, p.y);
        }
    }
    key.push_back(path.closed ? 1 : 0);
    key.push_back(paint.fill ? 1 : 0);
    if (paint.fill) put_rgba(key, *paint.fill);
    key.push_back(paint.stroke ? 1 : 0);
    if (paint.stroke) {
        put_rgba(key, paint.stroke->rgba);
        put_float(key, paint.stroke->width);
    }
    put_float(key, scale);
    return key;
}

struct Segment {
    enum class Kind { Move, Line, Curve } kind;
    Point2 c1;  // control points, curves only
    Point2 c2;
    Point2 end;
};

bool same(Point2 a, Point2 b) { return a.x == b.x && a.y == b.y; }

Point2 scaled(Point2 p, float s) { return {p.x * s, p.y * s}; }

// A straight line when both facing handles sit on their anchors, else a cubic through them.
Segment segment_between(const ShapePathPoint& p, const ShapePathPoint& q, float s) {
    if (same(p.handle_out, p.anchor) && same(q.handle_in, q.anchor)) {
        return {Segment::Kind::Line, {}, {}, scaled(q.anchor, s)};
    }
    return {Segment::Kind::Curve, scaled(p.handle_out, s), scaled(q.handle_in, s), scaled(q.anchor, s)};
}

std::vector<Segment> build_contour(const ShapePath& path, float s) {
    std::vector<Segment> contour;
    contour.reserve(path.points.size() + 1);
    contour.push_back({Segment::Kind::Move, {}, {}, scaled(path.points.front().anchor, s)});
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        contour.push_back(segment_between(path.points[i - 1], path.points[i], s));
    }
    if (path.closed) contour.push_back(segment_between(path.points.back(), path.points.front(), s));
    return contour;
}

struct Bounds {
    float left = std::numeric_limits<float>::infinity();
    float top = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    float bottom = -std::numeric_limits<float>::infinity();

    void add(Point2 p) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
};

// The box of every point the contour is built from, control points included; nullopt when any
// coordinate is not finite, which the rasteriser could not draw.
std::optional<Bounds> contour_bounds(const std::vector<Segment>& contour) {
    Bounds bounds;
    for (const Segment& segment : contour) {
        const Point2 points[3] = {segment.c1, segment.c2, segment.end};
        const std::size_t first = segment.kind == Segment::Kind::Curve ? 0 : 2;
        for (std::size_t i = first; i < 3; ++i) {
            const Point2 p = points[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
            bounds.add(p);
        }
    }
    return bounds;
}

// max(ceil(extent + 2m), 1) as a bitmap side; nullopt when it is not a number that fits the
// side limit, which covers extents overflowing to infinity as well as merely huge ones.
std::optional<std::uint32_t> bitmap_side(float extent, float margin, std::uint32_t max_side) {
    const float side = std::max(std::ceil(extent + 2.0f * margin), 1.0f);
    if (!(side <= static_cast<float>(max_side))) return std::nullopt;
    return static_cast<std::uint32_t>(side);
}

void set_source(cairo_t* cr, const Rgba& rgba) {
    cairo_set_source_rgba(cr, rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0);
}

// Cairo keeps premultiplied pixels in native-endian 32-bit words; callers get straight RGBA bytes.
RgbaImage to_straight_rgba(cairo_surface_t* surface, std::uint32_t width, std::uint32_t height) {
    cairo_surface_flush(surface);
    const unsigned char* base = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    RgbaImage image = RgbaImage::make(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = base + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint8_t* out = image.data.data() + std::size_t{y} * width * 4;
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            std::uint32_t word;
            std::memcpy(&word, row + std::size_t{x} * 4, sizeof word);
            const std::uint32_t a = word >> 24;
            if (a == 0) continue;
            const std::uint32_t premultiplied[3] = {(word >> 16) & 0xff, (word >> 8) & 0xff, word & 0xff};
            for (int c = 0; c < 3; ++c) {
                // c * 255 / a + 0.5, truncated, in exact integer arithmetic.
                const std::uint32_t straight = a == 255 ? premultiplied[c] : (2 * premultiplied[c] * 255 + a) / (2 * a);
                out[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(straight, 255));
            }
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return image;
}

struct CairoDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

RgbaImage draw(const ShapePath& path, const ShapePaint& paint, float scale, std::uint32_t max_side) {
    const float s = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
    float w = 0.0f;
    if (paint.stroke) {
        w = paint.stroke->width * s;
        if (!(w >= 0.0f)) w = 0.0f;  // negative and not-a-number alike
    }
    if (path.points.size() < 2) return {};
    const std::vector<Segment> contour = build_contour(path, s);
    const std::optional<Bounds> bounds = contour_bounds(contour);
    if (!bounds) return {};
    if (!paint.fill && !paint.stroke) return {};

    const float margin = w / 2.0f + 2.0f;
    const float extent_x = bounds->right - bounds->left;
    const float extent_y = bounds->bottom - bounds->top;
    const std::optional<std::uint32_t> width = bitmap_side(extent_x, margin, max_side);
    const std::optional<std::uint32_t> height = bitmap_side(extent_y, margin, max_side);
    if (!width || !height) return {};

    std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(*width), static_cast<int>(*height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));

    // The centre of the bounding box lands on the bitmap's centre.
    cairo_translate(cr.get(), (static_cast<float>(*width) - extent_x) / 2.0f - bounds->left,
                    (static_cast<float>(*height) - extent_y) / 2.0f - bounds->top);
    for (const Segment& segment : contour) {
        switch (segment.kind) {
            case Segment::Kind::Move: cairo_move_to(cr.get(), segment.end.x, segment.end.y); break;
            case Segment::Kind::Line: cairo_line_to(cr.get(), segment.end.x, segment.end.y); break;
            case Segment::Kind::Curve:
                cairo_curve_to(cr.get(), segment.c1.x, segment.c1.y, segment.c2.x, segment.c2.y, segment.end.x,
                               segment.end.y);
                break;
        }
    }
    if (path.closed) cairo_close_path(cr.get());

    if (paint.fill && path.closed) {
        set_source(cr.get(), *paint.fill);
        cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
        cairo_fill_preserve(cr.get());
    }
    if (paint.stroke && w > 0.0f) {
        set_source(cr.get(), paint.stroke->rgba);
        cairo_set_line_width(cr.get(), w);
        cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
        cairo_set_miter_limit(cr.get(), 4.0);
        cairo_stroke_preserve(cr.get());
    }
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return {};
    return to_straight_rgba(surface.get(), *width, *height);
}

}  // namespace

core::RgbaImage ShapeRenderer::rasterize(const ShapePath& path, const ShapePaint& paint, float scale) {
    return rasterize_shared(path, paint, scale).pixels();
}

core::SharedImage ShapeRenderer::rasterize_shared(const ShapePath& path, const ShapePaint& paint, float scale) {
    std::string key = shape_key(path, paint, scale);
    if (const auto hit = cache_.find(key); hit != cache_.end()) return hit->second;

    ++draws_;
    core::SharedImage image = core::SharedImage::make(draw(path, paint, scale, options_.max_bitmap_side));
    if (cache_.size() >= kCacheLimit) cache_.clear();
    cache_.emplace(std::move(key), image);
    return image;
}

}  // namespace morvane::shapes
