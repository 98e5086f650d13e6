// What a free-form path shape is and how to paint it, as the shape rasteriser receives it. The
// timeline model keeps its own records of a path clip; the scene renderer copies them field by
// field into these, which keeps this library free of the model.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace morvane::shapes {

// Four bytes red, green, blue, alpha of a straight-alpha colour.
using Rgba = std::array<std::uint8_t, 4>;

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;
};

// A handle equal to its anchor means a straight segment on that side.
struct ShapePathPoint {
    Point2 anchor;
    Point2 handle_in;
    Point2 handle_out;
};

// Points in drawing order; `closed` joins the last point back to the first.
struct ShapePath {
    std::vector<ShapePathPoint> points;
    bool closed = false;
};

struct ShapeStroke {
    Rgba rgba{};
    float width = 0.0f;  // in shape units
};

struct ShapePaint {
    std::optional<Rgba> fill;          // absent: no fill
    std::optional<ShapeStroke> stroke;  // absent: no outline
};

}  // namespace morvane::shapes
