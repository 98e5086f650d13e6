// Pictures made on the fly for the image decoders' tests: PNG through libpng, JPEG through
// TurboJPEG.
#pragma once

#include "morvane/decoder/error.hpp"

#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::decoder {
// Failures print as the user would read them.
inline void PrintTo(const DecodeError& error, std::ostream* out) { *out << error.message(); }
}  // namespace morvane::decoder

namespace morvane::decoder::testing {

using Bytes = std::vector<std::uint8_t>;

// What a test PNG holds: the samples row by row in libpng's layout for the colour type and depth.
struct PngSpec {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    int bit_depth = 8;
    bool interlaced = false;
    Bytes samples;                   // packed rows; 16-bit samples big-endian
    std::vector<png_color> palette;  // for palette images
    Bytes transparency;              // tRNS alpha per palette entry
};

inline Bytes encode_png(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test picture";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, std::size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.color_type,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    }
    if (!spec.transparency.empty()) {
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    const std::size_t rowbytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(spec.height);
    Bytes samples = spec.samples;
    samples.resize(rowbytes * spec.height);
    for (std::uint32_t y = 0; y < spec.height; ++y) {
        rows[y] = samples.data() + y * rowbytes;
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGBA PNG of the given pixels (width * height * 4 bytes).
inline Bytes rgba_png(std::uint32_t width, std::uint32_t height, Bytes pixels) {
    return encode_png({.width = width, .height = height, .samples = std::move(pixels)});
}

// A chunk as it is stored: length, type, data, CRC of type and data.
inline Bytes png_chunk(std::string_view type, std::span<const std::uint8_t> data) {
    Bytes out;
    const auto put32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
    };
    put32(std::uint32_t(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put32(std::uint32_t(crc32(0, out.data() + 4, uInt(data.size() + 4))));
    return out;
}

// The same PNG with another size written into its header (and a matching checksum), so that
// limits can be tried without making large pictures.
inline Bytes with_png_size(Bytes png, std::uint32_t width, std::uint32_t height) {
    Bytes ihdr(png.begin() + 16, png.begin() + 29);
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = std::uint8_t(width >> (24 - 8 * i));
        ihdr[4 + i] = std::uint8_t(height >> (24 - 8 * i));
    }
    const Bytes chunk = png_chunk("IHDR", ihdr);
    std::copy(chunk.begin(), chunk.end(), png.begin() + 8);
    return png;
}

// A JPEG of RGB pixels, or of one grey channel when grey is set.
inline Bytes encode_jpeg(int width, int height, const Bytes& pixels, bool grey = false, int quality = 95) {
    tjhandle h = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(h, pixels.data(), width, 0, height, grey ? TJPF_GRAY : TJPF_RGB, &jpeg, &size,
                               grey ? TJSAMP_GRAY : TJSAMP_444, quality, 0);
    EXPECT_EQ(rc, 0) << tjGetErrorStr2(h);
    Bytes out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(h);
    return out;
}

// A JPEG stored in CMYK, as print workflows write them.
inline Bytes encode_cmyk_jpeg(int width, int height) {
    Bytes cmyk(std::size_t(width) * height * 4, 40);
    tjhandle h = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(h, cmyk.data(), width, 0, height, TJPF_CMYK, &jpeg, &size, TJSAMP_444, 90, 0), 0)
        << tjGetErrorStr2(h);
    Bytes out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(h);
    return out;
}

}  // namespace morvane::decoder::testing
