// Checks the project's edits share with the assistant's command validation: the rules a split
// must keep and the lookups of effect and shape parameter edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>

#include "morvane/models/clip.hpp"
#include "morvane/models/error.hpp"
#include "morvane/models/param.hpp"
#include "morvane/models/time.hpp"

namespace morvane::models::helpers {

// Whether the clip may be cut into parts of `left` and `right` ticks at timeline rate `rate`:
// not inside a fade, not changing the length of an entrance or exit animation, on the one-second
// phase of a combo animation, and never on an animated sticker or a Lottie clip.
std::expected<void, ModelError> check_split_rules(const Clip& clip, std::int64_t left, std::int64_t right,
                                                  Rational rate);

// The effect at `index` of the clip's chain, else "effect index <i> out of range".
std::expected<const EffectInstance*, ModelError> effect_at(const Clip& clip, std::size_t index);
std::expected<EffectInstance*, ModelError> effect_at(Clip& clip, std::size_t index);

// The float of a scalar value, else "effect parameters take a scalar value".
std::expected<float, ModelError> expect_scalar(const ParamValue& value);

// The clip's generator, else "shape parameters apply only to generated clips".
std::expected<Generator*, ModelError> generated_content(Clip& clip);

}  // namespace morvane::models::helpers
