// A media file the user named, resolved to where it really lives (the absolute path with every
// link resolved) and probed there. Resolving opens nothing, so a FIFO or a device never blocks;
// the probe refuses anything but a regular file before it reads.
#pragma once

#include <expected>
#include <filesystem>

#include "morvane/engine/error.hpp"
#include "morvane/models/project.hpp"

namespace morvane::engine {

// A missing or unreachable file is the platform's error text alone, and draws no media id; the
// record's path is the canonical one.
std::expected<models::MediaSource, EngineError> probe_media_file(const std::filesystem::path& path);

}  // namespace morvane::engine
