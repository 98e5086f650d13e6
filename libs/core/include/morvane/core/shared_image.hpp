// A finished picture shared, never changed, between the cache that made it and the frames that
// draw it. Its key names its pixels for the life of the process, so whatever is made from it
// (a texture on the GPU) stays good while the key is the same.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "morvane/core/image.hpp"

namespace morvane::core {

struct SharedImage {
    std::shared_ptr<const RgbaImage> image;
    std::uint64_t key = 0;  // never 0 once made

    // Takes a key no other image of the process has. Any thread.
    static SharedImage make(RgbaImage pixels) {
        static std::atomic<std::uint64_t> last_key{0};
        return {std::make_shared<const RgbaImage>(std::move(pixels)),
                last_key.fetch_add(1, std::memory_order_relaxed) + 1};
    }

    // The pixels; the empty image when there are none.
    const RgbaImage& pixels() const noexcept {
        static const RgbaImage none;
        return image ? *image : none;
    }
};

}  // namespace morvane::core
