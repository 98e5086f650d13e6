// One frame's draw list and where its pixels go: items drawn in order (first lowest) onto a
// canvas cleared to a colour, read back into a sink as tightly packed RGBA rows.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "morvane/compositor/layer.hpp"
#include "morvane/core/image.hpp"

namespace morvane::compositor {

struct FrameSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Rgba8 clear{};  // straight alpha
};

// One step of the draw list.
using FrameItem = std::variant<Layer>;

// Receives a finished frame.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // A writable area of exactly width * height * 4 bytes for the frame's rows, top row first.
    virtual std::span<std::uint8_t> reserve(std::uint32_t width, std::uint32_t height) = 0;
};

// A sink that holds the last frame as an image (its bytes are the canvas texels as drawn,
// i.e. premultiplied where layers were translucent).
class ImageSink final : public FrameSink {
public:
    std::span<std::uint8_t> reserve(std::uint32_t width, std::uint32_t height) override {
        image_ = core::RgbaImage::make(width, height);
        return image_.data;
    }

    const core::RgbaImage& image() const noexcept { return image_; }

private:
    core::RgbaImage image_;
};

}  // namespace morvane::compositor
