// One frame's draw list and where its pixels go: items drawn in order (first lowest) onto a
// canvas cleared to a colour, read back into a sink as tightly packed RGBA rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "morvane/compositor/layer.hpp"
#include "morvane/core/image.hpp"

namespace morvane::compositor {

struct FrameSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Rgba clear{};  // straight alpha
};

// Processes everything composited so far: its effects, then its grade, then its LUT.
struct Adjustment {
    std::optional<ColorGrade> grade;
    std::optional<LayerLut> lut;
    std::vector<LayerEffect> effects;
};

// Two abutting clips mixed by a transition program. The layers are drawn with their own
// programs only: their effects and LUTs are not applied.
struct Transition {
    float progress = 0;  // 0 shows the outgoing layer, 1 the incoming one; clamped when drawn
    Layer outgoing;
    Layer incoming;
    std::string id;  // "wipe_left" wipes; every other id cross-fades
};

// One step of the draw list.
using FrameItem = std::variant<Layer, Adjustment, Transition>;

// Receives a finished frame.
// Owner thread only: the compositor's thread calls it.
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
    // A frame of the size of the last one reuses its bytes: the compositor writes every one.
    std::span<std::uint8_t> reserve(std::uint32_t width, std::uint32_t height) override {
        if (image_.width != width || image_.height != height) {
            image_ = core::RgbaImage::make(width, height);
        }
        return image_.data;
    }

    const core::RgbaImage& image() const noexcept { return image_; }

private:
    core::RgbaImage image_;
};

}  // namespace morvane::compositor
