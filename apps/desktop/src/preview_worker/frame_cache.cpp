#include "preview_worker/frame_cache.hpp"

#include <algorithm>
#include <functional>

namespace morvane::desktop {
namespace {

std::uint64_t bytes_of(const FramePixels& frame) { return frame ? std::uint64_t{frame->width} * frame->height * 4 : 0; }

}  // namespace

std::size_t FrameCache::KeyHash::operator()(const FrameKey& key) const noexcept {
    std::size_t seed = std::hash<std::int64_t>{}(key.tick);
    const auto mix = [&seed](std::uint64_t value) {
        seed ^= std::hash<std::uint64_t>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(key.revision);
    mix((std::uint64_t{key.width} << 32) | key.height);
    return seed;
}

std::optional<FramePixels> FrameCache::find(const FrameKey& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    found->second.stamp = ++use_clock_;
    return found->second.frame;
}

void FrameCache::insert(const FrameKey& key, FramePixels frame) {
    const std::uint64_t stamp = ++use_clock_;
    const std::uint64_t added = bytes_of(frame);
    auto [at, inserted] = entries_.try_emplace(key);
    if (!inserted) {
        total_bytes_ -= bytes_of(at->second.frame);
    }
    at->second = Entry{stamp, std::move(frame)};
    total_bytes_ += added;
    while (total_bytes_ > kByteCap && entries_.size() >= 2) {
        const auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.stamp < b.second.stamp;
        });
        total_bytes_ -= bytes_of(oldest->second.frame);
        entries_.erase(oldest);
    }
}

FrameCacheStats FrameCache::clear() {
    const FrameCacheStats held = stats();
    entries_.clear();
    total_bytes_ = 0;
    use_clock_ = 0;
    return held;
}

}  // namespace morvane::desktop
