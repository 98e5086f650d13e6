// Value checks shared by the transform and shape setters and by generator validation. NaN is not
// finite; a negative zero counts as zero.
#pragma once

#include <expected>

#include "morvane/models/error.hpp"

namespace morvane::models {

inline constexpr float kMaxShapeSize = 8192.0f;     // reference px
inline constexpr float kMaxStrokeWidth = 512.0f;    // reference px
inline constexpr float kMaxCornerRadius = 8192.0f;  // reference px

using Check = std::expected<void, ModelError>;

Check check_finite(float value);         // "invalid transform: non-finite component"
Check check_scale(float value);          // finite and > 0
Check check_opacity(float value);        // finite, 0..=1
Check check_shape_size(float value);     // finite, > 0, <= 8192
Check check_corner_radius(float value);  // finite, 0..=8192
Check check_stroke_width(float value);   // finite, 0..=512
Check check_inner_ratio(float value);    // finite, 0..=1

}  // namespace morvane::models
