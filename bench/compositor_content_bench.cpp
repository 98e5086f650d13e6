// Whole 1080p frames on the device the compositor finds (lavapipe on machines without a GPU) of
// content that does not change between frames, each frame asking its renderer again as a scene
// renderer would. "copied": the renderer's copy, uploaded every frame; "kept": the renderer's
// shared image under its key, whose texture the compositor keeps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "compositor_bench_rig.hpp"
#include "morvane/shapes/shape_renderer.hpp"
#include "morvane/text/text_renderer.hpp"

namespace {

using namespace morvane::compositor;
using morvane::bench::frame_ms;
using morvane::bench::full_canvas_layer;
using morvane::bench::kFrameHeight;
using morvane::bench::kFrameWidth;
using morvane::core::RgbaImage;
using morvane::core::SharedImage;

constexpr const char* kModes[] = {"copied", "kept"};

// Times frames of one layer built from the image a producer hands out for each frame.
template <class Produce, class Place>
void run_frames(benchmark::State& state, Produce produce, Place place) {
    const bool kept = state.range(0) != 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<FrameItem> items;
        RgbaImage copy;
        SharedImage shared;
        if (kept) {
            shared = produce();
            items.emplace_back(place(bitmap_of(shared), shared.pixels()));
        } else {
            copy = produce().pixels();
            items.emplace_back(place(BitmapContent{copy}, copy));
        }
        frame_ms(items);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_frame"] = total / static_cast<double>(state.iterations());
    state.SetLabel(kModes[kept]);
}

// A full-canvas picture a still cache holds.
void BM_PictureFrame(benchmark::State& state) {
    static const SharedImage picture = [] {
        RgbaImage image = RgbaImage::make(kFrameWidth, kFrameHeight);
        for (std::size_t i = 0; i < image.data.size(); ++i) {
            image.data[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 7);
        }
        return SharedImage::make(std::move(image));
    }();
    run_frames(
        state, [] { return picture; },
        [](BitmapContent content, const RgbaImage&) { return full_canvas_layer(content); });
}
BENCHMARK(BM_PictureFrame)->Arg(0)->Arg(1)->ArgName("kept")->Unit(benchmark::kMillisecond)->UseRealTime();

// A lower-third title with stroke, shadow and background, from the text renderer's cache.
void BM_TitleFrame(benchmark::State& state) {
    using namespace morvane::text;
    TextRenderer renderer;
    TextLayerStyle style = TextLayerStyle{}.with_family(FontFamily::named("DejaVu Sans"));
    style.font_size = 72;
    style.line_height = 86;
    style.bold = true;
    style.stroke = TextStroke{{20, 20, 20, 255}, 4};
    style.shadow = TextShadow{{0, 0, 0, 160}, 0.15f, 8};
    style.background = TextBackground{{30, 60, 160, 200}, 0.4f};
    style.align_h = TextAlignH::Center;
    const char* const title = "Morvane Summer Reel\nHighlights of the season";
    run_frames(
        state, [&] { return renderer.rasterize_shared(title, style); },
        [](BitmapContent content, const RgbaImage& image) {
            Layer layer{.content = content};
            layer.x = kFrameWidth / 2.0f;
            layer.y = kFrameHeight * 0.8f;
            layer.width = static_cast<float>(image.width);
            layer.height = static_cast<float>(image.height);
            return layer;
        });
}
BENCHMARK(BM_TitleFrame)->Arg(0)->Arg(1)->ArgName("kept")->Unit(benchmark::kMillisecond)->UseRealTime();

// A five-pointed star path filling the canvas, filled and outlined, from the shape renderer's
// cache.
void BM_StarPathFrame(benchmark::State& state) {
    namespace shapes = morvane::shapes;
    using shapes::Point2;
    using shapes::ShapePaint;
    using shapes::ShapePath;
    using shapes::ShapeRenderer;
    ShapeRenderer renderer;
    ShapePath star{{}, true};
    for (int i = 0; i < 10; ++i) {
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double radius = i % 2 == 0 ? 1.0 : 0.5;
        const Point2 p{static_cast<float>(kFrameWidth / 2.0 * (1 + radius * std::cos(angle))),
                       static_cast<float>(kFrameHeight / 2.0 * (1 + radius * std::sin(angle)))};
        star.points.push_back({p, p, p});
    }
    const ShapePaint paint{.fill = shapes::Rgba{30, 200, 30, 200},
                           .stroke = shapes::ShapeStroke{{255, 255, 255, 255}, 6}};
    run_frames(
        state, [&] { return renderer.rasterize_shared(star, paint, 1.0f); },
        [](BitmapContent content, const RgbaImage& image) {
            Layer layer = full_canvas_layer(content);
            layer.width = static_cast<float>(image.width);
            layer.height = static_cast<float>(image.height);
            return layer;
        });
}
BENCHMARK(BM_StarPathFrame)->Arg(0)->Arg(1)->ArgName("kept")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
