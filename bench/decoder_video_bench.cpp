// 1080p H.264 decoded to NV12 planes by the video decoder, against the ffmpeg command line
// decoding the same file to NV12 (reported as ours / command line; below 1 is faster).
#include "media_bench_folder.hpp"
#include "morvane/decoder/video_decoder.hpp"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kFrames = 90;

const std::string& clip() {
    static morvane::bench::BenchFolder folder;
    static const std::string path = [] {
        const std::string out = folder.path("hd.mp4");
        morvane::bench::timed_ffmpeg("-f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " +
                                     std::to_string(kFrames) + " -c:v libx264 -pix_fmt yuv420p '" + out + "'");
        return out;
    }();
    return path;
}

void BM_Decode1080pToNv12(benchmark::State& state) {
    const std::string& path = clip();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto decoder = morvane::decoder::VideoDecoder::open(path, morvane::decoder::OutputMode::Cpu);
        if (!decoder) {
            state.SkipWithError(decoder.error().message().c_str());
            return;
        }
        int frames = 0;
        while (true) {
            auto frame = decoder->next_frame();
            if (!frame || !*frame) break;
            benchmark::DoNotOptimize(frame);
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ours += seconds;
        if (frames != kFrames) {
            state.SkipWithError("wrong frame count");
            return;
        }
        theirs += morvane::bench::timed_ffmpeg("-i '" + path + "' -f rawvideo -pix_fmt nv12 /dev/null");
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(kFrames) * double(state.iterations()) / ours);
    state.counters["ratio_to_cli"] = ours / theirs;
}
BENCHMARK(BM_Decode1080pToNv12)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
