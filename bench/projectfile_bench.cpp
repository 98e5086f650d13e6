// Project files in MB/s: the text of a 10-track, 10,000-clip project (keyframed transforms,
// effects, text clips) written and read by the project records, saved to and loaded from disk,
// and, for scale, the JSON library parsing and dumping the very same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "morvane/core/json_parse.hpp"
#include "morvane/models/persist/project_file.hpp"

namespace {

namespace fs = std::filesystem;
using namespace morvane::models;

constexpr int kTracks = 10;
constexpr int kClipsPerTrack = 1000;
constexpr Rational k30{30, 1};

TimeRange at(std::int64_t start, std::int64_t duration) { return TimeRange{{start, k30}, {duration, k30}}; }

ScalarParam ramp(float a, float b) {
    return ScalarParam::keyframed({{0, a, Easing::ease_in_out()}, {20, b, Easing::bezier(0.4f, 0.0f, 0.2f, 1.0f)}});
}

Clip video_clip(std::uint64_t id, MediaId media, std::int64_t start) {
    Clip clip = Clip::make(ClipId{id}, ClipSource{ClipSource::Media{media, at(start % 600, 30)}}, at(start, 30));
    clip.transform.position = Vec2Param::keyframed({{0, {0.1f, 0.2f}, {}}, {29, {0.7f, 0.4f}, Easing::ease_out()}});
    clip.transform.scale = ramp(1.0f, 1.25f);
    clip.transform.opacity = ramp(0.0f, 1.0f);
    EffectInstance blur{"blur", {}};
    blur.params.insert("radius", ramp(0.0f, 8.0f));
    clip.effects = {blur, EffectInstance{"vignette", {}}};
    clip.adjust.saturation = 0.15f;
    return clip;
}

Clip text_clip(std::uint64_t id, std::int64_t start) {
    TextStyle style;
    style.font = "Noto Sans";
    style.stroke = TextStroke{Rgba{0, 0, 0, 255}, 3.0f};
    style.shadow = TextShadow{Rgba{0, 0, 0, 128}, 0.4f, 6.0f};
    Clip clip = Clip::make(ClipId{id}, ClipSource{Generator{Generator::Text{"Caption " + std::to_string(id), style}}},
                           at(start, 30));
    clip.transform.position = Vec2Param::keyframed({{0, {0.5f, 0.9f}, {}}, {15, {0.5f, 0.8f}, Easing::ease_in()}});
    clip.animation_in = AnimationRef{"fade_in"};
    return clip;
}

const Project& generated_project() {
    static const Project project = [] {
        Project p = *Project::make("Benchmark", 30, 1);
        const MediaId media{900000};
        p.add_media({media, "/media/source.mp4", 1920, 1080, k30, {18000, k30}, true, false});
        std::uint64_t next_clip = 1;
        for (int t = 0; t < kTracks; ++t) {
            const bool text = t % 3 == 2;
            const TrackId id{static_cast<std::uint64_t>(t + 1)};
            p.timeline.push_track(Track::make(id, text ? TrackKind::Text : TrackKind::Video, "Track"));
            for (int c = 0; c < kClipsPerTrack; ++c) {
                const std::int64_t start = static_cast<std::int64_t>(c) * 30;
                Clip clip = text ? text_clip(next_clip, start) : video_clip(next_clip, media, start);
                ++next_clip;
                (void)p.timeline.insert_clip(id, std::move(clip));
            }
        }
        return p;
    }();
    return project;
}

const std::string& generated_text() {
    static const std::string text = *persist::project_text(generated_project());
    return text;
}

void report(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(generated_text().size()));
    state.counters["file_MB"] = static_cast<double>(generated_text().size()) / 1e6;
}

void BM_ProjectText(benchmark::State& state) {
    const Project& project = generated_project();
    for (auto _ : state) benchmark::DoNotOptimize(persist::project_text(project));
    report(state);
}

void BM_ParseProject(benchmark::State& state) {
    const std::string& text = generated_text();
    for (auto _ : state) {
        auto project = persist::parse_project(text);
        if (!project) state.SkipWithError(project.error().message().c_str());
        benchmark::DoNotOptimize(project);
    }
    report(state);
}

fs::path bench_file() {
    return fs::temp_directory_path() / ("morvane-projectfile-bench-" + std::to_string(::getpid()));
}

// Includes the sibling write, fsync and rename of every save.
void BM_SaveProject(benchmark::State& state) {
    const Project& project = generated_project();
    const fs::path path = bench_file();
    for (auto _ : state) {
        if (!persist::save_project(project, path)) state.SkipWithError("save failed");
    }
    fs::remove(path);
    report(state);
}

void BM_LoadProject(benchmark::State& state) {
    const fs::path path = bench_file();
    if (!persist::save_project(generated_project(), path)) state.SkipWithError("save failed");
    for (auto _ : state) {
        auto project = persist::load_project(path);
        if (!project) state.SkipWithError(project.error().message().c_str());
        benchmark::DoNotOptimize(project);
    }
    fs::remove(path);
    report(state);
}

// The JSON library's own reader and writer on the same bytes, for scale.
void BM_JsonLibraryParse(benchmark::State& state) {
    const std::string& text = generated_text();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    report(state);
}

void BM_JsonLibraryDump(benchmark::State& state) {
    const nlohmann::json tree = nlohmann::json::parse(generated_text());
    for (auto _ : state) benchmark::DoNotOptimize(tree.dump(2));
    report(state);
}

void BM_StrictParseToTree(benchmark::State& state) {
    const std::string& text = generated_text();
    for (auto _ : state) benchmark::DoNotOptimize(morvane::core::json::parse(text));
    report(state);
}

BENCHMARK(BM_ProjectText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLibraryParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLibraryDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrictParseToTree)->Unit(benchmark::kMillisecond);

}  // namespace
