#include <benchmark/benchmark.h>

#include "models_alloc_counter.hpp"
#include "morvane/models/clip.hpp"
#include "morvane/models/retiming.hpp"

namespace {

using namespace morvane::models;

void report_allocations(benchmark::State& state, std::size_t before) {
    state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(morvane::bench::allocations() - before),
                                                           benchmark::Counter::kAvgIterations);
}

// source_time on a clip with a speed ramp: two curve integrals per call.
void BM_SourceTimeOnRamp(benchmark::State& state) {
    const Rational rate{24, 1};
    Clip clip = Clip::make(ClipId{1}, ClipSource{ClipSource::Media{MediaId{1}, {{0, rate}, {7200, rate}}}},
                           TimeRange{{0, rate}, {2400, rate}});
    clip.speed_curve = ScalarParam::keyframed(SpeedRamp::preset("bullet").value());
    std::int64_t tick = 0;
    const std::size_t before = morvane::bench::allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(clip.source_time(RationalTime{tick, rate}));
        tick = (tick + 37) % 2400;
    }
    report_allocations(state, before);
}
BENCHMARK(BM_SourceTimeOnRamp);

// volume_at for every sample of 60 s at 48 kHz, with keyframed gain and both fades.
void BM_VolumeAt60sAt48k(benchmark::State& state) {
    constexpr std::int64_t kSamples = 60 * 48000;
    const ScalarParam volume = ScalarParam::keyframed(
        {{0, 0.2f, Easing::ease_in()}, {kSamples / 2, 1.0f, Easing::bezier(0.4f, 0, 0.6f, 1)}, {kSamples, 0.5f}});
    const std::size_t before = morvane::bench::allocations();
    for (auto _ : state) {
        float sum = 0.0f;
        for (std::int64_t t = 0; t < kSamples; ++t) {
            sum += Clip::volume_at(t, kSamples, volume, 48000, 96000);
        }
        benchmark::DoNotOptimize(sum);
    }
    report_allocations(state, before);
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_VolumeAt60sAt48k)->Unit(benchmark::kMillisecond);

}  // namespace
