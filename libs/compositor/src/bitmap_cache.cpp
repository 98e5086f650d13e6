#include "bitmap_cache.hpp"

#include <algorithm>

namespace morvane::compositor::detail {

Texture* BitmapTextureCache::find(std::uint64_t key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        return nullptr;
    }
    it->second.used = frame_;
    return &it->second.texture;
}

Texture& BitmapTextureCache::insert(std::uint64_t key, Texture texture) {
    make_room(texture.bytes());
    bytes_ += texture.bytes();
    Entry& entry = entries_[key];
    bytes_ -= entry.texture.bytes();
    entry = Entry{std::move(texture), frame_, frame_};
    return entry.texture;
}

void BitmapTextureCache::make_room(VkDeviceSize wanted) {
    if (bytes_ + wanted <= BUDGET) {
        return;
    }
    // The previous frame has finished on the GPU (its fence was waited for before this one
    // began), so only this frame's entries are still needed.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> idle;  // last use, key
    for (const auto& [key, entry] : entries_) {
        if (entry.used != frame_) {
            idle.emplace_back(entry.used, key);
        }
    }
    std::ranges::sort(idle);
    for (const auto& [used, key] : idle) {
        if (bytes_ + wanted <= BUDGET) {
            break;
        }
        const auto it = entries_.find(key);
        bytes_ -= it->second.texture.bytes();
        entries_.erase(it);
    }
}

void BitmapTextureCache::abandon_frame() {
    std::erase_if(entries_, [this](const auto& item) {
        if (item.second.made != frame_) {
            return false;
        }
        bytes_ -= item.second.texture.bytes();
        return true;
    });
}

void BitmapTextureCache::clear() noexcept {
    entries_.clear();
    bytes_ = 0;
}

}  // namespace morvane::compositor::detail
