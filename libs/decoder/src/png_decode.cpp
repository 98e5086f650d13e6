#include "png_decode.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace morvane::decoder::detail {

bool PngInput::pull(std::span<std::uint8_t> out, std::string& error) {
    if (file_ != nullptr) {
        auto n = file_->read(out);
        if (!n) {
            error = n.error();
            return false;
        }
        if (*n < out.size()) {
            error = "unexpected end of file";
            return false;
        }
        return true;
    }
    if (bytes_.size() - at_ < out.size()) {
        error = "unexpected end of data";
        return false;
    }
    std::memcpy(out.data(), bytes_.data() + at_, out.size());
    at_ += out.size();
    return true;
}

namespace {

enum class Stage { Header, Pixels };

// Everything a libpng run changes lives here, behind a pointer, so that nothing the jump skips
// over holds a destructor or an indeterminate local.
struct PngRun {
    PngInput* input = nullptr;
    bool header_only = false;
    png_structp png = nullptr;
    png_infop info = nullptr;
    Stage stage = Stage::Header;
    char error[256] = {};
    std::string read_error;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int color_type = 0;
    std::size_t rowbytes = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    bool refused_allocation = false;

    ~PngRun() {
        if (png != nullptr) {
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        }
    }
};

void set_error(PngRun& run, const char* text) {
    std::strncpy(run.error, text != nullptr ? text : "", sizeof run.error - 1);
}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    set_error(*static_cast<PngRun*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// libpng sizes a chunk's buffer from the length the chunk declares, before reading it, and only
// warns when that length is beyond its own chunk limit: every allocation it makes goes through
// here, so none can pass the decoder's memory limit whatever a file claims.
png_voidp capped_malloc(png_structp png, png_alloc_size_t size) {
    if (size > png_memory_limit) {
        static_cast<PngRun*>(png_get_mem_ptr(png))->refused_allocation = true;
        return nullptr;
    }
    return std::malloc(size);
}

void capped_free(png_structp, png_voidp memory) { std::free(memory); }

bool pull(PngRun& run, png_bytep out, std::size_t n) {
    if (run.input->pull(std::span(out, n), run.read_error)) {
        return true;
    }
    set_error(run, run.read_error.c_str());
    return false;
}

void on_read(png_structp png, png_bytep out, std::size_t n) {
    auto* run = static_cast<PngRun*>(png_get_io_ptr(png));
    if (!pull(*run, out, n)) {
        png_longjmp(png, 1);
    }
}

// Returns false when libpng failed; run->stage tells where.
bool run_png(PngRun* run) {
    if (setjmp(png_jmpbuf(run->png))) {
        return false;
    }
    png_set_read_fn(run->png, run, on_read);
    png_read_info(run->png, run->info);
    png_set_expand(run->png);
    png_set_strip_16(run->png);
    png_set_interlace_handling(run->png);
    png_read_update_info(run->png, run->info);
    run->width = png_get_image_width(run->png, run->info);
    run->height = png_get_image_height(run->png, run->info);
    run->color_type = png_get_color_type(run->png, run->info);
    run->rowbytes = png_get_rowbytes(run->png, run->info);
    if (run->rowbytes != 0 && run->height > png_memory_limit / run->rowbytes) {
        std::snprintf(run->error, sizeof run->error, "image of %ux%u exceeds the 64 MiB decoding limit", run->width,
                      run->height);
        return false;
    }
    if (run->header_only) {
        return true;
    }
    run->stage = Stage::Pixels;
    run->pixels.resize(run->rowbytes * run->height);
    run->rows.resize(run->height);
    for (std::uint32_t y = 0; y < run->height; ++y) {
        run->rows[y] = run->pixels.data() + std::size_t{y} * run->rowbytes;
    }
    png_read_image(run->png, run->rows.data());
    return true;
}

std::expected<void, DecodeError> run(PngRun& r, PngInput& input, const std::string& label, bool header_only) {
    r.input = &input;
    r.header_only = header_only;
    r.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning, &r, capped_malloc, capped_free);
    if (r.png == nullptr) {
        return std::unexpected(DecodeError::open(label + ": out of memory"));
    }
    r.info = png_create_info_struct(r.png);
    if (r.info == nullptr) {
        return std::unexpected(DecodeError::open(label + ": out of memory"));
    }
    if (!run_png(&r)) {
        // libpng carries on past a refused chunk buffer and then fails on what follows; the refusal
        // is the cause worth naming.
        std::string text = label + ": " + (r.refused_allocation ? "chunk exceeds the 64 MiB decoding limit" : r.error);
        return std::unexpected(r.stage == Stage::Header ? DecodeError::open(std::move(text))
                                                        : DecodeError::decode(std::move(text)));
    }
    return {};
}

// Channels per colour type after expansion; 0 for a palette that stayed indexed.
int channels_of(int color_type) {
    switch (color_type) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 0;
    }
}

}  // namespace

std::expected<StillSize, DecodeError> read_png_size(PngInput& input, const std::string& label) {
    PngRun r;
    if (auto ok = run(r, input, label, true); !ok) {
        return std::unexpected(ok.error());
    }
    return StillSize{r.width, r.height};
}

std::expected<core::RgbaImage, DecodeError> decode_png(PngInput& input, const std::string& label) {
    PngRun r;
    if (auto ok = run(r, input, label, false); !ok) {
        return std::unexpected(ok.error());
    }
    const int channels = channels_of(r.color_type);
    if (channels == 0) {
        return std::unexpected(DecodeError::decode(label + ": palette not expanded"));
    }
    auto image = core::RgbaImage::make(r.width, r.height);
    for (std::uint32_t y = 0; y < r.height; ++y) {
        const std::uint8_t* src = r.rows[y];
        std::uint8_t* dst = image.data.data() + std::size_t{y} * r.width * 4;
        for (std::uint32_t x = 0; x < r.width; ++x, src += channels, dst += 4) {
            const bool grey = channels <= 2;
            dst[0] = src[0];
            dst[1] = grey ? src[0] : src[1];
            dst[2] = grey ? src[0] : src[2];
            dst[3] = channels == 2 ? src[1] : channels == 4 ? src[3] : 255;
        }
    }
    return image;
}

}  // namespace morvane::decoder::detail
