#include "morvane/models/persist/time_records.hpp"

#include <array>

namespace morvane::models {

namespace json = core::json;
using json::Presence;
using json::Read;
using json::ReadError;
using json::Value;
using json::Writer;

namespace {

constexpr char kPositiveRate[] = "a positive rate";

const json::Field<Rational> kRationalFields[] = {
    json::field<&Rational::num>("num"),
    json::field<&Rational::den>("den"),
};
const json::Record<Rational> kRational{"Rational", kRationalFields};

const json::Field<RationalTime> kRationalTimeFields[] = {
    json::field<&RationalTime::value>("value"),
    json::field<&RationalTime::rate, persist::PositiveRationalCodec<kPositiveRate>>("rate"),
};
const json::Record<RationalTime> kRationalTime{"RationalTime", kRationalTimeFields};

const json::Field<TimeRange> kTimeRangeFields[] = {
    json::field<&TimeRange::start>("start"),
    json::field<&TimeRange::duration>("duration"),
};
const json::Record<TimeRange> kTimeRange{"TimeRange", kTimeRangeFields};

// The bezier data accepts {"points": [...]} and [[...]].
struct BezierPoints {
    std::array<float, 4> points{};
};

struct FourFloatsCodec {
    static Read<std::array<float, 4>> read(const Value& value) {
        return json::read_fixed_array<float, 4>(value, json::read_f32);
    }
    static void write(Writer& w, const std::array<float, 4>& points) {
        w.begin_array();
        for (float p : points) w.f32(p);
        w.end_array();
    }
};

const json::Field<BezierPoints> kBezierFields[] = {
    json::field<&BezierPoints::points, FourFloatsCodec>("points"),
};
const json::Record<BezierPoints> kBezier{"Bezier", kBezierFields};

constexpr json::Variant kEasings[] = {
    {"linear"}, {"ease_in"}, {"ease_out"}, {"ease_in_out"}, {"bezier", json::Variant::Data::Newtype},
};

struct EasingCodec {
    static Read<Easing> read(const Value& value) {
        const auto choice = json::read_variant(value, kEasings);
        if (!choice) return std::unexpected(choice.error());
        const auto kind = static_cast<Easing::Kind>(choice->index);
        if (kind != Easing::Kind::Bezier) return Easing{kind, {}};
        auto bezier = json::read_record(*choice->data, kBezier);
        if (!bezier) return std::unexpected(bezier.error());
        return Easing{kind, bezier->points};
    }
    static void write(Writer& w, const Easing& easing) {
        if (easing.kind != Easing::Kind::Bezier) {
            w.string(kEasings[static_cast<std::size_t>(easing.kind)].name);
            return;
        }
        w.begin_object();
        w.key("bezier");
        json::write_record(w, BezierPoints{easing.points}, kBezier);
        w.end_object();
    }
};

template <class V>
bool is_linear(const Keyframe<V>& keyframe) {
    return keyframe.easing.kind == Easing::Kind::Linear;
}

template <class V>
const json::Field<Keyframe<V>> kKeyframeFields[3] = {
    json::field<&Keyframe<V>::tick>("t"),
    json::field<&Keyframe<V>::value>("v"),
    json::field<&Keyframe<V>::easing, EasingCodec>("e", Presence::Defaulted, is_linear<V>),
};
template <class V>
const json::Record<Keyframe<V>> kKeyframe{"Keyframe", kKeyframeFields<V>};

// The model evaluates a keyframed value by binary search over a non-empty ascending list: a
// stored list that breaks this is refused here rather than misbehaving at playback.
template <class V>
Read<Param<V>> keyframed(std::vector<Keyframe<V>> keyframes) {
    if (keyframes.empty()) return std::unexpected(ReadError::invalid_data("keyframed param with no keyframes"));
    for (std::size_t i = 1; i < keyframes.size(); ++i) {
        if (keyframes[i].tick <= keyframes[i - 1].tick) {
            return std::unexpected(ReadError::invalid_data("keyframes must be strictly sorted by tick"));
        }
    }
    return Param<V>::keyframed(std::move(keyframes));
}

bool anchor_is_centre(const AnimatedTransform& transform) {
    const auto* constant = transform.anchor_point.as_constant();
    return constant != nullptr && constant->value.x == 0.5f && constant->value.y == 0.5f;
}

const json::Field<AnimatedTransform> kTransformFields[] = {
    json::field<&AnimatedTransform::position>("position", Presence::Defaulted),
    json::field<&AnimatedTransform::anchor_point>("anchor_point", Presence::Defaulted, anchor_is_centre),
    json::field<&AnimatedTransform::scale>("scale", Presence::Defaulted),
    json::field<&AnimatedTransform::rotation>("rotation", Presence::Defaulted),
    json::field<&AnimatedTransform::opacity>("opacity", Presence::Defaulted),
};
const json::Record<AnimatedTransform> kTransform{"AnimatedTransform", kTransformFields};

}  // namespace

Read<Rational> read_stored(const Value& value, json::Tag<Rational>) { return json::read_record(value, kRational); }
void write_stored(Writer& w, const Rational& rate) { json::write_record(w, rate, kRational); }

Read<RationalTime> read_stored(const Value& value, json::Tag<RationalTime>) {
    return json::read_record(value, kRationalTime);
}
void write_stored(Writer& w, const RationalTime& time) { json::write_record(w, time, kRationalTime); }

Read<TimeRange> read_stored(const Value& value, json::Tag<TimeRange>) { return json::read_record(value, kTimeRange); }
void write_stored(Writer& w, const TimeRange& range) { json::write_record(w, range, kTimeRange); }

Read<Vec2> read_stored(const Value& value, json::Tag<Vec2>) {
    const auto xy = json::read_fixed_array<float, 2>(value, json::read_f32);
    if (!xy) return std::unexpected(xy.error());
    return Vec2{(*xy)[0], (*xy)[1]};
}

void write_stored(Writer& w, const Vec2& point) {
    w.begin_array();
    w.f32(point.x);
    w.f32(point.y);
    w.end_array();
}

Read<Rgba> read_stored(const Value& value, json::Tag<Rgba>) {
    const auto channels = json::read_fixed_array<std::uint8_t, 4>(value, json::read_integer<std::uint8_t>);
    if (!channels) return std::unexpected(channels.error());
    return Rgba{(*channels)[0], (*channels)[1], (*channels)[2], (*channels)[3]};
}

void write_stored(Writer& w, const Rgba& color) {
    w.begin_array();
    for (std::uint8_t channel : {color[0], color[1], color[2], color[3]}) w.unsigned_integer(channel);
    w.end_array();
}

void write_stored(Writer& w, const Easing& easing) { EasingCodec::write(w, easing); }

template <class V>
Read<Param<V>> read_stored(const Value& value, json::Tag<Param<V>>) {
    // A number beyond the float range keeps its own text: it would otherwise read as an
    // infinity that the writer cannot store.
    const auto out_of_range = [](const ReadError& error) { return error.kind() == ReadError::Kind::FloatOutOfRange; };
    if (value.is_object()) {
        if (const auto kf = value.find("kf"); kf != value.end()) {
            auto keyframes = json::read_list<Keyframe<V>>(
                *kf, [](const Value& element) { return json::read_record(element, kKeyframe<V>); });
            if (keyframes) return keyframed(std::move(*keyframes));
            if (out_of_range(keyframes.error())) return std::unexpected(keyframes.error());
        }
    }
    auto constant = json::Codec<V>::read(value);
    if (constant) return Param<V>::constant(*constant);
    if (out_of_range(constant.error())) return std::unexpected(constant.error());
    return std::unexpected(ReadError::untagged("Param"));
}

template <class V>
void write_stored(Writer& w, const Param<V>& param) {
    if (const auto* constant = param.as_constant()) {
        json::Codec<V>::write(w, constant->value);
        return;
    }
    w.begin_object();
    w.key("kf");
    w.begin_array();
    for (const Keyframe<V>& keyframe : param.keyframes()) json::write_record(w, keyframe, kKeyframe<V>);
    w.end_array();
    w.end_object();
}

template Read<ScalarParam> read_stored(const Value&, json::Tag<ScalarParam>);
template Read<Vec2Param> read_stored(const Value&, json::Tag<Vec2Param>);
template Read<ColorParam> read_stored(const Value&, json::Tag<ColorParam>);
template void write_stored(Writer&, const ScalarParam&);
template void write_stored(Writer&, const Vec2Param&);
template void write_stored(Writer&, const ColorParam&);

Read<AnimatedTransform> read_stored(const Value& value, json::Tag<AnimatedTransform>) {
    return json::read_record(value, kTransform);
}
void write_stored(Writer& w, const AnimatedTransform& transform) { json::write_record(w, transform, kTransform); }

namespace persist {

Read<Rational> read_positive_rational(const Value& value, std::string_view what) {
    auto rate = json::read_record(value, kRational);
    if (rate && !rate->is_valid()) return std::unexpected(ReadError::invalid_value(to_string(*rate), what));
    return rate;
}

}  // namespace persist

}  // namespace morvane::models
