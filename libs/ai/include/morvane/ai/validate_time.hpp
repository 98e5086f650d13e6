// The conversions of the numbers a tool call carries into the project's exact values: seconds to
// whole ticks at a rate, media and timeline ranges, keyframe positions, speed ratios, and the
// look and generator values, each checked first. A failure is the one line the model reads,
// naming the argument at fault. Nothing here reads more of the project than its arguments.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "morvane/ai/wire_types.hpp"
#include "morvane/models/clip.hpp"
#include "morvane/models/generator.hpp"
#include "morvane/models/looks.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/time.hpp"

namespace morvane::ai {

template <class T>
using Checked = std::expected<T, std::string>;

// Numbers as refusals write them: shortest round-trip digits without exponent (NaN, inf, -inf,
// -0); exactly three decimals (2.500); a sign and exactly four decimals (+0.0100).
std::string number_text(double value);
std::string number_text(float value);
std::string three_decimals(double value);
std::string signed_four_decimals(double value);

// value × den ÷ num seconds of a tick count; 0 when the numerator is 0.
double ticks_to_seconds(std::int64_t ticks, models::Rational rate);

// Ticks rounded half away from zero. Refused when not finite, or when the unrounded count's
// magnitude exceeds 2^53 or is not a number (a rate with a zero denominator).
Checked<models::RationalTime> seconds_to_time(double seconds, models::Rational rate, std::string_view field);
// Zero, -0 and NaN pass; NaN is left to the conversion.
Checked<void> check_not_negative(double seconds, std::string_view field);

// A clip's placement at the timeline rate; a positive duration under one tick becomes one tick.
Checked<models::TimeRange> timeline_range(double start, double duration, const models::Project& project);

struct MediaPlacement {
    models::TimeRange source;    // at the media's rate
    models::RationalTime start;  // at the timeline rate
    bool operator==(const MediaPlacement&) const = default;
};
// A range of `media` placed at `position`, which refusals call `position_field`.
Checked<MediaPlacement> media_range(double source_start, double source_duration, double position,
                                    std::string_view position_field, const models::MediaSource& media,
                                    const models::Project& project);

// A timeline time (not clip-local) inside the clip: from its start, before its end.
Checked<models::RationalTime> keyframe_time(double seconds, const models::Clip& clip, const models::Project& project);

// Kept to hundredths and reduced: 1.5 is 3/2, 0.333 is 33/100.
Checked<models::Rational> speed_ratio(double speed);
Checked<float> adjustment_value(double value, std::string_view field);

Checked<models::Mask> mask_from_wire(const WireMask& wire);
Checked<models::ChromaKey> chroma_from_wire(const WireChromaKey& wire);
Checked<models::Filter> filter_from_wire(const WireFilter& wire);

// New content from the model's form. `current` (the clip's content when replacing it) lends what
// the form leaves out: a text's style, a shape's size at its first tick, its corner and stroke.
models::Generator generator_from_wire(const WireGenerator& wire, const models::Generator* current);

}  // namespace morvane::ai
