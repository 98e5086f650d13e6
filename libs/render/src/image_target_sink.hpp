// A sink that writes a rendered frame into the caller's image, reusing its memory while the size
// stays.
#pragma once

#include "morvane/compositor/frame.hpp"
#include "morvane/core/image.hpp"

namespace morvane::render::detail {

class ImageTargetSink final : public compositor::FrameSink {
public:
    explicit ImageTargetSink(core::RgbaImage& target) : target_(target) {}

    std::span<std::uint8_t> reserve(std::uint32_t width, std::uint32_t height) override {
        if (target_.width != width || target_.height != height ||
            target_.data.size() != std::size_t{width} * height * 4) {
            target_.data.resize(std::size_t{width} * height * 4);
            target_.width = width;
            target_.height = height;
        }
        return target_.data;
    }

private:
    core::RgbaImage& target_;
};

}  // namespace morvane::render::detail
