// 1080p RGBA frames encoded to H.264 in MP4 by the encoder, against the ffmpeg command line
// encoding the same raw frames with the same bit rate (reported as ours / command line).
#include "media_bench_folder.hpp"
#include "morvane/encoder/encoder.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace {

constexpr int kFrames = 20;
constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

struct Source {
    morvane::bench::BenchFolder folder;
    std::string raw;
    std::vector<std::uint8_t> bytes;
};

const Source& source() {
    static Source s = [] {
        Source made;
        made.raw = made.folder.path("frames.rgba");
        morvane::bench::timed_ffmpeg("-f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " +
                                     std::to_string(kFrames) + " -pix_fmt rgba -f rawvideo '" + made.raw + "'");
        std::ifstream in(made.raw, std::ios::binary);
        made.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return made;
    }();
    return s;
}

void BM_Encode1080pRgba(benchmark::State& state) {
    const Source& s = source();
    const std::size_t frame_bytes = std::size_t{kWidth} * kHeight * 4;
    if (s.bytes.size() < frame_bytes * kFrames) {
        state.SkipWithError("source frames missing");
        return;
    }
    const morvane::decoder::Rational rate{30, 1};
    const std::string out = s.folder.path("ours.mp4");
    const std::string bitrate = std::to_string(morvane::encoder::video_bitrate(kWidth, kHeight, rate));
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto encoder = morvane::encoder::open_encoder(out, {.width = kWidth, .height = kHeight, .frame_rate = rate});
        if (!encoder) {
            state.SkipWithError(encoder.error().message().c_str());
            return;
        }
        for (int i = 0; i < kFrames; ++i) {
            morvane::decoder::VideoFrame frame;
            const auto* first = s.bytes.data() + frame_bytes * static_cast<std::size_t>(i);
            frame.pixels = std::vector<morvane::decoder::Plane>{
                morvane::decoder::Plane{std::vector<std::uint8_t>(first, first + frame_bytes), kWidth * 4, kHeight}};
            frame.timestamp = {i, rate};
            frame.width = kWidth;
            frame.height = kHeight;
            frame.format = morvane::decoder::PixelFormat::Rgba8;
            if (!(*encoder)->write_frame(frame)) {
                state.SkipWithError("write_frame failed");
                return;
            }
        }
        if (!(*encoder)->finish()) {
            state.SkipWithError("finish failed");
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ours += seconds;
        theirs += morvane::bench::timed_ffmpeg("-f rawvideo -pix_fmt rgba -s 1920x1080 -r 30 -i '" + s.raw +
                                               "' -c:v libx264 -b:v " + bitrate + " -pix_fmt nv12 -f mp4 '" +
                                               s.folder.path("theirs.mp4") + "'");
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(kFrames) * double(state.iterations()) / ours);
    state.counters["ratio_to_cli"] = ours / theirs;
}
BENCHMARK(BM_Encode1080pRgba)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
