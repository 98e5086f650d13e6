#include "morvane/ai/validate_time.hpp"

#include <charconv>
#include <cmath>
#include <numeric>
#include <utility>

#include "morvane/models/number_format.hpp"

namespace morvane::ai {

namespace {

// Magnitudes above this are refused: a double holds every whole number up to it exactly.
constexpr double kMaxTicks = 9007199254740992.0;  // 2^53

std::string fixed(double value, int decimals, bool sign) {
    if (!std::isfinite(value)) return models::format_number(value);
    // Fixed form writes every integer digit: up to 309 for the largest doubles.
    char buffer[400];
    char* begin = buffer;
    if (sign && !std::signbit(value)) *begin++ = '+';
    const auto end = std::to_chars(begin, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
}

std::int64_t round_half_away(double ticks) { return static_cast<std::int64_t>(std::round(ticks)); }

std::string got_seconds(std::string_view field, std::string_view rule, double seconds) {
    return std::string(field).append(rule).append(" (got ").append(number_text(seconds)).append("s)");
}

std::string between_zero_and_one(std::string_view what, double value) {
    return std::string(what).append(" must be between 0 and 1 (got ").append(number_text(value)).append(")");
}

bool within(double value, double low, double high) { return value >= low && value <= high; }  // NaN fails

}  // namespace

std::string number_text(double value) { return models::format_number(value); }
std::string number_text(float value) { return models::format_number(value); }
std::string three_decimals(double value) { return fixed(value, 3, false); }
std::string signed_four_decimals(double value) { return fixed(value, 4, true); }

double ticks_to_seconds(std::int64_t ticks, models::Rational rate) {
    if (rate.num == 0) return 0.0;
    return static_cast<double>(ticks) * static_cast<double>(rate.den) / static_cast<double>(rate.num);
}

Checked<models::RationalTime> seconds_to_time(double seconds, models::Rational rate, std::string_view field) {
    if (!std::isfinite(seconds)) return std::unexpected(std::string(field).append(" must be a finite number"));
    const double ticks = seconds * static_cast<double>(rate.num) / static_cast<double>(rate.den);
    // Written so that a NaN count (a 0/0 rate) fails too: it is never converted to an integer.
    if (!(std::fabs(ticks) <= kMaxTicks)) {
        return std::unexpected(
            std::string(field).append(" of ").append(number_text(seconds)).append("s is out of range"));
    }
    return models::RationalTime{round_half_away(ticks), rate};
}

Checked<void> check_not_negative(double seconds, std::string_view field) {
    if (seconds < 0) return std::unexpected(got_seconds(field, " must not be negative", seconds));
    return {};
}

Checked<models::TimeRange> timeline_range(double start, double duration, const models::Project& project) {
    if (auto checked = check_not_negative(start, "start"); !checked) return std::unexpected(checked.error());
    if (duration <= 0) return std::unexpected(got_seconds("duration", " must be positive", duration));
    const models::Rational rate = project.timeline.frame_rate;
    auto at = seconds_to_time(start, rate, "start");
    if (!at) return std::unexpected(at.error());
    auto length = seconds_to_time(duration, rate, "duration");
    if (!length) return std::unexpected(length.error());
    if (length->value < 1) length->value = 1;
    return models::TimeRange{*at, *length};
}

Checked<MediaPlacement> media_range(double source_start, double source_duration, double position,
                                    std::string_view position_field, const models::MediaSource& media,
                                    const models::Project& project) {
    if (auto checked = check_not_negative(source_start, "source_start"); !checked) {
        return std::unexpected(checked.error());
    }
    if (source_duration <= 0) {
        return std::unexpected(got_seconds("source_duration", " must be positive", source_duration));
    }
    if (auto checked = check_not_negative(position, position_field); !checked) return std::unexpected(checked.error());
    const models::Rational rate = media.frame_rate;
    auto in = seconds_to_time(source_start, rate, "source_start");
    if (!in) return std::unexpected(in.error());
    auto length = seconds_to_time(source_duration, rate, "source_duration");
    if (!length) return std::unexpected(length.error());
    if (length->value < 1) length->value = 1;
    const std::int64_t media_ticks =
        media.duration.rate == rate ? media.duration.value : media.duration.rescale(rate).value;
    // Both counts are within 2^53, so the sum cannot overflow.
    if (in->value + length->value > media_ticks) {
        return std::unexpected(std::string("source range ")
                                   .append(three_decimals(source_start))
                                   .append("s + ")
                                   .append(three_decimals(source_duration))
                                   .append("s exceeds media ")
                                   .append(std::to_string(media.id.value))
                                   .append(" which is ")
                                   .append(three_decimals(ticks_to_seconds(media_ticks, rate)))
                                   .append("s long"));
    }
    auto start = seconds_to_time(position, project.timeline.frame_rate, position_field);
    if (!start) return std::unexpected(start.error());
    return MediaPlacement{models::TimeRange{*in, *length}, *start};
}

Checked<models::RationalTime> keyframe_time(double seconds, const models::Clip& clip, const models::Project& project) {
    const models::Rational rate = project.timeline.frame_rate;
    auto at = seconds_to_time(seconds, rate, "at");
    if (!at) return at;
    if (!clip.timeline.contains(at->value)) {
        const double end = static_cast<double>(clip.timeline.end_tick());
        return std::unexpected(std::string("keyframe position ")
                                   .append(three_decimals(seconds))
                                   .append("s is outside clip ")
                                   .append(std::to_string(clip.id.value))
                                   .append(" (")
                                   .append(three_decimals(ticks_to_seconds(clip.timeline.start.value, rate)))
                                   .append("s to ")
                                   .append(three_decimals(rate.num == 0 ? 0.0 : end * rate.den / rate.num))
                                   .append("s)"));
    }
    return at;
}

Checked<models::Rational> speed_ratio(double speed) {
    if (!within(speed, 0.05, 100.0)) {
        return std::unexpected(
            std::string("speed must be between 0.05 and 100 (got ").append(number_text(speed)).append(")"));
    }
    // Within 5..=10000 here, so no clamping to the 32-bit range is ever needed.
    const auto hundredths = static_cast<std::int32_t>(round_half_away(speed * 100.0));
    const std::int32_t divisor = std::gcd(hundredths, 100);
    return models::Rational{hundredths / divisor, 100 / divisor};
}

Checked<float> adjustment_value(double value, std::string_view field) {
    if (!within(value, -1.0, 1.0)) {
        return std::unexpected(
            std::string(field).append(" must be between -1 and 1 (got ").append(number_text(value)).append(")"));
    }
    return static_cast<float>(value);
}

Checked<models::Mask> mask_from_wire(const WireMask& wire) {
    const double feather = wire.feather.value_or(0.0);
    if (!within(feather, 0.0, 1.0)) return std::unexpected(between_zero_and_one("mask feather", feather));
    const models::Mask mask{static_cast<models::MaskKind>(wire.kind), static_cast<float>(feather),
                            wire.invert.value_or(false)};
    if (auto checked = mask.validate(); !checked) return std::unexpected(checked.error().message());
    return mask;
}

Checked<models::ChromaKey> chroma_from_wire(const WireChromaKey& wire) {
    const double strength = wire.strength.value_or(0.0);
    const double shadow = wire.shadow.value_or(0.0);
    if (!within(strength, 0.0, 1.0)) return std::unexpected(between_zero_and_one("chroma strength", strength));
    if (!within(shadow, 0.0, 1.0)) return std::unexpected(between_zero_and_one("chroma shadow", shadow));
    const models::ChromaKey key{models::Rgb{wire.rgb[0], wire.rgb[1], wire.rgb[2]}, static_cast<float>(strength),
                                static_cast<float>(shadow)};
    if (auto checked = key.validate(); !checked) return std::unexpected(checked.error().message());
    return key;
}

Checked<models::Filter> filter_from_wire(const WireFilter& wire) {
    const double intensity = wire.intensity.value_or(0.8);
    if (!within(intensity, 0.0, 1.0)) return std::unexpected(between_zero_and_one("filter intensity", intensity));
    models::Filter filter{wire.id, static_cast<float>(intensity)};
    auto checked = filter.validate();
    if (checked) return filter;
    if (models::FilterPreset::find(wire.id) != nullptr) return std::unexpected(checked.error().message());
    std::string text = "unknown filter '" + wire.id + "'; available filters: ";
    bool first = true;
    for (const models::FilterPreset& preset : models::FilterPreset::catalog()) {
        if (!first) text += ", ";
        first = false;
        text += preset.id;
    }
    return std::unexpected(std::move(text));
}

models::Generator generator_from_wire(const WireGenerator& wire, const models::Generator* current) {
    struct Lower {
        const models::Generator* current;

        models::Generator operator()(const WireGenerator::Text& text) const {
            const auto* was = current != nullptr ? current->get_if<models::Generator::Text>() : nullptr;
            return models::Generator{
                models::Generator::Text{text.content, was != nullptr ? was->style : models::TextStyle{}}};
        }
        models::Generator operator()(const WireGenerator::Solid& solid) const {
            const auto& c = solid.rgba;
            return models::Generator{models::Generator::SolidColor{models::Rgba{c[0], c[1], c[2], c[3]}}};
        }
        models::Generator operator()(const WireGenerator::Shape& wire_shape) const {
            const auto* was = current != nullptr ? current->get_if<models::Generator::Shape>() : nullptr;
            const auto size = [&](const std::optional<float>& given, const models::ScalarParam* old) {
                if (given) return *given;
                return old != nullptr ? old->value_at_f32(0.0) : 200.0f;
            };
            models::Generator::Shape shape;
            shape.shape = wire_shape.shape == WireShape::Ellipse ? models::ShapeKind{models::ShapeKind::Ellipse{}}
                                                                 : models::ShapeKind{models::ShapeKind::Rectangle{}};
            const auto& c = wire_shape.rgba;
            shape.rgba = models::ColorParam::constant(models::Rgba{c[0], c[1], c[2], c[3]});
            shape.width = models::ScalarParam::constant(size(wire_shape.width, was != nullptr ? &was->width : nullptr));
            shape.height =
                models::ScalarParam::constant(size(wire_shape.height, was != nullptr ? &was->height : nullptr));
            shape.corner_radius = was != nullptr ? was->corner_radius : models::ScalarParam::constant(0.0f);
            shape.stroke = was != nullptr ? was->stroke : std::nullopt;
            return models::Generator{std::move(shape)};
        }
    };
    return std::visit(Lower{current}, wire.form);
}

}  // namespace morvane::ai
