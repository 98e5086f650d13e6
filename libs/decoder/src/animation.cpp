#include "morvane/decoder/animation.hpp"

#include "animation_decoders.hpp"
#include "image_still.hpp"
#include "morvane/decoder/sniff.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace morvane::decoder {
namespace {

// One source pixel over one canvas pixel, straight alpha on both sides.
void blend_over(const std::uint8_t* src, std::uint8_t* dst) {
    const std::uint32_t a = src[3];
    if (a == 0) {
        return;
    }
    if (a == 255) {
        std::memcpy(dst, src, 4);
        return;
    }
    const std::uint32_t s = 255 * a;
    const std::uint32_t d = (255 - a) * dst[3];
    const std::uint32_t e = s + d;
    for (int c = 0; c < 3; ++c) {
        dst[c] = std::uint8_t((e / 2 + src[c] * s + dst[c] * d) / e);
    }
    dst[3] = std::uint8_t(((std::uint64_t{e} + 127) * 16843010u) >> 32);
}

}  // namespace

std::expected<void, DecodeError> detail::check_frame_size(const std::string& label, std::uint32_t width,
                                                          std::uint32_t height) {
    if (width > kAnimationSideCap || height > kAnimationSideCap) {
        return std::unexpected(DecodeError::decode(
            fmt::format("{}: frame is {}x{}, larger than the {} px cap", label, width, height, kAnimationSideCap)));
    }
    return {};
}

std::expected<core::RgbaImage, DecodeError> new_animation_canvas(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) {
        return std::unexpected(DecodeError::decode("embedded image: animation has zero dimensions"));
    }
    if (width > kAnimationSideCap || height > kAnimationSideCap) {
        return std::unexpected(DecodeError::decode(fmt::format(
            "embedded image: animation is {}x{}, larger than the {} px cap", width, height, kAnimationSideCap)));
    }
    return core::RgbaImage::make(width, height);
}

core::RgbaImage compose_frame(core::RgbaImage& canvas, FrameRect rect, std::span<const std::uint8_t> pixels,
                              BlendOp blend, DisposeOp dispose) {
    // The rectangle is clipped before any pointer into the canvas is formed: a frame may lie
    // wholly beyond an edge or have no columns at all, and then it neither draws nor disposes.
    const std::uint32_t cols = rect.x < canvas.width ? std::min(canvas.width - rect.x, rect.width) : 0;
    const std::uint32_t rows = rect.y < canvas.height ? std::min(canvas.height - rect.y, rect.height) : 0;
    if (cols == 0 || rows == 0) {
        return canvas;
    }
    const std::size_t span = std::size_t{cols} * 4;
    const auto canvas_at = [&](std::uint32_t row) {
        return canvas.data.data() + (std::size_t{rect.y + row} * canvas.width + rect.x) * 4;
    };
    std::vector<std::uint8_t> saved;
    if (dispose == DisposeOp::Previous) {
        saved.resize(span * rows);
        for (std::uint32_t row = 0; row < rows; ++row) {
            std::memcpy(saved.data() + row * span, canvas_at(row), span);
        }
    }
    for (std::uint32_t row = 0; row < rows; ++row) {
        const std::uint8_t* src = pixels.data() + std::size_t{row} * rect.width * 4;
        std::uint8_t* dst = canvas_at(row);
        if (blend == BlendOp::Source) {
            std::memcpy(dst, src, span);
        } else {
            for (std::uint32_t col = 0; col < cols; ++col) {
                blend_over(src + col * 4, dst + col * 4);
            }
        }
    }
    core::RgbaImage shown = canvas;
    for (std::uint32_t row = 0; row < rows && dispose != DisposeOp::None; ++row) {
        if (dispose == DisposeOp::Background) {
            std::memset(canvas_at(row), 0, span);
        } else {
            std::memcpy(canvas_at(row), saved.data() + row * span, span);
        }
    }
    return shown;
}

std::expected<AnimatedImage, DecodeError> AnimatedImage::decode(std::span<const std::uint8_t> bytes) {
    const auto container = sniff_container(bytes);
    if (!container) {
        return std::unexpected(DecodeError::open("embedded image: not a recognized image container"));
    }
    std::expected<detail::Frames, DecodeError> frames;
    if (*container == ImageContainer::Gif) {
        frames = detail::decode_gif_frames(bytes);
    } else if (*container == ImageContainer::Png) {
        frames = detail::decode_apng_frames(bytes);
    } else {
        auto still = detail::decode_still(bytes, *container, "embedded image");
        if (!still) {
            return std::unexpected(still.error());
        }
        frames = detail::Frames{AnimatedFrame{std::move(*still), detail::kDefaultFrameMs}};
    }
    if (!frames) {
        return std::unexpected(frames.error());
    }
    if (frames->empty()) {
        return std::unexpected(DecodeError::decode("embedded image: animation decoded to zero frames"));
    }
    AnimatedImage image;
    image.frames_ = std::move(*frames);
    return image;
}

}  // namespace morvane::decoder
