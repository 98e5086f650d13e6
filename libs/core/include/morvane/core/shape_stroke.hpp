// The outline of a drawn shape once its values are resolved for a frame: what the shape
// rasteriser and the compositor's parametric shapes receive.
#pragma once

#include "morvane/core/rgba.hpp"

namespace morvane::core {

struct ShapeStroke {
    Rgba rgba{};
    float width = 0.0f;  // in the drawing's units; 0, negative or NaN draws no stroke

    bool operator==(const ShapeStroke&) const = default;
};

}  // namespace morvane::core
