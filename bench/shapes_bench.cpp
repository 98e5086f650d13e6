// A free-path heart at 1080p size, filled and outlined.
#include "morvane/shapes/shape_renderer.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace morvane::shapes;

ShapePath heart() {
    return ShapePath{{{{50, 25}, {50, 25}, {50, -5}},
                      {{100, 30}, {100, 0}, {100, 60}},
                      {{50, 95}, {80, 75}, {20, 75}},
                      {{0, 30}, {0, 60}, {0, 0}}},
                     true};
}

void BM_ShapeRasterize(benchmark::State& state) {
    ShapeRenderer renderer;
    const ShapePath path = heart();
    const ShapePaint paint{.fill = Rgba{220, 40, 60, 255}, .stroke = ShapeStroke{{255, 255, 255, 255}, 3}};
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // A new scale each frame misses the cache, as an animated size would.
        benchmark::DoNotOptimize(renderer.rasterize(path, paint, 6.0f + static_cast<float>(frame++ % 4096) * 1e-4f));
    }
}
BENCHMARK(BM_ShapeRasterize)->Unit(benchmark::kMillisecond);

}  // namespace
