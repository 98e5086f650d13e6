// The stored form of a media pool entry: where the file lies and what it holds. Its path must be
// valid UTF-8 to be written; reading its id raises the media id counter.
#pragma once

#include "morvane/core/json_record.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/persist/time_records.hpp"

namespace morvane::models {

core::json::Read<MediaSource> read_stored(const core::json::Value& value, core::json::Tag<MediaSource>);
void write_stored(core::json::Writer& w, const MediaSource& source);

}  // namespace morvane::models
