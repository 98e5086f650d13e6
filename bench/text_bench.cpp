// A lower-third title as a 1080p frame would carry it: 72-pixel bold text on two lines with a
// stroke, a soft shadow, a rounded background and an underline.
#include "morvane/text/text_renderer.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace morvane::text;

const char* const kTitle = "Morvane Summer Reel\nHighlights of the season";

TextLayerStyle title_style() {
    TextLayerStyle style = TextLayerStyle{}.with_family(FontFamily::named("DejaVu Sans"));
    style.font_size = 72;
    style.line_height = 86;
    style.bold = true;
    style.fill = {255, 255, 255, 255};
    style.stroke = TextStroke{{20, 20, 20, 255}, 4};
    style.shadow = TextShadow{{0, 0, 0, 160}, 0.15f, 8};
    style.background = TextBackground{{30, 60, 160, 200}, 0.4f};
    style.underline = true;
    style.align_h = TextAlignH::Center;
    return style;
}

// Every frame a new layout (the spacing moves by a hair), glyph images already known: what an
// animated title costs.
void BM_TitleLayoutAndEffects(benchmark::State& state) {
    TextRenderer renderer;
    TextLayerStyle style = title_style();
    std::uint32_t frame = 0;
    for (auto _ : state) {
        style.letter_spacing = static_cast<float>(frame++ % 4096) * 1e-4f;
        benchmark::DoNotOptimize(renderer.rasterize_cached(kTitle, style));
    }
}
BENCHMARK(BM_TitleLayoutAndEffects)->Unit(benchmark::kMillisecond);

// Same sprites, new effects every frame: only the composition runs.
void BM_TitleEffectsOnly(benchmark::State& state) {
    TextRenderer renderer;
    TextLayerStyle style = title_style();
    std::uint32_t frame = 0;
    for (auto _ : state) {
        style.shadow->distance = 8.0f + static_cast<float>(frame++ % 4096) * 1e-4f;
        benchmark::DoNotOptimize(renderer.rasterize_cached(kTitle, style));
    }
}
BENCHMARK(BM_TitleEffectsOnly)->Unit(benchmark::kMillisecond);

// A title that does not change: one lookup and one copy.
void BM_TitleCached(benchmark::State& state) {
    TextRenderer renderer;
    const TextLayerStyle style = title_style();
    for (auto _ : state) benchmark::DoNotOptimize(renderer.rasterize_cached(kTitle, style));
}
BENCHMARK(BM_TitleCached)->Unit(benchmark::kMicrosecond);

}  // namespace
