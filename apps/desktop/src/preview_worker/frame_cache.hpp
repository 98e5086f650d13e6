// Rendered preview frames of the open project, kept under (tick, revision, size) so that any edit
// makes older frames unreachable, bounded by bytes with the least recently used frame going
// first. Pixels are shared: evicting a frame never frees what the UI still shows.
#pragma once

#include "morvane/core/image.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace morvane::desktop {

// A rendered frame; its pixels are never changed once made.
using FramePixels = std::shared_ptr<const core::RgbaImage>;

struct FrameKey {
    std::int64_t tick = 0;
    std::uint64_t revision = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const FrameKey&) const = default;
};

struct FrameCacheStats {
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    bool operator==(const FrameCacheStats&) const = default;
};

// Preview worker thread.
class FrameCache {
public:
    static constexpr std::uint64_t kByteCap = 268'435'456;  // 256 MiB

    // A hit counts as a use.
    std::optional<FramePixels> find(const FrameKey& key);
    // Replaces a frame under the same key, then evicts the least recently used frames while the
    // total is over the cap and more than one frame is held.
    void insert(const FrameKey& key, FramePixels frame);
    FrameCacheStats stats() const noexcept { return {entries_.size(), total_bytes_}; }
    // What it held before.
    FrameCacheStats clear();

private:
    struct KeyHash {
        std::size_t operator()(const FrameKey& key) const noexcept;
    };
    struct Entry {
        std::uint64_t stamp = 0;
        FramePixels frame;
    };

    std::unordered_map<FrameKey, Entry, KeyHash> entries_;
    std::uint64_t total_bytes_ = 0;
    std::uint64_t use_clock_ = 0;
};

}  // namespace morvane::desktop
