#include "image_encode.hpp"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <memory>
#include <span>
#include <string_view>

namespace morvane::models::detail {
namespace {

constexpr std::size_t kSignatureSize = 8;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> body) {
    put32(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t crc_from = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    const auto crc = crc32(0, out.data() + crc_from, static_cast<uInt>(out.size() - crc_from));
    put32(out, static_cast<std::uint32_t>(crc));
}

// A chunk of a PNG that libpng wrote.
struct Chunk {
    std::string_view type;
    std::span<const std::uint8_t> data;
    std::span<const std::uint8_t> whole;  // length, type, data and checksum
};

std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& png) {
    std::vector<Chunk> chunks;
    for (std::size_t at = kSignatureSize; at + 12 <= png.size();) {
        const std::uint32_t length = be32(png.data() + at);
        chunks.push_back({std::string_view(reinterpret_cast<const char*>(png.data() + at + 4), 4),
                          std::span(png.data() + at + 8, length), std::span(png.data() + at, length + 12)});
        at += std::size_t{length} + 12;
    }
    return chunks;
}

// Everything a libpng run touches lives here, behind a pointer, so that nothing the error jump
// skips over holds a destructor.
struct PngWrite {
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, std::size_t size) {
    auto* write = static_cast<PngWrite*>(png_get_io_ptr(png));
    try {
        write->out.insert(write->out.end(), data, data + size);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

bool run_png_write(PngWrite* write, const RgbaFrame* frame) {
    if (setjmp(png_jmpbuf(write->png))) {
        return false;
    }
    png_set_write_fn(write->png, write, on_png_write, nullptr);
    png_set_IHDR(write->png, write->info, frame->width, frame->height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Unfiltered rows pack these flat-coloured drawings smaller than libpng's adaptive choice.
    png_set_filter(write->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(write->png, Z_BEST_COMPRESSION);
    png_write_info(write->png, write->info);
    png_write_image(write->png, write->rows.data());
    png_write_end(write->png, nullptr);
    return true;
}

// One frame as a whole PNG written by libpng; empty when libpng fails.
std::vector<std::uint8_t> libpng_frame(const RgbaFrame& frame) {
    PngWrite write;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (write.png == nullptr) {
        return {};
    }
    write.info = png_create_info_struct(write.png);
    if (write.info == nullptr) {
        return {};
    }
    const std::size_t stride = std::size_t{frame.width} * 4;
    write.rows.resize(frame.height);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        // libpng copies each row before it filters it; the pixels are only read.
        write.rows[y] = const_cast<png_bytep>(frame.pixels.data() + y * stride);
    }
    if (!run_png_write(&write, &frame)) {
        return {};
    }
    return std::move(write.out);
}

}  // namespace

std::vector<std::uint8_t> encode_png(const std::vector<RgbaFrame>& frames, std::uint16_t delay_ms) {
    std::vector<std::vector<std::uint8_t>> encoded;
    for (const RgbaFrame& frame : frames) {
        encoded.push_back(libpng_frame(frame));
        if (encoded.back().empty()) {
            return {};
        }
    }
    if (encoded.size() == 1) {
        return std::move(encoded.front());
    }
    // The animation around libpng's frames: its first frame's header, then a frame control before
    // each frame's image data, the first frame's as IDAT, the others' as sequenced fdAT.
    const std::vector<std::uint8_t>& first = encoded.front();
    std::vector<std::uint8_t> out(first.begin(), first.begin() + kSignatureSize);
    for (const Chunk& c : chunks_of(first)) {
        if (c.type == "IDAT") break;
        out.insert(out.end(), c.whole.begin(), c.whole.end());
    }
    std::vector<std::uint8_t> control;
    put32(control, static_cast<std::uint32_t>(frames.size()));
    put32(control, 0);  // loop forever
    chunk(out, "acTL", control);
    std::uint32_t sequence = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::vector<std::uint8_t> fc;
        put32(fc, sequence++);
        put32(fc, frames[i].width);
        put32(fc, frames[i].height);
        put32(fc, 0);
        put32(fc, 0);
        put16(fc, delay_ms);
        put16(fc, 1000);
        fc.push_back(1);  // dispose to transparent
        fc.push_back(0);  // replace
        chunk(out, "fcTL", fc);
        for (const Chunk& c : chunks_of(encoded[i])) {
            if (c.type != "IDAT") continue;
            if (i == 0) {
                out.insert(out.end(), c.whole.begin(), c.whole.end());
            } else {
                std::vector<std::uint8_t> fd;
                put32(fd, sequence++);
                fd.insert(fd.end(), c.data.begin(), c.data.end());
                chunk(out, "fdAT", fd);
            }
        }
    }
    chunk(out, "IEND", {});
    return out;
}

namespace {

int on_gif_write(GifFileType* gif, const GifByteType* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    try {
        out->insert(out->end(), data, data + size);
    } catch (...) {
        return 0;
    }
    return size;
}

struct GifCloser {
    void operator()(GifFileType* gif) const noexcept {
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
    }
};

struct MapFree {
    void operator()(ColorMapObject* map) const noexcept { GifFreeMapObject(map); }
};

}  // namespace

std::vector<std::uint8_t> encode_gif(const std::vector<IndexedFrame>& frames,
                                     const std::vector<std::uint8_t>& palette_rgb, std::uint16_t delay_ms) {
    std::vector<std::uint8_t> out;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, on_gif_write, &error));
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    for (std::size_t i = 0; i + 2 < palette_rgb.size() && i / 3 < colours.size(); i += 3) {
        colours[i / 3] = {palette_rgb[i], palette_rgb[i + 1], palette_rgb[i + 2]};
    }
    const std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(256, colours.data()));
    if (!gif || !map) {
        return {};
    }
    EGifSetGifVersion(gif.get(), true);
    bool ok = EGifPutScreenDesc(gif.get(), static_cast<int>(frames.front().width),
                                static_cast<int>(frames.front().height), 8, 0, map.get()) == GIF_OK;
    const GifByteType loop_name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loop_forever[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif.get(), sizeof loop_name, loop_name) == GIF_OK &&
         EGifPutExtensionBlock(gif.get(), sizeof loop_forever, loop_forever) == GIF_OK &&
         EGifPutExtensionTrailer(gif.get()) == GIF_OK;
    GraphicsControlBlock control{
        .DisposalMode = DISPOSE_BACKGROUND, .UserInputFlag = false, .DelayTime = delay_ms / 10, .TransparentColor = 0};
    GifByteType control_bytes[4];
    EGifGCBToExtension(&control, control_bytes);
    for (const IndexedFrame& frame : frames) {
        // giflib masks the indices it is given in place.
        std::vector<GifPixelType> indices(frame.indices.begin(), frame.indices.end());
        ok = ok && EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof control_bytes, control_bytes) == GIF_OK &&
             EGifPutImageDesc(gif.get(), 0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height), false,
                              nullptr) == GIF_OK &&
             EGifPutLine(gif.get(), indices.data(), static_cast<int>(indices.size())) == GIF_OK;
    }
    // Closing writes the trailer.
    ok = ok && EGifCloseFile(gif.release(), &error) == GIF_OK;
    if (!ok) {
        return {};
    }
    return out;
}

}  // namespace morvane::models::detail
