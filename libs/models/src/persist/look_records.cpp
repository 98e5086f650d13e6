#include "morvane/models/persist/look_records.hpp"

namespace morvane::models {

namespace json = core::json;
using json::omit_when_absent;
using json::omit_when_equal;
using json::Presence;
using json::Read;
using json::Value;
using json::Writer;

namespace {

constexpr Presence kDefaulted = Presence::Defaulted;

const json::Field<CropRect> kCropFields[] = {
    json::field<&CropRect::x>("x"),
    json::field<&CropRect::y>("y"),
    json::field<&CropRect::w>("w"),
    json::field<&CropRect::h>("h"),
};
const json::Record<CropRect> kCrop{"CropRect", kCropFields};

constexpr json::Variant kMaskKinds[] = {{"linear"}, {"mirror"}, {"circle"}, {"rectangle"}, {"heart"}, {"star"}};
using MaskKindCodec = json::UnitEnumCodec<MaskKind, kMaskKinds>;

const json::Field<Mask> kMaskFields[] = {
    json::field<&Mask::kind>("kind"),
    json::field<&Mask::feather>("feather", kDefaulted, omit_when_equal<&Mask::feather, 0.0f>),
    json::field<&Mask::invert>("invert", kDefaulted, omit_when_equal<&Mask::invert, false>),
};
const json::Record<Mask> kMask{"Mask", kMaskFields};

const json::Field<ChromaKey> kChromaFields[] = {
    json::field<&ChromaKey::rgb>("rgb"),
    json::field<&ChromaKey::strength>("strength", kDefaulted, omit_when_equal<&ChromaKey::strength, 0.0f>),
    json::field<&ChromaKey::shadow>("shadow", kDefaulted, omit_when_equal<&ChromaKey::shadow, 0.0f>),
};
const json::Record<ChromaKey> kChroma{"ChromaKey", kChromaFields};

const json::Field<Filter> kFilterFields[] = {
    json::field<&Filter::id>("id"),
    json::field<&Filter::intensity>("intensity", kDefaulted, omit_when_equal<&Filter::intensity, 0.8f>),
};
const json::Record<Filter> kFilter{"Filter", kFilterFields};

const json::Field<Lut> kLutFields[] = {
    json::field<&Lut::path, json::PathTextCodec<json::PathText::ReadAsString>>("path"),
    json::field<&Lut::intensity>("intensity", kDefaulted, omit_when_equal<&Lut::intensity, 0.8f>),
};
const json::Record<Lut> kLut{"Lut", kLutFields};

template <float ColorAdjustments::*Slider>
constexpr json::Field<ColorAdjustments> slider(std::string_view name) {
    return json::field<Slider>(name, kDefaulted, omit_when_equal<Slider, 0.0f>);
}
const json::Field<ColorAdjustments> kAdjustFields[] = {
    slider<&ColorAdjustments::brightness>("brightness"),   slider<&ColorAdjustments::contrast>("contrast"),
    slider<&ColorAdjustments::saturation>("saturation"),   slider<&ColorAdjustments::exposure>("exposure"),
    slider<&ColorAdjustments::temperature>("temperature"),
};
const json::Record<ColorAdjustments> kAdjust{"ColorAdjustments", kAdjustFields};

const json::Field<EffectInstance> kEffectFields[] = {
    json::field<&EffectInstance::effect_id>("effect_id"),
    json::field<&EffectInstance::params>("params", kDefaulted,
                                         [](const EffectInstance& e) { return e.params.entries.empty(); }),
};
const json::Record<EffectInstance> kEffect{"EffectInstance", kEffectFields};

const json::Field<AnimationRef> kAnimationFields[] = {json::field<&AnimationRef::id>("id")};
const json::Record<AnimationRef> kAnimation{"AnimationRef", kAnimationFields};

constexpr json::Variant kAudioRoles[] = {{"music"}, {"sfx"}, {"voiceover"}, {"extracted"}};
constexpr json::Variant kStabilizeLevels[] = {{"recommended"}, {"smooth"}, {"max_smooth"}};
constexpr json::Variant kSlotMedia[] = {{"any"}, {"video_only"}, {"image_only"}, {"audio_only"}};

const json::Field<Replaceable> kSlotFields[] = {
    json::field<&Replaceable::order>("order"),
    json::field<&Replaceable::accepts>("accepts", kDefaulted),
    json::field<&Replaceable::label>("label", kDefaulted, omit_when_absent<&Replaceable::label>),
};
const json::Record<Replaceable> kSlot{"Replaceable", kSlotFields};

}  // namespace

Read<CropRect> read_stored(const Value& value, json::Tag<CropRect>) { return json::read_record(value, kCrop); }
void write_stored(Writer& w, const CropRect& crop) { json::write_record(w, crop, kCrop); }

Read<MaskKind> read_stored(const Value& value, json::Tag<MaskKind>) { return MaskKindCodec::read(value); }
void write_stored(Writer& w, MaskKind kind) { MaskKindCodec::write(w, kind); }

Read<Mask> read_stored(const Value& value, json::Tag<Mask>) { return json::read_record(value, kMask); }
void write_stored(Writer& w, const Mask& mask) { json::write_record(w, mask, kMask); }

Read<Rgb> read_stored(const Value& value, json::Tag<Rgb>) {
    const auto channels = json::read_fixed_array<std::uint8_t, 3>(value, json::read_integer<std::uint8_t>);
    if (!channels) return std::unexpected(channels.error());
    return Rgb{(*channels)[0], (*channels)[1], (*channels)[2]};
}

void write_stored(Writer& w, const Rgb& color) {
    w.begin_array();
    for (std::uint8_t channel : {color.r, color.g, color.b}) w.unsigned_integer(channel);
    w.end_array();
}

Read<ChromaKey> read_stored(const Value& value, json::Tag<ChromaKey>) { return json::read_record(value, kChroma); }
void write_stored(Writer& w, const ChromaKey& key) { json::write_record(w, key, kChroma); }

Read<Filter> read_stored(const Value& value, json::Tag<Filter>) { return json::read_record(value, kFilter); }
void write_stored(Writer& w, const Filter& filter) { json::write_record(w, filter, kFilter); }

Read<Lut> read_stored(const Value& value, json::Tag<Lut>) { return json::read_record(value, kLut); }
void write_stored(Writer& w, const Lut& lut) { json::write_record(w, lut, kLut); }

Read<ColorAdjustments> read_stored(const Value& value, json::Tag<ColorAdjustments>) {
    return json::read_record(value, kAdjust);
}
void write_stored(Writer& w, const ColorAdjustments& adjust) { json::write_record(w, adjust, kAdjust); }

Read<EffectParams> read_stored(const Value& value, json::Tag<EffectParams>) {
    EffectParams params;
    const auto read = json::read_map(
        value, json::read_string, [](const Value& v) { return persist::read<ScalarParam>(v); },
        [&](std::string name, ScalarParam param) {
            params.entries.insert_or_assign(std::move(name), std::move(param));
        });
    if (!read) return std::unexpected(read.error());
    return params;
}

void write_stored(Writer& w, const EffectParams& params) {
    json::write_sorted_entries(w, params.entries, [](Writer& out, const ScalarParam& p) { write_stored(out, p); });
}

Read<EffectInstance> read_stored(const Value& value, json::Tag<EffectInstance>) {
    return json::read_record(value, kEffect);
}
void write_stored(Writer& w, const EffectInstance& effect) { json::write_record(w, effect, kEffect); }

Read<AnimationRef> read_stored(const Value& value, json::Tag<AnimationRef>) {
    return json::read_record(value, kAnimation);
}
void write_stored(Writer& w, const AnimationRef& animation) { json::write_record(w, animation, kAnimation); }

Read<AudioRole> read_stored(const Value& value, json::Tag<AudioRole>) {
    return json::UnitEnumCodec<AudioRole, kAudioRoles>::read(value);
}
void write_stored(Writer& w, AudioRole role) { json::UnitEnumCodec<AudioRole, kAudioRoles>::write(w, role); }

Read<StabilizeLevel> read_stored(const Value& value, json::Tag<StabilizeLevel>) {
    return json::UnitEnumCodec<StabilizeLevel, kStabilizeLevels>::read(value);
}
void write_stored(Writer& w, StabilizeLevel level) {
    json::UnitEnumCodec<StabilizeLevel, kStabilizeLevels>::write(w, level);
}

Read<SlotMedia> read_stored(const Value& value, json::Tag<SlotMedia>) {
    return json::UnitEnumCodec<SlotMedia, kSlotMedia>::read(value);
}
void write_stored(Writer& w, SlotMedia accepts) { json::UnitEnumCodec<SlotMedia, kSlotMedia>::write(w, accepts); }

Read<Replaceable> read_stored(const Value& value, json::Tag<Replaceable>) { return json::read_record(value, kSlot); }
void write_stored(Writer& w, const Replaceable& slot) { json::write_record(w, slot, kSlot); }

}  // namespace morvane::models
