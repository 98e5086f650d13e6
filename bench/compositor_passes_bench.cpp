// Whole 1080p frames on the device the compositor finds (lavapipe on machines without a GPU):
// a full-canvas picture, then a 16-tap blur of it, a LUT over the canvas and a title on top, each
// alone and all three in one frame, read back into a sink; and the picture blurred by radii from
// 1 to 16.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "compositor_bench_rig.hpp"
#include "morvane/compositor/cube_lut.hpp"
#include "morvane/text/text_renderer.hpp"

namespace {

using namespace morvane::compositor;
using morvane::bench::compositor_rig;
using morvane::bench::frame_ms;
using morvane::bench::full_canvas_layer;
using morvane::bench::render_frame;
using morvane::core::RgbaImage;

constexpr std::uint32_t W = morvane::bench::kFrameWidth;
constexpr std::uint32_t H = morvane::bench::kFrameHeight;

// A warm grade of 33 points per axis, the size most grading tools export.
CubeLut warm_lut() {
    constexpr std::uint32_t N = 33;
    std::string text = "TITLE \"warm\"\nLUT_3D_SIZE 33\n";
    for (std::uint32_t b = 0; b < N; ++b) {
        for (std::uint32_t g = 0; g < N; ++g) {
            for (std::uint32_t r = 0; r < N; ++r) {
                const double s = 1.0 / (N - 1);
                text += std::to_string(std::min(1.0, r * s * 1.1)) + " " + std::to_string(g * s) + " " +
                        std::to_string(b * s * 0.9) + "\n";
            }
        }
    }
    auto lut = CubeLut::parse(text);
    if (!lut) {
        std::abort();
    }
    return std::move(*lut);
}

struct Scene {
    RgbaImage picture = RgbaImage::make(W, H);
    RgbaImage title;
    CubeLut lut = warm_lut();

    Scene() {
        for (std::uint32_t y = 0; y < H; ++y) {
            for (std::uint32_t x = 0; x < W; ++x) {
                const std::size_t i = (std::size_t{y} * W + x) * 4;
                picture.data[i] = static_cast<std::uint8_t>(x * 255 / W);
                picture.data[i + 1] = static_cast<std::uint8_t>(y * 255 / H);
                picture.data[i + 2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
                picture.data[i + 3] = 255;
            }
        }
        using namespace morvane::text;
        TextLayerStyle style = TextLayerStyle{}.with_family(FontFamily::named("DejaVu Sans"));
        style.font_size = 72;
        style.line_height = 86;
        style.bold = true;
        style.stroke = TextStroke{{20, 20, 20, 255}, 4};
        style.shadow = TextShadow{{0, 0, 0, 160}, 0.15f, 8};
        style.background = TextBackground{{30, 60, 160, 200}, 0.4f};
        style.align_h = TextAlignH::Center;
        TextRenderer renderer;
        title = renderer.rasterize_cached("Morvane Summer Reel\nHighlights of the season", style);
        if (title.width == 0) {
            std::abort();
        }
    }
};

const Scene& scene() {
    static const Scene s;
    return s;
}

enum Parts : int { Blur = 1, Lut = 2, Title = 4 };

std::vector<FrameItem> frame_items(int parts) {
    const Scene& s = scene();
    Layer picture = full_canvas_layer(BitmapContent{s.picture});
    if (parts & Blur) {
        picture.effects = {{"gaussian_blur", {16}}};
    }
    std::vector<FrameItem> items{picture};
    if (parts & Lut) {
        items.emplace_back(Adjustment{std::nullopt, LayerLut{{"warm.cube", 1, 1}, s.lut, 0.8f}, {}});
    }
    if (parts & Title) {
        Layer title{.content = BitmapContent{s.title}};
        title.x = W / 2.0f;
        title.y = H * 0.8f;
        title.width = static_cast<float>(s.title.width);
        title.height = static_cast<float>(s.title.height);
        items.emplace_back(title);
    }
    return items;
}

void BM_PassFrame(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    const std::vector<FrameItem> items = frame_items(parts);
    // The first frame makes the targets and uploads the LUT; frames after it reuse them.
    if (!render_frame(compositor_rig(), items)) {
        std::abort();
    }
    double total = 0;
    for (auto _ : state) {
        total += frame_ms(items);
    }
    state.counters["ms_per_frame"] = total / static_cast<double>(state.iterations());
    static const char* const names[] = {"picture", "blur16",       "lut",       "blur16_lut",
                                        "title",   "blur16_title", "lut_title", "blur16_lut_title"};
    state.SetLabel(names[parts]);
}
BENCHMARK(BM_PassFrame)
    ->Arg(0)
    ->Arg(Blur)
    ->Arg(Lut)
    ->Arg(Title)
    ->Arg(Blur | Lut | Title)
    ->ArgName("parts")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The picture blurred by radii from 1 to 16: the running sums cost the same whatever the radius.
void BM_BlurRadius(benchmark::State& state) {
    Layer picture = full_canvas_layer(BitmapContent{scene().picture});
    picture.effects = {{"gaussian_blur", {static_cast<float>(state.range(0))}}};
    const std::vector<FrameItem> items{picture};
    double total = 0;
    for (auto _ : state) {
        total += frame_ms(items);
    }
    state.counters["ms_per_frame"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BlurRadius)->Arg(1)->Arg(4)->Arg(16)->ArgName("radius")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
