#include "morvane/models/stickers.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace morvane::models {
namespace {

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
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

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The offset of the data of the first PNG chunk of that type, or 0 when there is none.
std::size_t png_chunk(std::span<const std::uint8_t> image, const char* type) {
    for (std::size_t at = 8; at + 8 <= image.size(); at += 12 + be32(image, at)) {
        if (std::string(image.begin() + at + 4, image.begin() + at + 8) == type) {
            return at + 8;
        }
    }
    return 0;
}

// What the real decoder reads from the picture: "width,height,pixel format,frames".
std::string probe(const StickerAsset& asset) {
    const auto path =
        std::filesystem::temp_directory_path() / ("sticker-" + std::to_string(::getpid()) + "-" +
                                                  std::string(asset.id) + (asset.image[0] == 'G' ? ".gif" : ".png"));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(asset.image.data()), static_cast<std::streamsize>(asset.image.size()));
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=width,height,pix_fmt,nb_read_frames -of csv=p=0 '" +
        path.string() + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        ::pclose(pipe);
    }
    std::filesystem::remove(path);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST(Stickers, PicturesDecodeWithTheirSizesAndFrames) {
    const struct {
        const char* id;
        const char* probed;
    } rows[] = {
        {"heart", "256,256,rgba,1"},      {"star", "256,256,rgba,1"},        {"smiley", "256,256,rgba,1"},
        {"bolt", "256,256,rgba,1"},       {"bubble", "256,256,rgba,1"},      {"flower", "256,256,rgba,1"},
        {"star_spin", "128,128,bgra,12"}, {"heart_beat", "128,128,rgba,12"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(probe(*stickers::builtin(row.id)), row.probed) << row.id;
    }
}

// 8-bit RGBA PNGs without interlacing; the animations run 12 frames of 80 ms and loop forever,
// the GIF over a 256-colour table with a transparent index.
TEST(Stickers, PictureFormats) {
    for (const StickerAsset& asset : stickers::all()) {
        const auto image = asset.image;
        if (image[0] == 0x89) {
            const std::size_t header = png_chunk(image, "IHDR");
            ASSERT_NE(header, 0u) << asset.id;
            EXPECT_EQ(image[header + 8], 8) << asset.id;   // bit depth
            EXPECT_EQ(image[header + 9], 6) << asset.id;   // RGBA
            EXPECT_EQ(image[header + 12], 0) << asset.id;  // not interlaced
            const std::size_t control = png_chunk(image, "acTL");
            EXPECT_EQ(control != 0, asset.animated) << asset.id;
            if (control != 0) {
                EXPECT_EQ(be32(image, control + 4), 0u) << "plays forever";
                const std::size_t frame = png_chunk(image, "fcTL");
                ASSERT_NE(frame, 0u);
                EXPECT_EQ((image[frame + 20] << 8) | image[frame + 21], 80);
                EXPECT_EQ((image[frame + 22] << 8) | image[frame + 23], 1000);
            }
            continue;
        }
        EXPECT_EQ(image[10] & 0x87, 0x87) << "a global table of 256 colours";
        const std::size_t after_table = 13 + 256 * 3;
        const std::string loop(image.begin() + after_table + 3, image.begin() + after_table + 14);
        EXPECT_EQ(loop, "NETSCAPE2.0");
        EXPECT_EQ(le16(image, after_table + 16), 0) << "loops forever";
        const std::size_t control = after_table + 19;  // the first frame's graphic control block
        ASSERT_EQ(image[control], 0x21);
        ASSERT_EQ(image[control + 1], 0xF9);
        EXPECT_EQ(image[control + 3] & 1, 1) << "transparent index";
        EXPECT_EQ(le16(image, control + 4), 8) << "80 ms";
    }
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
        {"heart", "Heart", 256, false, "\x89PNG", 1},
        {"star", "Star", 256, false, "\x89PNG", 1},
        {"smiley", "Smiley", 256, false, "\x89PNG", 1},
        {"bolt", "Lightning Bolt", 256, false, "\x89PNG", 1},
        {"bubble", "Speech Bubble", 256, false, "\x89PNG", 1},
        {"flower", "Flower", 256, false, "\x89PNG", 1},
        {"star_spin", "Spinning Star", 128, true, "GIF89a", 12},
        {"heart_beat", "Beating Heart", 128, true, "\x89PNG", 12},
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
