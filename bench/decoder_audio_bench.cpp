// Peaks of a 30-minute AAC file at the timeline's resolution (100 per second), against the ffmpeg
// command line decoding the same file to mono 48 kHz floats (reported as ours / command line;
// below 1 is faster).
#include "media_bench_folder.hpp"
#include "morvane/decoder/peaks.hpp"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kSeconds = 30 * 60;

const std::string& track() {
    static morvane::bench::BenchFolder folder;
    static const std::string path = [] {
        const std::string out = folder.path("talk.m4a");
        morvane::bench::timed_ffmpeg("-f lavfi -i sine=frequency=220:sample_rate=44100:duration=" +
                                     std::to_string(kSeconds) + " -ac 2 -c:a aac -b:a 128k '" + out + "'");
        return out;
    }();
    return path;
}

void BM_PeaksOf30MinuteAac(benchmark::State& state) {
    const std::string& path = track();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto peaks = morvane::decoder::waveform_peaks(path, 100.0, 2'000'000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!peaks) {
            state.SkipWithError(peaks.error().message().c_str());
            return;
        }
        benchmark::DoNotOptimize(peaks->peaks.data());
        state.SetIterationTime(seconds);
        ours += seconds;
        theirs += morvane::bench::timed_ffmpeg("-i '" + path + "' -ac 1 -ar 48000 -f f32le - > /dev/null");
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(double(kSeconds) * double(state.iterations()) / ours);
    state.counters["ratio_to_cli"] = ours / theirs;
}
BENCHMARK(BM_PeaksOf30MinuteAac)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
