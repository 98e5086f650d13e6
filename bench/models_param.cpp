#include <benchmark/benchmark.h>

#include "models_alloc_counter.hpp"
#include "morvane/models/param.hpp"

namespace {

using morvane::models::Easing;
using morvane::models::Keyframe;
using morvane::models::ScalarParam;

ScalarParam bezier_keyframes(int count) {
    std::vector<Keyframe<float>> keys;
    for (int i = 0; i < count; ++i) {
        keys.push_back({i * 10, static_cast<float>(i % 7), Easing::bezier(0.42f, 0.0f, 0.58f, 1.0f)});
    }
    return ScalarParam::keyframed(std::move(keys));
}

// value_at over 1,000 bezier keyframes at times spread across the whole list.
void BM_ValueAtBezier1000(benchmark::State& state) {
    const ScalarParam param = bezier_keyframes(1000);
    double t = 0.0;
    const std::size_t before = morvane::bench::allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(param.value_at_f32(t));
        t += 7.31;
        if (t > 10000.0) {
            t -= 10000.0;
        }
    }
    state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(morvane::bench::allocations() - before),
                                                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ValueAtBezier1000);

}  // namespace
