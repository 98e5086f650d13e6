// The one way a media file becomes a media-pool record: the decoder's probe describes the file
// and the record gets a fresh media id. Nothing here reads or changes a project; the caller adds
// the record to the pool and records the undo entry.
#pragma once

#include <expected>
#include <string_view>

#include "morvane/engine/error.hpp"
#include "morvane/models/project.hpp"

namespace morvane::engine {

// A still image lasts 5000 ticks at 1000/1; video and sound last their probed frame count (never
// below 0) at the probed rate. The path is stored as given, byte for byte. A failed probe is the
// decoder's error and draws no id. Any thread.
std::expected<models::MediaSource, EngineError> probe_media_source(std::string_view path);

}  // namespace morvane::engine
