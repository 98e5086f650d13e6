// What a free-form path shape is and how to paint it, as the shape rasteriser receives it. The
// timeline model keeps its own records of a path clip; the scene renderer copies them field by
// field into these, which keeps this library free of the model.
#pragma once

#include <optional>
#include <vector>

#include "morvane/core/rgba.hpp"
#include "morvane/core/shape_stroke.hpp"

namespace morvane::shapes {

using core::Rgba;
using core::ShapeStroke;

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

struct ShapePaint {
    std::optional<Rgba> fill;           // absent: no fill
    std::optional<ShapeStroke> stroke;  // absent: no outline
};

}  // namespace morvane::shapes
