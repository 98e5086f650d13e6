// Animated stickers made on the fly: GIFs through giflib's encoder and animated PNGs assembled
// from frames that libpng encoded.
#pragma once

#include "image_test_media.hpp"

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace morvane::decoder::testing {

struct GifFrame {
    std::uint16_t x = 0, y = 0, width = 1, height = 1;
    std::vector<std::uint8_t> indices;  // width * height palette indices, rows top to bottom
    int delay = 0;                      // hundredths of a second
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlaced = false;
};

// A GIF with one global palette; `palette` holds RGB triples.
inline Bytes encode_gif(int width, int height, const std::vector<std::array<std::uint8_t, 3>>& palette,
                        const std::vector<GifFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            auto* o = static_cast<Bytes*>(g->UserData);
            o->insert(o->end(), data, data + n);
            return n;
        },
        &error);
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> colors(256);
    for (std::size_t i = 0; i < palette.size(); ++i) colors[i] = {palette[i][0], palette[i][1], palette[i][2]};
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    for (const GifFrame& f : frames) {
        GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparent};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), GIF_OK);
        EXPECT_EQ(EGifPutImageDesc(gif, f.x, f.y, f.width, f.height, f.interlaced, nullptr), GIF_OK);
        std::vector<int> rows;
        if (f.interlaced) {
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
                for (int y = start; y < f.height; y += step) rows.push_back(y);
            }
        } else {
            for (int y = 0; y < f.height; ++y) rows.push_back(y);
        }
        for (int y : rows) {
            auto line =
                std::vector<GifPixelType>(f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
            EXPECT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// The zlib stream of a PNG made by libpng: its IDAT payloads joined.
inline Bytes idat_payload(const Bytes& png) {
    Bytes data;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t len = std::uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4) == "IDAT") {
            data.insert(data.end(), png.begin() + at + 8, png.begin() + at + 8 + len);
        }
        at += len + 12;
    }
    return data;
}

struct ApngFrame {
    std::uint32_t x = 0, y = 0, width = 1, height = 1;
    Bytes rgba;  // width * height * 4
    std::uint16_t delay_num = 0, delay_den = 0;
    std::uint8_t dispose = 0, blend = 0;
};

inline Bytes be32_bytes(std::uint32_t v) {
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

inline Bytes fctl_data(std::uint32_t sequence, const ApngFrame& f) {
    Bytes d;
    for (std::uint32_t v : {sequence, f.width, f.height, f.x, f.y}) {
        const Bytes b = be32_bytes(v);
        d.insert(d.end(), b.begin(), b.end());
    }
    d.insert(d.end(), {std::uint8_t(f.delay_num >> 8), std::uint8_t(f.delay_num), std::uint8_t(f.delay_den >> 8),
                       std::uint8_t(f.delay_den), f.dispose, f.blend});
    return d;
}

struct ApngOptions {
    std::optional<Bytes> hidden_default;       // RGBA of a default image outside the animation
    std::optional<std::uint32_t> frame_count;  // what acTL claims, else the number of frames
    bool drop_fctl_of_second = false;          // leave frame 1 without its frame control
};

// An RGBA animated PNG. Without a hidden default image, frame 0 is the default image and must
// cover the canvas.
inline Bytes make_apng(std::uint32_t width, std::uint32_t height, const std::vector<ApngFrame>& frames,
                       const ApngOptions& options = {}) {
    const Bytes first = rgba_png(width, height, Bytes(std::size_t(width) * height * 4, 0));
    Bytes out(first.begin(), first.begin() + 33);  // signature and IHDR
    const auto append = [&](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    append(png_chunk("acTL", [&] {
        Bytes d = be32_bytes(options.frame_count.value_or(std::uint32_t(frames.size())));
        const Bytes plays = be32_bytes(0);
        d.insert(d.end(), plays.begin(), plays.end());
        return d;
    }()));
    std::uint32_t sequence = 0;
    if (options.hidden_default) {
        append(png_chunk("IDAT", idat_payload(rgba_png(width, height, *options.hidden_default))));
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const ApngFrame& f = frames[i];
        if (!(i == 1 && options.drop_fctl_of_second)) {
            append(png_chunk("fcTL", fctl_data(sequence++, f)));
        }
        const Bytes data = idat_payload(rgba_png(f.width, f.height, f.rgba));
        if (i == 0 && !options.hidden_default) {
            append(png_chunk("IDAT", data));
        } else {
            Bytes d = be32_bytes(sequence++);
            d.insert(d.end(), data.begin(), data.end());
            append(png_chunk("fdAT", d));
        }
    }
    append(png_chunk("IEND", {}));
    return out;
}

// width * height copies of one RGBA pixel.
inline Bytes solid_pixels(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> pixel) {
    Bytes b;
    b.reserve(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) b.insert(b.end(), pixel.begin(), pixel.end());
    return b;
}

}  // namespace morvane::decoder::testing
