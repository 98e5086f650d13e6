// The built-in stickers: eight small pictures shipped inside the program, looked up by id. The
// pictures are drawn and encoded once, on first use, so the repository holds no image files.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace morvane::models {

struct StickerAsset {
    std::string_view id;
    std::string_view label;
    std::span<const std::uint8_t> image;  // an encoded PNG, animated PNG or GIF file
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool animated = false;
};

namespace stickers {

// The sticker whose id equals `id` byte for byte, or none. Any thread.
const StickerAsset* builtin(std::string_view id);

// All eight, in table order.
std::span<const StickerAsset> all();

}  // namespace stickers

}  // namespace morvane::models
