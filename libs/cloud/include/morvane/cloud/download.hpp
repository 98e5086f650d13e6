// One remote file fetched over HTTP into a local path: written to a ".part" sibling and renamed
// into place only when the whole body has arrived, with progress, a shared cancel flag and no
// partial file left behind on failure.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/cloud/cloud_error.hpp"

namespace morvane::cloud {

namespace download {

using Progress = std::function<void(float fraction)>;

struct DownloadLimits {
    std::chrono::seconds connect{15};
    // A body that delivers nothing for this long is a failed read.
    std::chrono::seconds stall{60};
};

// The "Content-Length" value as a total: digits with an optional leading "+"; anything else,
// or a value beyond 64 bits, is 0 (unknown).
std::uint64_t parse_content_length(std::string_view value);

// GETs `url` (http or https only) into `target` through its ".part" sibling. `progress` gets
// received ÷ total after every chunk when the total is known.
std::expected<void, CloudError> download_to_path(const std::string& url, const std::filesystem::path& target,
                                                 const std::atomic<bool>& cancel, const Progress& progress,
                                                 const DownloadLimits& limits = {});

// The reporting callbacks' filter: a fraction goes on once it reaches the end of the announced
// length, or once it has grown by at least 0.05 since the last one that went on.
class ProgressThrottle {
public:
    // The fraction to forward, if any.
    std::optional<float> offer(float fraction);

private:
    float last_ = 0.0F;
};

// `forward` behind a fresh throttle, as a progress callback for one download.
Progress throttled(std::function<void(float)> forward);

}  // namespace download

namespace catalog {

// Whether a downloaded file matches the catalog's SHA-256 text: always for an empty text, else
// the digest equals the text ignoring ASCII case; never for a file that cannot be read.
bool checksum_matches(const std::filesystem::path& path, std::string_view expected);

}  // namespace catalog

}  // namespace morvane::cloud
