// Stored forms of a clip's look values (crop, mask, chroma key, filter, LUT, colour
// adjustments) and of its effect chain, animations, audio role, stabilisation and template
// slot. Read and written through core::json::Codec<T> or persist::read / write.
#pragma once

#include "morvane/core/json_record.hpp"
#include "morvane/models/clip.hpp"
#include "morvane/models/effect.hpp"
#include "morvane/models/looks.hpp"
#include "morvane/models/persist/time_records.hpp"
#include "morvane/models/slot_media.hpp"

namespace morvane::models {

core::json::Read<CropRect> read_stored(const core::json::Value& value, core::json::Tag<CropRect>);
void write_stored(core::json::Writer& w, const CropRect& crop);

core::json::Read<MaskKind> read_stored(const core::json::Value& value, core::json::Tag<MaskKind>);
void write_stored(core::json::Writer& w, MaskKind kind);

core::json::Read<Mask> read_stored(const core::json::Value& value, core::json::Tag<Mask>);
void write_stored(core::json::Writer& w, const Mask& mask);

// [r, g, b]: exactly three integers from 0 to 255.
core::json::Read<Rgb> read_stored(const core::json::Value& value, core::json::Tag<Rgb>);
void write_stored(core::json::Writer& w, const Rgb& color);

core::json::Read<ChromaKey> read_stored(const core::json::Value& value, core::json::Tag<ChromaKey>);
void write_stored(core::json::Writer& w, const ChromaKey& key);

core::json::Read<Filter> read_stored(const core::json::Value& value, core::json::Tag<Filter>);
void write_stored(core::json::Writer& w, const Filter& filter);

core::json::Read<Lut> read_stored(const core::json::Value& value, core::json::Tag<Lut>);
void write_stored(core::json::Writer& w, const Lut& lut);

core::json::Read<ColorAdjustments> read_stored(const core::json::Value& value, core::json::Tag<ColorAdjustments>);
void write_stored(core::json::Writer& w, const ColorAdjustments& adjust);

// Parameter values as [name, value] pairs in ascending byte order of the names.
core::json::Read<EffectParams> read_stored(const core::json::Value& value, core::json::Tag<EffectParams>);
void write_stored(core::json::Writer& w, const EffectParams& params);

core::json::Read<EffectInstance> read_stored(const core::json::Value& value, core::json::Tag<EffectInstance>);
void write_stored(core::json::Writer& w, const EffectInstance& effect);

core::json::Read<AnimationRef> read_stored(const core::json::Value& value, core::json::Tag<AnimationRef>);
void write_stored(core::json::Writer& w, const AnimationRef& animation);

core::json::Read<AudioRole> read_stored(const core::json::Value& value, core::json::Tag<AudioRole>);
void write_stored(core::json::Writer& w, AudioRole role);

core::json::Read<StabilizeLevel> read_stored(const core::json::Value& value, core::json::Tag<StabilizeLevel>);
void write_stored(core::json::Writer& w, StabilizeLevel level);

core::json::Read<SlotMedia> read_stored(const core::json::Value& value, core::json::Tag<SlotMedia>);
void write_stored(core::json::Writer& w, SlotMedia accepts);

core::json::Read<Replaceable> read_stored(const core::json::Value& value, core::json::Tag<Replaceable>);
void write_stored(core::json::Writer& w, const Replaceable& slot);

}  // namespace morvane::models
