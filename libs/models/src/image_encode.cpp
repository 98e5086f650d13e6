#include "image_encode.hpp"

#include <zlib.h>

#include <string_view>

namespace morvane::models::detail {
namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& body) {
    put32(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t crc_from = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    const auto crc = crc32(0, out.data() + crc_from, static_cast<uInt>(out.size() - crc_from));
    put32(out, static_cast<std::uint32_t>(crc));
}

// Rows with filter type 0, deflated.
std::vector<std::uint8_t> deflate_rows(const RgbaFrame& frame) {
    std::vector<std::uint8_t> raw;
    const std::size_t stride = std::size_t{frame.width} * 4;
    raw.reserve((stride + 1) * frame.height);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), frame.pixels.begin() + static_cast<std::ptrdiff_t>(y * stride),
                   frame.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    return packed;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const std::vector<RgbaFrame>& frames, std::uint16_t delay_ms) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const RgbaFrame& first = frames.front();
    std::vector<std::uint8_t> header;
    put32(header, first.width);
    put32(header, first.height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, not interlaced
    chunk(out, "IHDR", header);
    const bool animated = frames.size() > 1;
    if (animated) {
        std::vector<std::uint8_t> control;
        put32(control, static_cast<std::uint32_t>(frames.size()));
        put32(control, 0);  // loop forever
        chunk(out, "acTL", control);
    }
    std::uint32_t sequence = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const RgbaFrame& frame = frames[i];
        if (animated) {
            std::vector<std::uint8_t> fc;
            put32(fc, sequence++);
            put32(fc, frame.width);
            put32(fc, frame.height);
            put32(fc, 0);
            put32(fc, 0);
            put16(fc, delay_ms);
            put16(fc, 1000);
            fc.push_back(1);  // dispose to transparent
            fc.push_back(0);  // replace
            chunk(out, "fcTL", fc);
        }
        std::vector<std::uint8_t> data = deflate_rows(frame);
        if (i == 0) {
            chunk(out, "IDAT", data);
        } else {
            std::vector<std::uint8_t> fd;
            put32(fd, sequence++);
            fd.insert(fd.end(), data.begin(), data.end());
            chunk(out, "fdAT", fd);
        }
    }
    chunk(out, "IEND", {});
    return out;
}

std::vector<std::uint8_t> encode_gif(const std::vector<IndexedFrame>& frames,
                                     const std::vector<std::uint8_t>& palette_rgb, std::uint16_t delay_ms) {
    const auto le16 = [](std::vector<std::uint8_t>& out, std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    le16(out, static_cast<std::uint16_t>(frames.front().width));
    le16(out, static_cast<std::uint16_t>(frames.front().height));
    out.insert(out.end(), {0xF7, 0, 0});  // global table of 256 colours
    for (std::size_t i = 0; i < 256 * 3; ++i) {
        out.push_back(i < palette_rgb.size() ? palette_rgb[i] : 0);
    }
    out.insert(out.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    const std::uint16_t centiseconds = static_cast<std::uint16_t>(delay_ms / 10);
    for (const IndexedFrame& frame : frames) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0x09});  // restore to background, transparent index
        le16(out, centiseconds);
        out.insert(out.end(), {0, 0, 0x2C, 0, 0, 0, 0});
        le16(out, static_cast<std::uint16_t>(frame.width));
        le16(out, static_cast<std::uint16_t>(frame.height));
        out.push_back(0);
        out.push_back(8);  // minimum code size

        // 9-bit literal codes; a clear code every 250 literals keeps the decoder's table from
        // growing past 9 bits, so no compression state is needed.
        std::vector<std::uint8_t> bytes;
        std::uint32_t bit_buffer = 0;
        int bit_count = 0;
        const auto emit = [&](std::uint32_t code) {
            bit_buffer |= code << bit_count;
            bit_count += 9;
            while (bit_count >= 8) {
                bytes.push_back(static_cast<std::uint8_t>(bit_buffer));
                bit_buffer >>= 8;
                bit_count -= 8;
            }
        };
        constexpr std::uint32_t kClear = 256;
        constexpr std::uint32_t kEnd = 257;
        for (std::size_t i = 0; i < frame.indices.size(); ++i) {
            if (i % 250 == 0) {
                emit(kClear);
            }
            emit(frame.indices[i]);
        }
        emit(kEnd);
        if (bit_count > 0) {
            bytes.push_back(static_cast<std::uint8_t>(bit_buffer));
        }
        for (std::size_t at = 0; at < bytes.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

}  // namespace morvane::models::detail
