#include "morvane/models/persist/text_records.hpp"

namespace morvane::models {

namespace json = core::json;
using json::Presence;
using json::Read;
using json::Value;
using json::Writer;

namespace {

constexpr Presence kDefaulted = Presence::Defaulted;

constexpr json::Variant kCases[] = {{"Normal"}, {"Upper"}, {"Lower"}, {"Title"}};
constexpr json::Variant kAlignH[] = {{"Left"}, {"Center"}, {"Right"}};
constexpr json::Variant kAlignV[] = {{"Top"}, {"Middle"}, {"Bottom"}};

const json::Field<TextStroke> kStrokeFields[] = {
    json::field<&TextStroke::rgba>("rgba"),
    json::field<&TextStroke::width>("width"),
};
const json::Record<TextStroke> kStroke{"TextStroke", kStrokeFields};

const json::Field<TextBackground> kBackgroundFields[] = {
    json::field<&TextBackground::rgba>("rgba"),
    json::field<&TextBackground::radius>("radius"),
};
const json::Record<TextBackground> kBackground{"TextBackground", kBackgroundFields};

const json::Field<TextShadow> kShadowFields[] = {
    json::field<&TextShadow::rgba>("rgba"),
    json::field<&TextShadow::blur>("blur"),
    json::field<&TextShadow::distance>("distance"),
};
const json::Record<TextShadow> kShadow{"TextShadow", kShadowFields};

// The decorations are written as null when absent; only the preset id is left out.
const json::Field<TextStyle> kStyleFields[] = {
    json::field<&TextStyle::font>("font", kDefaulted),
    json::field<&TextStyle::size>("size", kDefaulted),
    json::field<&TextStyle::bold>("bold", kDefaulted),
    json::field<&TextStyle::italic>("italic", kDefaulted),
    json::field<&TextStyle::underline>("underline", kDefaulted),
    json::field<&TextStyle::text_case>("case", kDefaulted),
    json::field<&TextStyle::fill>("fill", kDefaulted),
    json::field<&TextStyle::letter_spacing>("letter_spacing", kDefaulted),
    json::field<&TextStyle::line_spacing>("line_spacing", kDefaulted),
    json::field<&TextStyle::align_h>("align_h", kDefaulted),
    json::field<&TextStyle::align_v>("align_v", kDefaulted),
    json::field<&TextStyle::wrap>("wrap", kDefaulted),
    json::field<&TextStyle::stroke>("stroke", kDefaulted),
    json::field<&TextStyle::background>("background", kDefaulted),
    json::field<&TextStyle::shadow>("shadow", kDefaulted),
    json::field<&TextStyle::effect_preset>("effect_preset", kDefaulted,
                                           json::omit_when_absent<&TextStyle::effect_preset>),
};
const json::Record<TextStyle> kStyle{"TextStyle", kStyleFields};

}  // namespace

Read<TextCase> read_stored(const Value& value, json::Tag<TextCase>) {
    return json::UnitEnumCodec<TextCase, kCases>::read(value);
}
void write_stored(Writer& w, TextCase text_case) { json::UnitEnumCodec<TextCase, kCases>::write(w, text_case); }

Read<TextAlignH> read_stored(const Value& value, json::Tag<TextAlignH>) {
    return json::UnitEnumCodec<TextAlignH, kAlignH>::read(value);
}
void write_stored(Writer& w, TextAlignH align) { json::UnitEnumCodec<TextAlignH, kAlignH>::write(w, align); }

Read<TextAlignV> read_stored(const Value& value, json::Tag<TextAlignV>) {
    return json::UnitEnumCodec<TextAlignV, kAlignV>::read(value);
}
void write_stored(Writer& w, TextAlignV align) { json::UnitEnumCodec<TextAlignV, kAlignV>::write(w, align); }

Read<TextStroke> read_stored(const Value& value, json::Tag<TextStroke>) { return json::read_record(value, kStroke); }
void write_stored(Writer& w, const TextStroke& stroke) { json::write_record(w, stroke, kStroke); }

Read<TextBackground> read_stored(const Value& value, json::Tag<TextBackground>) {
    return json::read_record(value, kBackground);
}
void write_stored(Writer& w, const TextBackground& background) { json::write_record(w, background, kBackground); }

Read<TextShadow> read_stored(const Value& value, json::Tag<TextShadow>) { return json::read_record(value, kShadow); }
void write_stored(Writer& w, const TextShadow& shadow) { json::write_record(w, shadow, kShadow); }

Read<TextStyle> read_stored(const Value& value, json::Tag<TextStyle>) { return json::read_record(value, kStyle); }
void write_stored(Writer& w, const TextStyle& style) { json::write_record(w, style, kStyle); }

}  // namespace morvane::models
