// Stored forms of a text clip's style: the style itself (every key may be missing), its three
// optional decorations (every key required) and its case and alignment names.
#pragma once

#include "morvane/core/json_record.hpp"
#include "morvane/models/persist/time_records.hpp"
#include "morvane/models/text_style.hpp"

namespace morvane::models {

core::json::Read<TextCase> read_stored(const core::json::Value& value, core::json::Tag<TextCase>);
void write_stored(core::json::Writer& w, TextCase text_case);

core::json::Read<TextAlignH> read_stored(const core::json::Value& value, core::json::Tag<TextAlignH>);
void write_stored(core::json::Writer& w, TextAlignH align);

core::json::Read<TextAlignV> read_stored(const core::json::Value& value, core::json::Tag<TextAlignV>);
void write_stored(core::json::Writer& w, TextAlignV align);

core::json::Read<TextStroke> read_stored(const core::json::Value& value, core::json::Tag<TextStroke>);
void write_stored(core::json::Writer& w, const TextStroke& stroke);

core::json::Read<TextBackground> read_stored(const core::json::Value& value, core::json::Tag<TextBackground>);
void write_stored(core::json::Writer& w, const TextBackground& background);

core::json::Read<TextShadow> read_stored(const core::json::Value& value, core::json::Tag<TextShadow>);
void write_stored(core::json::Writer& w, const TextShadow& shadow);

core::json::Read<TextStyle> read_stored(const core::json::Value& value, core::json::Tag<TextStyle>);
void write_stored(core::json::Writer& w, const TextStyle& style);

}  // namespace morvane::models
