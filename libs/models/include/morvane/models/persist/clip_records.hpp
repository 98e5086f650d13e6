// The stored form of one clip: 31 keys in declaration order, those holding their defaults left
// out, `link` always written (null without a group). Reading raises the clip id counter and, for
// a linked clip, the link group counter.
#pragma once

#include "morvane/core/json_record.hpp"
#include "morvane/models/clip.hpp"
#include "morvane/models/persist/content_records.hpp"
#include "morvane/models/persist/look_records.hpp"
#include "morvane/models/persist/time_records.hpp"

namespace morvane::models {

core::json::Read<Clip> read_stored(const core::json::Value& value, core::json::Tag<Clip>);
void write_stored(core::json::Writer& w, const Clip& clip);

}  // namespace morvane::models
