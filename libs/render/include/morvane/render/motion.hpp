// A clip's stored settings turned into numbers for one frame: the motion of its animation
// presets on top of its evaluated transform, and the colour grade of its filter and colour
// adjustments. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "morvane/models/clip.hpp"
#include "morvane/models/looks.hpp"
#include "morvane/models/transform.hpp"
#include "morvane/render/scene.hpp"

namespace morvane::render {

// The entrance, exit or combo animations of the clip applied to its transform at the local tick
// (and the same time in fractional ticks) on a timeline at `rate`. Without a preset the sample
// comes back unchanged; the anchor never changes.
models::TransformSample apply_clip_animations(const models::Clip& clip, models::TransformSample sample,
                                              std::int64_t local_tick, double local_time, models::Rational rate);

// A filter preset's change to each grade value (exposure always 0), or none for an unknown id.
std::optional<Grade> filter_preset_grade(std::string_view id);

// The filter's deltas at its intensity plus the adjustments, each clamped to -1..=1; none when all
// six values are 0. Non-finite inputs count as 0.
std::optional<Grade> grade_from_look(const std::optional<models::Filter>& filter,
                                     const models::ColorAdjustments& adjust);

}  // namespace morvane::render
