// Small builders for the model tests: clips and tracks at 24/1 unless told otherwise.
#pragma once

#include "morvane/models/clip.hpp"
#include "morvane/models/timeline.hpp"

namespace morvane::models::testing {

inline constexpr Rational k24{24, 1};

inline TimeRange span(std::int64_t start, std::int64_t duration, Rational rate = k24) {
    return TimeRange{{start, rate}, {duration, rate}};
}

inline Clip media_clip(std::uint64_t id, std::int64_t start, std::int64_t duration, Rational rate = k24) {
    return Clip::make(ClipId{id}, ClipSource{ClipSource::Media{MediaId{1}, span(0, duration, rate)}},
                      span(start, duration, rate));
}

inline Clip generated_clip(std::uint64_t id, Generator generator, std::int64_t start, std::int64_t duration) {
    return Clip::make(ClipId{id}, ClipSource{std::move(generator)}, span(start, duration));
}

inline Generator shape(ShapeKind kind = ShapeKind{ShapeKind::Rectangle{}}) {
    return Generator{Generator::Shape{std::move(kind)}};
}

}  // namespace morvane::models::testing
