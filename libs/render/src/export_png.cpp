// PNG bytes to and from RGBA images for the assistant, through libpng. The decoder's memory is
// bounded by an allocator that counts what libpng holds, so a picture whose rows or chunks would
// need more fails instead of growing the process.
#include "morvane/render/export.hpp"

#include "morvane/core/int128.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace morvane::render {
namespace {

constexpr std::size_t kDecodeMemoryLimit = 24u << 20;
constexpr std::uint32_t kPreviewSide = 2048;
constexpr std::uint64_t kPreviewPixels = 4194304;

// Each block carries its size in front, so the free can take it off the count.
struct CountingAllocator {
    std::size_t held = 0;
    std::size_t limit = kDecodeMemoryLimit;
    static constexpr std::size_t kHeader = alignof(std::max_align_t);

    static png_voidp allocate(png_structp png, png_alloc_size_t size) {
        auto* self = static_cast<CountingAllocator*>(png_get_mem_ptr(png));
        if (size > self->limit - self->held || size > std::numeric_limits<std::size_t>::max() - kHeader) return nullptr;
        auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
        if (block == nullptr) return nullptr;
        std::memcpy(block, &size, sizeof size);
        self->held += size;
        return block + kHeader;
    }
    static void release(png_structp png, png_voidp pointer) {
        if (pointer == nullptr) return;
        auto* self = static_cast<CountingAllocator*>(png_get_mem_ptr(png));
        auto* block = static_cast<unsigned char*>(pointer) - kHeader;
        std::size_t size = 0;
        std::memcpy(&size, block, sizeof size);
        self->held -= size;
        std::free(block);
    }
};

// What a libpng run changes lives behind a pointer, so nothing the long jump skips holds a
// destructor.
struct ReadRun {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    CountingAllocator memory;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char error[256] = {};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int color_type = 0;
    std::size_t rowbytes = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;

    ~ReadRun() {
        if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

struct WriteRun {
    const core::RgbaImage* image = nullptr;
    std::vector<std::uint8_t> out;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char error[256] = {};
    std::vector<png_bytep> rows;

    ~WriteRun() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

template <class Run>
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* run = static_cast<Run*>(png_get_error_ptr(png));
    std::strncpy(run->error, message != nullptr ? message : "", sizeof run->error - 1);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, std::size_t n) {
    auto* run = static_cast<ReadRun*>(png_get_io_ptr(png));
    if (run->bytes.size() - run->at < n) png_error(png, "unexpected end of data");
    std::memcpy(out, run->bytes.data() + run->at, n);
    run->at += n;
}

void on_write(png_structp png, png_bytep data, std::size_t n) {
    auto* run = static_cast<WriteRun*>(png_get_io_ptr(png));
    run->out.insert(run->out.end(), data, data + n);
}

void on_flush(png_structp) {}

bool read_header(ReadRun* run) {
    if (setjmp(png_jmpbuf(run->png))) return false;
    png_set_read_fn(run->png, run, on_read);
    png_read_info(run->png, run->info);
    run->width = png_get_image_width(run->png, run->info);
    run->height = png_get_image_height(run->png, run->info);
    return true;
}

bool read_frame(ReadRun* run) {
    if (setjmp(png_jmpbuf(run->png))) return false;
    png_set_expand(run->png);
    png_set_strip_16(run->png);
    png_set_interlace_handling(run->png);
    png_read_update_info(run->png, run->info);
    run->color_type = png_get_color_type(run->png, run->info);
    run->rowbytes = png_get_rowbytes(run->png, run->info);
    run->pixels.resize(run->rowbytes * run->height);
    run->rows.resize(run->height);
    for (std::uint32_t y = 0; y < run->height; ++y) run->rows[y] = run->pixels.data() + std::size_t{y} * run->rowbytes;
    png_read_image(run->png, run->rows.data());
    png_read_end(run->png, nullptr);
    return true;
}

bool write_png(WriteRun* run) {
    if (setjmp(png_jmpbuf(run->png))) return false;
    const core::RgbaImage& image = *run->image;
    png_set_write_fn(run->png, run, on_write, on_flush);
    png_set_IHDR(run->png, run->info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(run->png, run->info);
    run->rows.resize(image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        run->rows[y] = const_cast<png_bytep>(image.data.data() + std::size_t{y} * image.width * 4);
    }
    png_write_image(run->png, run->rows.data());
    png_write_end(run->png, nullptr);
    return true;
}

RenderError codec_failure(const char* text) {
    return RenderError(RenderError::Encode{encoder::EncodeError::encode(text)});
}

}  // namespace

std::expected<core::RgbaImage, RenderError> decode_png(std::span<const std::uint8_t> bytes) {
    ReadRun run;
    run.bytes = bytes;
    run.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &run, on_error<ReadRun>, on_warning, &run.memory,
                                       CountingAllocator::allocate, CountingAllocator::release);
    if (run.png != nullptr) run.info = png_create_info_struct(run.png);
    if (run.png == nullptr || run.info == nullptr) {
        return std::unexpected(RenderError::unsupported("invalid PNG header: out of memory"));
    }
    if (!read_header(&run))
        return std::unexpected(RenderError::unsupported(std::string("invalid PNG header: ") + run.error));
    if (run.width < 1 || run.width > kPreviewSide || run.height < 1 || run.height > kPreviewSide ||
        std::uint64_t{run.width} * run.height > kPreviewPixels) {
        return std::unexpected(RenderError::unsupported("PNG dimensions " + std::to_string(run.width) + "x" +
                                                        std::to_string(run.height) + " exceed the preview bound"));
    }
    if (!read_frame(&run))
        return std::unexpected(RenderError::unsupported(std::string("invalid PNG frame: ") + run.error));

    int channels = 0;
    switch (run.color_type) {
        case PNG_COLOR_TYPE_GRAY: channels = 1; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
        case PNG_COLOR_TYPE_RGB: channels = 3; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
        default: return std::unexpected(RenderError::unsupported("indexed PNG was not expanded by the decoder"));
    }
    core::RgbaImage image{{}, run.width, run.height};
    image.data.reserve(std::size_t{run.width} * run.height * 4);
    for (std::uint32_t y = 0; y < run.height; ++y) {
        const std::uint8_t* src = run.rows[y];
        const std::size_t row_pixels = std::min<std::size_t>(run.width, run.rowbytes / channels);
        for (std::size_t x = 0; x < row_pixels; ++x, src += channels) {
            const bool grey = channels <= 2;
            image.data.push_back(src[0]);
            image.data.push_back(grey ? src[0] : src[1]);
            image.data.push_back(grey ? src[0] : src[2]);
            image.data.push_back(channels == 2 ? src[1] : channels == 4 ? src[3] : 255);
        }
    }
    if (image.data.size() != std::size_t{run.width} * run.height * 4) {
        return std::unexpected(RenderError::unsupported("decoded PNG is " + std::to_string(run.width) + "x" +
                                                        std::to_string(run.height) + " but carries " +
                                                        std::to_string(image.data.size()) + " RGBA bytes"));
    }
    return image;
}

std::expected<std::vector<std::uint8_t>, RenderError> encode_png(const core::RgbaImage& image) {
    const core::UInt128 expected = static_cast<core::UInt128>(image.width) * image.height * 4;
    if (expected != image.data.size()) {
        return std::unexpected(RenderError::unsupported("RGBA image is " + std::to_string(image.width) + "x" +
                                                        std::to_string(image.height) + " but carries " +
                                                        std::to_string(image.data.size()) + " bytes"));
    }
    WriteRun run;
    run.image = &image;
    run.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &run, on_error<WriteRun>, on_warning);
    if (run.png != nullptr) run.info = png_create_info_struct(run.png);
    if (run.png == nullptr || run.info == nullptr) return std::unexpected(codec_failure("out of memory"));
    if (!write_png(&run)) return std::unexpected(codec_failure(run.error));
    return std::move(run.out);
}

}  // namespace morvane::render
