// The cost of the snapshot the agent builds at every prompt and every describe_project call:
// collecting the project and writing the compact sorted text, for 20 lanes of 500 clips over 2,000
// media, and twice and four times that. Beside it stands nlohmann parsing the same text back; the
// ratio counter is Morvane's time over the peer's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "morvane/ai/project_snapshot.hpp"

namespace ai = morvane::ai;
namespace models = morvane::models;

namespace {

using Clock = std::chrono::steady_clock;

models::Project large_project(int scale) {
    const int lanes = 20 * scale;
    const int clips_per_lane = 500;
    const int media_count = 2000 * scale;
    models::Project project = models::Project::make("Bench", 30, 1).value();
    const models::Rational rate{30, 1};
    for (int m = 1; m <= media_count; ++m) {
        project.add_media({models::MediaId{static_cast<std::uint64_t>(m)},
                           "/media/clip_" + std::to_string(m) + ".mp4",
                           1920,
                           1080,
                           rate,
                           {9000, rate},
                           true,
                           false});
    }
    std::uint64_t next_clip = 1;
    for (int lane = 0; lane < lanes; ++lane) {
        const models::TrackId id{static_cast<std::uint64_t>(lane + 1)};
        project.timeline.push_track(models::Track::make(id, models::TrackKind::Video, "Lane " + std::to_string(lane)));
        for (int c = 0; c < clips_per_lane; ++c) {
            const models::MediaId media{static_cast<std::uint64_t>((next_clip % media_count) + 1)};
            auto clip =
                models::Clip::make(models::ClipId{next_clip++},
                                   models::ClipSource{models::ClipSource::Media{media, {{30, rate}, {60, rate}}}},
                                   {{static_cast<std::int64_t>(c) * 60, rate}, {60, rate}});
            if (c % 3 == 0) clip.volume = models::ScalarParam::constant(0.5f);
            if (c % 5 == 0) clip.crop = {0.1f, 0.0f, 0.8f, 1.0f};
            project.timeline.insert_clip(id, std::move(clip)).value();
        }
    }
    return project;
}

void BM_ProjectSnapshotWritten(benchmark::State& state) {
    const models::Project project = large_project(static_cast<int>(state.range(0)));
    const ai::EditorContext editor{.playhead_seconds = 1.0};
    const std::string written = ai::snapshot_document(ai::ProjectSnapshot::build(project), editor);
    double ours = 0;
    double peer = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::string text = ai::snapshot_document(ai::ProjectSnapshot::build(project), editor);
        const auto middle = Clock::now();
        const auto parsed = nlohmann::json::parse(written);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(&parsed);
        ours += std::chrono::duration<double>(middle - start).count();
        peer += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["bytes"] = static_cast<double>(written.size());
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}

}  // namespace

BENCHMARK(BM_ProjectSnapshotWritten)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
