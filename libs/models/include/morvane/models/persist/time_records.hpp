// Stored forms of the small values every project record embeds: rates, times, spans, colours,
// points, animatable parameters with their keyframes and easings, and the clip transform.
// Each type is read and written through core::json::Codec<T> (or persist::read / write below);
// readers convert and never validate, except where a value would break the model later.
#pragma once

#include <string_view>

#include "morvane/core/json_record.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/param.hpp"
#include "morvane/models/time.hpp"
#include "morvane/models/transform.hpp"

namespace morvane::models {

core::json::Read<Rational> read_stored(const core::json::Value& value, core::json::Tag<Rational>);
void write_stored(core::json::Writer& w, const Rational& rate);

// A time whose rate has a numerator or denominator below 1 is refused: every conversion divides
// by the rate.
core::json::Read<RationalTime> read_stored(const core::json::Value& value, core::json::Tag<RationalTime>);
void write_stored(core::json::Writer& w, const RationalTime& time);

core::json::Read<TimeRange> read_stored(const core::json::Value& value, core::json::Tag<TimeRange>);
void write_stored(core::json::Writer& w, const TimeRange& range);

// [x, y]: exactly two numbers.
core::json::Read<Vec2> read_stored(const core::json::Value& value, core::json::Tag<Vec2>);
void write_stored(core::json::Writer& w, const Vec2& point);

// [r, g, b, a]: exactly four integers from 0 to 255.
core::json::Read<Rgba> read_stored(const core::json::Value& value, core::json::Tag<Rgba>);
void write_stored(core::json::Writer& w, const Rgba& color);

void write_stored(core::json::Writer& w, const Easing& easing);

// A constant in its kind's form, or {"kf": [keyframes]}. Any failure inside reads as the one
// untagged text, except a number beyond the float range; a keyframe list that is empty or not
// strictly ascending by tick is refused with the model's own texts.
template <class V>
core::json::Read<Param<V>> read_stored(const core::json::Value& value, core::json::Tag<Param<V>>);
template <class V>
void write_stored(core::json::Writer& w, const Param<V>& param);

core::json::Read<AnimatedTransform> read_stored(const core::json::Value& value, core::json::Tag<AnimatedTransform>);
void write_stored(core::json::Writer& w, const AnimatedTransform& transform);

// An id is a plain unsigned number; reading one raises its counter at once, so ids issued after
// a load (even a failed one) never repeat a stored id.
template <class IdTag>
core::json::Read<Id<IdTag>> read_stored(const core::json::Value& value, core::json::Tag<Id<IdTag>>) {
    auto number = core::json::read_integer<std::uint64_t>(value);
    if (!number) return std::unexpected(std::move(number.error()));
    const Id<IdTag> id{*number};
    raise_id_counter(id);
    return id;
}
template <class IdTag>
void write_stored(core::json::Writer& w, Id<IdTag> id) {
    w.unsigned_integer(id.value);
}

namespace persist {

template <class T>
core::json::Read<T> read(const core::json::Value& value) {
    return core::json::Codec<T>::read(value);
}

template <class T>
void write(core::json::Writer& w, const T& value) {
    core::json::Codec<T>::write(w, value);
}

// A rate or speed that something divides by: both fields at least 1, else an invalid-value
// error naming it and expecting `what` ("a positive frame rate").
core::json::Read<Rational> read_positive_rational(const core::json::Value& value, std::string_view what);

// The codec of a field holding such a rate; `What` is the expectation its error names.
template <const char* What>
struct PositiveRationalCodec {
    static core::json::Read<Rational> read(const core::json::Value& value) {
        return read_positive_rational(value, What);
    }
    static void write(core::json::Writer& w, const Rational& rate) { write_stored(w, rate); }
};

}  // namespace persist

}  // namespace morvane::models

namespace morvane::core::json {

// Rates, times and colours are core's types, so their codecs cannot be found beside them: these
// name the model's stored forms.
template <class T>
struct ModelStoredCodec {
    static Read<T> read(const Value& value) { return models::read_stored(value, Tag<T>{}); }
    static void write(Writer& w, const T& value) { models::write_stored(w, value); }
};
template <>
struct Codec<Rational> : ModelStoredCodec<Rational> {};
template <>
struct Codec<RationalTime> : ModelStoredCodec<RationalTime> {};
template <>
struct Codec<Rgba> : ModelStoredCodec<Rgba> {};

}  // namespace morvane::core::json
