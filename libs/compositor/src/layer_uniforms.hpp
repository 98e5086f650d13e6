// The processor side of the layer programs: the std140 uniform blocks and the maths that fills
// them (placement, grade switch, effects, video crop and coefficients). Touches no GPU object.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "morvane/compositor/layer.hpp"

namespace morvane::compositor::detail {

using Vec4 = std::array<float, 4>;

struct PlacementBlock {  // yuv programs
    Vec4 linear, trans_opacity, uv_rect, coeffs, grade_adj0, grade_adj1;
};
struct RgbaPlacementBlock {  // rgba programs: the same without coeffs
    Vec4 linear, trans_opacity, uv_rect, grade_adj0, grade_adj1;
};
struct EffectsBlock {
    Vec4 mask, chroma, chroma_params, half;
};
struct SolidBlock {
    Vec4 color, linear, trans_opacity, grade_adj0, grade_adj1;
};
struct SdfBlock {
    Vec4 fill, stroke_color, linear, trans_opacity, geo, star, grade_adj0, grade_adj1;
};
static_assert(sizeof(PlacementBlock) == 96);
static_assert(sizeof(RgbaPlacementBlock) == 80);
static_assert(sizeof(EffectsBlock) == 64);
static_assert(sizeof(SolidBlock) == 80);
static_assert(sizeof(SdfBlock) == 128);

// Where the layer's quad lands: the 2x2 map from the unit quad to clip space (columns) and
// the translation with opacity. `quarter_turns` adds a video frame's own rotation.
struct Placement {
    Vec4 linear;
    Vec4 trans_opacity;
};
Placement place(const Layer& layer, float canvas_width, float canvas_height, std::uint8_t quarter_turns = 0);

struct GradeVectors {
    Vec4 adj0;
    Vec4 adj1;
};
// Disabled (all zero) unless some value differs from 0; a NaN counts as different.
GradeVectors grade_vectors(const std::optional<ColorGrade>& grade);

// Whether the layer needs one of the fx programs.
bool needs_effects(const Layer& layer);
EffectsBlock effects_block(const Layer& layer);

// The layer's uv rect mapped into the coded picture, so that 0..1 covers the visible rect.
Vec4 coded_uv_rect(const UvRect& uv, const VideoFrameView& frame);
// Kr, Kb, full-range flag, plane mode (0 I420, 1 NV12).
Vec4 yuv_coeffs(YuvMatrix matrix, bool full_range, float plane_mode);

Vec4 color_vec(const Rgba& color);

}  // namespace morvane::compositor::detail
