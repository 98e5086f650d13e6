#include "morvane/models/stickers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvane::models {
namespace {

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The number of frames an image file announces: acTL for an animated PNG, image descriptors
// (found by walking the block structure) for a GIF, 1 for a still PNG.
std::uint32_t frame_count(std::span<const std::uint8_t> image) {
    if (image[0] == 0x89) {
        for (std::size_t at = 8; at + 8 <= image.size();) {
            const std::uint32_t length = be32(image, at);
            if (std::string(image.begin() + at + 4, image.begin() + at + 8) == "acTL") {
                return be32(image, at + 8);
            }
            at += 12 + length;
        }
        return 1;
    }
    std::uint32_t frames = 0;
    std::size_t at = 13 + 256 * 3;
    const auto skip_blocks = [&] {
        while (image[at] != 0) at += image[at] + 1;
        ++at;
    };
    while (image[at] != 0x3B) {
        if (image[at] == 0x21) {
            at += 2;
            skip_blocks();
        } else {
            ++frames;
            at += 11;  // descriptor, then the LZW minimum code size
            skip_blocks();
        }
    }
    return frames;
}

TEST(Stickers, BuiltinTable) {
    const struct {
        const char* id;
        const char* label;
        std::uint32_t size;
        bool animated;
        const char* magic;
        std::uint32_t frames;
    } rows[] = {
        {"heart", "Heart", 256, false, "\x89PNG", 1},        {"star", "Star", 256, false, "\x89PNG", 1},
        {"smiley", "Smiley", 256, false, "\x89PNG", 1},      {"bolt", "Lightning Bolt", 256, false, "\x89PNG", 1},
        {"bubble", "Speech Bubble", 256, false, "\x89PNG", 1}, {"flower", "Flower", 256, false, "\x89PNG", 1},
        {"star_spin", "Spinning Star", 128, true, "GIF89a", 12}, {"heart_beat", "Beating Heart", 128, true, "\x89PNG", 12},
    };
    ASSERT_EQ(stickers::all().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto& row = rows[i];
        const StickerAsset* asset = stickers::builtin(row.id);
        ASSERT_NE(asset, nullptr) << row.id;
        EXPECT_EQ(asset, &stickers::all()[i]);
        EXPECT_EQ(asset->label, row.label);
        EXPECT_EQ(asset->width, row.size);
        EXPECT_EQ(asset->height, row.size);
        EXPECT_EQ(asset->animated, row.animated);
        const std::string magic(row.magic);
        ASSERT_GT(asset->image.size(), 100u);
        EXPECT_EQ(std::string(asset->image.begin(), asset->image.begin() + magic.size()), magic) << row.id;
        if (magic[0] == '\x89') {
            EXPECT_EQ(be32(asset->image, 16), row.size);
            EXPECT_EQ(be32(asset->image, 20), row.size);
        } else {
            EXPECT_EQ(asset->image[6] | (asset->image[7] << 8), static_cast<int>(row.size));
        }
        EXPECT_EQ(frame_count(asset->image), row.frames) << row.id;
    }
    for (const char* unknown : {"Heart", "heart ", "", "none"}) {
        EXPECT_EQ(stickers::builtin(unknown), nullptr) << unknown;
    }
}

}  // namespace
}  // namespace morvane::models
