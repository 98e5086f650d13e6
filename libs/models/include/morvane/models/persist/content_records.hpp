// Stored forms of what a clip shows: a media range or generated content, with the shape outline
// (including free-form paths) and the shape stroke. Reading a media range raises the media id
// counter.
#pragma once

#include "morvane/core/json_record.hpp"
#include "morvane/models/generator.hpp"
#include "morvane/models/persist/text_records.hpp"
#include "morvane/models/persist/time_records.hpp"

namespace morvane::models {

core::json::Read<ShapePathPoint> read_stored(const core::json::Value& value, core::json::Tag<ShapePathPoint>);
void write_stored(core::json::Writer& w, const ShapePathPoint& point);

core::json::Read<ShapePath> read_stored(const core::json::Value& value, core::json::Tag<ShapePath>);
void write_stored(core::json::Writer& w, const ShapePath& path);

core::json::Read<ShapeStroke> read_stored(const core::json::Value& value, core::json::Tag<ShapeStroke>);
void write_stored(core::json::Writer& w, const ShapeStroke& stroke);

core::json::Read<ShapeKind> read_stored(const core::json::Value& value, core::json::Tag<ShapeKind>);
void write_stored(core::json::Writer& w, const ShapeKind& shape);

// A bare name for the alternatives without members (and "Sticker", read as an empty asset), or
// an object whose first key in byte order names the alternative; it has texts of its own.
core::json::Read<Generator> read_stored(const core::json::Value& value, core::json::Tag<Generator>);
void write_stored(core::json::Writer& w, const Generator& generator);

core::json::Read<ClipSource> read_stored(const core::json::Value& value, core::json::Tag<ClipSource>);
void write_stored(core::json::Writer& w, const ClipSource& source);

}  // namespace morvane::models
