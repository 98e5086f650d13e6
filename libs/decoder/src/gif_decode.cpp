// GIF stickers through giflib, read record by record so that every frame rectangle is checked
// before its pixels are decoded.
#include "animation_decoders.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace morvane::decoder::detail {
namespace {

struct Input {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int read_input(GifFileType* gif, GifByteType* out, int wanted) {
    auto* in = static_cast<Input*>(gif->UserData);
    const std::size_t n = std::min(std::size_t(std::max(wanted, 0)), in->bytes.size() - in->at);
    std::memcpy(out, in->bytes.data() + in->at, n);
    in->at += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const noexcept {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

std::string gif_error(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "unknown GIF error";
}

DisposeOp dispose_of(int mode) {
    switch (mode) {
        case DISPOSE_BACKGROUND: return DisposeOp::Background;
        case DISPOSE_PREVIOUS: return DisposeOp::Previous;
        default: return DisposeOp::None;
    }
}

// The rows of an interlaced image arrive in four passes.
std::vector<std::uint32_t> row_order(std::uint32_t height, bool interlaced) {
    std::vector<std::uint32_t> order;
    order.reserve(height);
    if (!interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr std::uint32_t start[] = {0, 4, 2, 1};
    constexpr std::uint32_t step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (std::uint32_t y = start[pass]; y < height; y += step[pass]) order.push_back(y);
    }
    return order;
}

class GifPlayer {
public:
    GifPlayer(GifFileType* gif, core::RgbaImage canvas) : gif_(gif), canvas_(std::move(canvas)) {}

    std::expected<Frames, DecodeError> play() {
        while (frames_.size() < kAnimationFrameCap) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_, &record) == GIF_ERROR) {
                return fail(gif_error(gif_->Error));
            }
            if (record == TERMINATE_RECORD_TYPE) {
                break;
            }
            if (record == EXTENSION_RECORD_TYPE) {
                if (auto ok = read_extension(); !ok) return std::unexpected(ok.error());
            } else if (record == IMAGE_DESC_RECORD_TYPE) {
                if (auto ok = read_frame(); !ok) return std::unexpected(ok.error());
            }
        }
        return std::move(frames_);
    }

private:
    std::string label() const { return "embedded gif frame " + std::to_string(frames_.size()); }
    std::unexpected<DecodeError> fail(const std::string& text) const {
        return std::unexpected(DecodeError::decode(label() + ": " + text));
    }

    std::expected<void, DecodeError> read_extension() {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) {
            return fail(gif_error(gif_->Error));
        }
        bool first = true;
        while (block != nullptr) {
            if (first && code == GRAPHICS_EXT_FUNC_CODE &&
                DGifExtensionToGCB(block[0], block + 1, &control_) == GIF_ERROR) {
                return fail(gif_error(gif_->Error != 0 ? gif_->Error : D_GIF_ERR_WRONG_RECORD));
            }
            first = false;
            if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) {
                return fail(gif_error(gif_->Error));
            }
        }
        return {};
    }

    std::expected<void, DecodeError> read_frame() {
        if (DGifGetImageDesc(gif_) == GIF_ERROR) {
            return fail(gif_error(gif_->Error));
        }
        const GifImageDesc& desc = gif_->Image;
        const FrameRect rect{std::uint32_t(desc.Left), std::uint32_t(desc.Top), std::uint32_t(desc.Width),
                             std::uint32_t(desc.Height)};
        if (auto ok = check_frame_size(label(), rect.width, rect.height); !ok) {
            return ok;
        }
        const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif_->SColorMap;
        std::vector<std::uint8_t> pixels(std::size_t{rect.width} * rect.height * 4, 0);
        if (rect.width == 0 || rect.height == 0) {
            if (auto ok = skip_pixels(); !ok) return ok;
        } else {
            if (colors == nullptr) {
                return fail("frame has no color map");
            }
            std::vector<GifPixelType> line(rect.width);
            for (const std::uint32_t y : row_order(rect.height, desc.Interlace)) {
                if (DGifGetLine(gif_, line.data(), int(rect.width)) == GIF_ERROR) {
                    return fail(gif_error(gif_->Error));
                }
                std::uint8_t* out = pixels.data() + std::size_t{y} * rect.width * 4;
                for (std::uint32_t x = 0; x < rect.width; ++x, out += 4) {
                    const int index = line[x];
                    // Indices beyond the colour table are left transparent, like the transparent one.
                    if (index == control_.TransparentColor || index >= colors->ColorCount) continue;
                    const GifColorType c = colors->Colors[index];
                    out[0] = c.Red;
                    out[1] = c.Green;
                    out[2] = c.Blue;
                    out[3] = 255;
                }
            }
        }
        const std::uint32_t ms = control_.DelayTime > 0 ? std::uint32_t(control_.DelayTime) * 10 : kDefaultFrameMs;
        frames_.push_back({compose_frame(canvas_, rect, pixels, BlendOp::Over, dispose_of(control_.DisposalMode)), ms});
        control_ = no_control();
        return {};
    }

    std::expected<void, DecodeError> skip_pixels() {
        int size = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(gif_, &size, &block) == GIF_ERROR) {
            return fail(gif_error(gif_->Error));
        }
        while (block != nullptr) {
            if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) {
                return fail(gif_error(gif_->Error));
            }
        }
        return {};
    }

    // A graphic control block applies to the one image that follows it.
    static GraphicsControlBlock no_control() {
        return {.DisposalMode = DISPOSAL_UNSPECIFIED,
                .UserInputFlag = false,
                .DelayTime = 0,
                .TransparentColor = NO_TRANSPARENT_COLOR};
    }

    GifFileType* gif_;
    core::RgbaImage canvas_;
    GraphicsControlBlock control_ = no_control();
    Frames frames_;
};

}  // namespace

std::expected<Frames, DecodeError> decode_gif_frames(std::span<const std::uint8_t> bytes) {
    Input input{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, read_input, &error));
    if (!gif) {
        return std::unexpected(DecodeError::open("embedded gif: " + gif_error(error)));
    }
    auto canvas = new_animation_canvas(std::uint32_t(gif->SWidth), std::uint32_t(gif->SHeight));
    if (!canvas) {
        return std::unexpected(canvas.error());
    }
    return GifPlayer(gif.get(), std::move(*canvas)).play();
}

}  // namespace morvane::decoder::detail
