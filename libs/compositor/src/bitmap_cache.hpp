// The textures of keyed bitmaps, kept across frames so that a picture drawn frame after frame
// is premultiplied and uploaded once. Bounded by the device memory the textures take; the
// entries used least recently go first, never one the frame being recorded uses.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "resources.hpp"

namespace morvane::compositor::detail {

class BitmapTextureCache {
public:
    static constexpr VkDeviceSize BUDGET = VkDeviceSize{256} << 20;

    // Opens a frame: entries made or used from here on belong to it. Renderer thread.
    void begin_frame() noexcept { ++frame_; }
    // The texture of `key`, ready for sampling, or nullptr.
    Texture* find(std::uint64_t key);
    // Keeps a texture whose upload the frame has recorded; makes room first.
    Texture& insert(std::uint64_t key, Texture texture);
    // Forgets the entries this frame made: their uploads were never submitted.
    void abandon_frame();
    // Drops every entry (the device refused memory: room for the next frame).
    void clear() noexcept;

    std::size_t size() const noexcept { return entries_.size(); }
    VkDeviceSize bytes() const noexcept { return bytes_; }

private:
    struct Entry {
        Texture texture;
        std::uint64_t used = 0;  // the last frame that drew it
        std::uint64_t made = 0;  // the frame that uploaded it
    };

    void make_room(VkDeviceSize wanted);

    std::unordered_map<std::uint64_t, Entry> entries_;
    VkDeviceSize bytes_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace morvane::compositor::detail
