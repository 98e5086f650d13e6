// The scene renderer at 1080p: one frame of a video with a picture-in-picture and a title, from a
// cold renderer (no decoder open, no text laid out) and from a warm one, beside the ffmpeg command
// line decoding and overlaying the same frame; then the export's access pattern, every frame of a
// 1080p clip in order, beside ffmpeg decoding it to RGBA. Ratios are ours / command line (below 1
// is faster); the command line includes its process start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "media_bench_folder.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/render/renderer.hpp"

namespace {

using namespace morvane;
using namespace morvane::models;

constexpr int kFrames = 90;
constexpr Rational k30{30, 1};

struct Media {
    bench::BenchFolder folder;
    std::string base = folder.path("base.mp4");
    std::string inset = folder.path("inset.mp4");
    Media() {
        bench::timed_ffmpeg("-f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " + std::to_string(kFrames) +
                            " -c:v libx264 -pix_fmt yuv420p '" + base + "'");
        bench::timed_ffmpeg("-f lavfi -i mandelbrot=size=1920x1080:rate=30 -frames:v " + std::to_string(kFrames) +
                            " -c:v libx264 -pix_fmt yuv420p '" + inset + "'");
    }
};

const Media& media() {
    static const Media made;
    return made;
}

MediaId add(Project& project, const std::string& path) {
    MediaSource source;
    source.id = next_id<MediaId>().value();
    source.path = path;
    source.width = 1920;
    source.height = 1080;
    source.frame_rate = k30;
    source.duration = RationalTime{kFrames, k30};
    return project.add_media(source);
}

Clip& place(Project& project, TrackId lane, ClipSource content) {
    const ClipId id = next_id<ClipId>().value();
    const TimeRange range{{0, k30}, {kFrames, k30}};
    return *project.timeline.clip(
        project.timeline.insert_clip(lane, Clip::make(id, std::move(content), range)).value());
}

TrackId lane(Project& project, TrackKind kind) {
    const TrackId id = next_id<TrackId>().value();
    project.timeline.push_track(Track::make(id, kind, "lane"));
    return id;
}

// A 1080p video, the second video at 0.4 scale in the lower right quarter, and a white title.
Project two_layers_and_a_title() {
    Project project = Project::make("bench", 30, 1).value();
    project.timeline.canvas.aspect = CanvasAspect::Wide16x9;
    const TimeRange source{{0, k30}, {kFrames, k30}};
    place(project, lane(project, TrackKind::Video), ClipSource{ClipSource::Media{add(project, media().base), source}});
    Clip& inset = place(project, lane(project, TrackKind::Video),
                        ClipSource{ClipSource::Media{add(project, media().inset), source}});
    inset.transform.scale = ScalarParam::constant(0.4f);
    inset.transform.position = Vec2Param::constant(Vec2{0.25f, 0.25f});
    Generator::Text title{"Morvane", {}};
    title.style.size = 120.0f;
    place(project, lane(project, TrackKind::Text), ClipSource{Generator{std::move(title)}});
    return project;
}

std::unique_ptr<render::Renderer> new_renderer(benchmark::State& state) {
    auto made = render::Renderer::create();
    if (!made) {
        state.SkipWithError(made.error().message().c_str());
        return nullptr;
    }
    return std::move(*made);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same frame made by the command line: both videos decoded from second 1, the inset scaled
// and overlaid, the title drawn, the result converted to RGBA.
double command_line_frame() {
    const std::string filter =
        "[1:v]scale=768:432[p];[0:v][p]overlay=x=1440-384:y=810-216,"
        "drawtext=text=Morvane:fontsize=120:fontcolor=white:x=(w-tw)/2:y=(h-th)/2";
    return bench::timed_ffmpeg("-ss 1 -i '" + media().base + "' -ss 1 -i '" + media().inset + "' -filter_complex '" +
                               filter + "' -frames:v 1 -f rawvideo -pix_fmt rgba /dev/null");
}

void BM_Frame1080pTwoLayersAndTitleCold(benchmark::State& state) {
    const Project project = two_layers_and_a_title();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto renderer = new_renderer(state);
        if (!renderer) return;
        const auto start = std::chrono::steady_clock::now();
        auto frame = renderer->render_export_frame(project, RationalTime{30, k30});
        const double seconds = seconds_since(start);
        if (!frame) {
            state.SkipWithError(frame.error().message().c_str());
            return;
        }
        state.SetIterationTime(seconds);
        ours += seconds;
        theirs += command_line_frame();
    }
    state.counters["ratio_to_cli"] = ours / theirs;
}
BENCHMARK(BM_Frame1080pTwoLayersAndTitleCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Frame1080pTwoLayersAndTitleWarm(benchmark::State& state) {
    const Project project = two_layers_and_a_title();
    auto renderer = new_renderer(state);
    if (!renderer) return;
    std::int64_t tick = 30;
    if (!renderer->render_export_frame(project, RationalTime{tick, k30})) {
        state.SkipWithError("warm-up frame failed");
        return;
    }
    double ours = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        ++tick;
        const auto start = std::chrono::steady_clock::now();
        auto frame = renderer->render_export_frame(project, RationalTime{tick, k30});
        const double seconds = seconds_since(start);
        if (!frame) {
            state.SkipWithError(frame.error().message().c_str());
            return;
        }
        state.SetIterationTime(seconds);
        ours += seconds;
        ++frames;
    }
    const double theirs = command_line_frame();
    state.counters["decode_ms"] = renderer->timings().decode_ms;
    state.counters["raster_ms"] = renderer->timings().raster_ms;
    state.counters["composite_ms"] = renderer->timings().composite_ms;
    state.counters["ratio_to_cli"] = (ours / double(frames)) / theirs;
}
BENCHMARK(BM_Frame1080pTwoLayersAndTitleWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SequentialFrames1080p(benchmark::State& state) {
    Project project = Project::make("bench", 30, 1).value();
    project.timeline.canvas.aspect = CanvasAspect::Wide16x9;
    const TimeRange source{{0, k30}, {kFrames, k30}};
    place(project, lane(project, TrackKind::Video), ClipSource{ClipSource::Media{add(project, media().base), source}});
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto renderer = new_renderer(state);
        if (!renderer) return;
        const auto start = std::chrono::steady_clock::now();
        for (std::int64_t tick = 0; tick < kFrames; ++tick) {
            auto frame = renderer->render_export_frame(project, RationalTime{tick, k30});
            if (!frame) {
                state.SkipWithError(frame.error().message().c_str());
                return;
            }
            benchmark::DoNotOptimize(frame);
        }
        const double seconds = seconds_since(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        theirs += bench::timed_ffmpeg("-i '" + media().base + "' -f rawvideo -pix_fmt rgba /dev/null");
    }
    const double runs = double(state.iterations());
    state.counters["frames_per_s"] = double(kFrames) * runs / ours;
    state.counters["cli_frames_per_s"] = double(kFrames) * runs / theirs;
    state.counters["ratio_to_cli"] = ours / theirs;
}
BENCHMARK(BM_SequentialFrames1080p)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
