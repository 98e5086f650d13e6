// The edits of several steps on a long lane: freeze frame and extract audio on a lane of 1,000
// clips (with 1,000 linked clips on ten audio lanes to walk), each followed by its undo, and the
// duplicate check of an import through a symbolic link against a pool of 1,000 files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine_idle_renderer.hpp"
#include "morvane/engine/engine.hpp"
#include "morvane/models/id_counters.hpp"

namespace {

using namespace morvane;
using namespace morvane::models;

constexpr Rational k24{24, 1};
constexpr int kClips = 1000;
constexpr int kAudioLanes = 10;
constexpr std::int64_t kLength = 48;

RationalTime at(std::int64_t tick) { return RationalTime{tick, k24}; }

engine::Engine engine_over(Project project) {
    return engine::Engine::with_project(100, std::move(project), bench::idle_renderer()).value();
}

MediaSource film() {
    MediaSource source;
    source.id = next_id<MediaId>().value();
    source.path = "/media/film.mp4";
    source.width = 1920;
    source.height = 1080;
    source.frame_rate = k24;
    source.duration = at(kClips * kLength);
    source.has_audio = true;
    return source;
}

// A video lane of abutting clips; every odd one has its sound on one of the audio lanes, linked.
struct LongLane {
    Project project = Project::make("long", 24, 1).value();
    TrackId video;
    ClipId middle;

    LongLane() {
        const MediaId media = project.add_media(film());
        video = next_id<TrackId>().value();
        project.timeline.push_track(Track::make(video, TrackKind::Video, "V"));
        std::vector<TrackId> audio;
        for (int lane = 0; lane < kAudioLanes; ++lane) {
            audio.push_back(next_id<TrackId>().value());
            project.timeline.push_track(Track::make(audio.back(), TrackKind::Audio, "A" + std::to_string(lane + 1)));
        }
        for (int i = 0; i < kClips; ++i) {
            const TimeRange source{at(i * kLength), at(kLength)};
            const ClipId clip = project.add_clip(video, media, source, at(i * kLength)).value();
            if (i == kClips / 2) {
                middle = clip;
            }
            if (i % 2 == 1 && i < kClips / 2) {
                const ClipId sound = project.add_clip(audio[i % kAudioLanes], media, source, at(i * kLength)).value();
                const auto group = next_link_group().value();
                project.timeline.clip(clip)->link = group;
                project.timeline.clip(sound)->link = group;
            }
        }
    }
};

void BM_FreezeFrameAndUndo(benchmark::State& state) {
    LongLane lane;
    engine::Engine engine = engine_over(std::move(lane.project));
    const std::int64_t inside = (kClips / 2) * kLength + kLength / 2;
    for (auto _ : state) {
        if (!engine.apply(engine::cmd::FreezeFrame{lane.middle, at(inside), at(24)}) ||
            engine.undo() != engine::HistoryStep::Applied) {
            state.SkipWithError("freeze frame failed");
            return;
        }
    }
}
BENCHMARK(BM_FreezeFrameAndUndo);

void BM_ExtractAudioAndUndo(benchmark::State& state) {
    LongLane lane;
    engine::Engine engine = engine_over(std::move(lane.project));
    for (auto _ : state) {
        if (!engine.apply(engine::cmd::ExtractAudio{lane.middle, std::nullopt}) ||
            engine.undo() != engine::HistoryStep::Applied) {
            state.SkipWithError("extract audio failed");
            return;
        }
    }
}
BENCHMARK(BM_ExtractAudioAndUndo);

// Every stored path differs from the link as text, so each costs a canonicalisation.
void BM_ImportDuplicateThroughALink(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("morvane-import-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Project project = Project::make("pool", 24, 1).value();
    for (int i = 0; i < kClips; ++i) {
        const auto path = folder / ("clip" + std::to_string(i) + ".mp4");
        std::ofstream{path};
        MediaSource source = film();
        source.path = path.string();
        project.add_media(std::move(source));
    }
    const auto link = folder / "link.mp4";
    std::filesystem::create_symlink(folder / ("clip" + std::to_string(kClips - 1) + ".mp4"), link);
    engine::Engine engine = engine_over(std::move(project));
    for (auto _ : state) {
        if (!engine.apply(engine::cmd::ImportMedia{link})) {
            state.SkipWithError("import failed");
            break;
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ImportDuplicateThroughALink);

}  // namespace
