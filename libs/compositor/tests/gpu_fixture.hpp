// One lavapipe (or hardware) device and compositor per test binary, and helpers to draw layers
// and compare read-back pixels.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "morvane/compositor/compositor.hpp"
#include "morvane/compositor/gpu_context.hpp"

namespace morvane::compositor::testing_support {

struct Gpu {
    GpuContext context;
    Compositor compositor;
};

inline Gpu& gpu() {
    static Gpu instance = [] {
        auto context = GpuContext::create();
        if (!context) {
            ADD_FAILURE() << context.error().message();
            std::abort();
        }
        Compositor compositor(*context);
        return Gpu{std::move(*context), std::move(compositor)};
    }();
    return instance;
}

inline std::vector<FrameItem> items_of(std::vector<Layer> layers) {
    return {std::make_move_iterator(layers.begin()), std::make_move_iterator(layers.end())};
}

// Renders the layers and returns the sink's image; fails the test on an error.
inline core::RgbaImage render(std::uint32_t width, std::uint32_t height, Rgba clear, std::vector<Layer> layers) {
    ImageSink sink;
    const auto items = items_of(std::move(layers));
    const auto result = gpu().compositor.render({width, height, clear}, items, sink);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message());
    return sink.image();
}

// Renders any items; fails the test on an error.
inline core::RgbaImage render_items(Compositor& compositor, std::uint32_t width, std::uint32_t height, Rgba clear,
                                    const std::vector<FrameItem>& items) {
    ImageSink sink;
    const auto result = compositor.render({width, height, clear}, items, sink);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message());
    return sink.image();
}
inline core::RgbaImage render_items(std::uint32_t width, std::uint32_t height, Rgba clear,
                                    const std::vector<FrameItem>& items) {
    return render_items(gpu().compositor, width, height, clear, items);
}

inline core::RgbaImage filled(std::uint32_t width, std::uint32_t height, Rgba color) {
    core::RgbaImage image = core::RgbaImage::make(width, height);
    for (std::size_t i = 0; i < image.data.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            image.data[i + c] = color[c];
        }
    }
    return image;
}

// A layer of the given content whose quad is centred at (x, y) with size w x h.
inline Layer layer_at(LayerContent content, float x, float y, float w, float h) {
    Layer layer{.content = std::move(content)};
    layer.x = x;
    layer.y = y;
    layer.width = w;
    layer.height = h;
    return layer;
}

inline ::testing::AssertionResult pixel_near(const core::RgbaImage& image, std::uint32_t x, std::uint32_t y,
                                             Rgba expected, int tolerance = 1) {
    if (x >= image.width || y >= image.height) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") outside " << image.width << "x" << image.height;
    }
    const auto got = image.pixel(x, y);
    for (std::size_t c = 0; c < 4; ++c) {
        if (std::abs(int(got[c]) - int(expected[c])) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is (" << int(got[0]) << ", " << int(got[1]) << ", "
                   << int(got[2]) << ", " << int(got[3]) << "), expected (" << int(expected[0]) << ", "
                   << int(expected[1]) << ", " << int(expected[2]) << ", " << int(expected[3]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Largest per-channel difference between two images of the same size.
inline int max_difference(const core::RgbaImage& a, const core::RgbaImage& b) {
    if (a.width != b.width || a.height != b.height) {
        return 256;
    }
    int worst = 0;
    for (std::size_t i = 0; i < a.data.size(); ++i) {
        worst = std::max(worst, std::abs(int(a.data[i]) - int(b.data[i])));
    }
    return worst;
}

}  // namespace morvane::compositor::testing_support
