// Time per edit command and per undo or redo step on a project of 1,000 clips over 10 tracks, each
// clip carrying 50 opacity keyframes and 10 effects, so that every clip snapshot copies real work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "engine_idle_renderer.hpp"
#include "morvane/engine/engine.hpp"
#include "morvane/models/id_counters.hpp"

namespace {

using namespace morvane;
using namespace morvane::models;

constexpr Rational k24{24, 1};
constexpr int kTracks = 10;
constexpr int kClipsPerTrack = 100;
constexpr std::int64_t kSlot = 400;  // each clip owns a slot it never leaves
constexpr std::int64_t kLength = 192;
constexpr int kCommands = 10'000;
constexpr int kSteps = 100;

RationalTime at(std::int64_t tick) { return RationalTime{tick, k24}; }

struct Studio {
    Project project;
    std::vector<ClipId> clips;
};

// Even clips move inside their own slot and are never split; odd clips and their right parts
// are split; any clip gets transform keyframes.
struct Targets {
    std::vector<ClipId> movable;
    std::vector<ClipId> splittable;
    std::vector<ClipId> all;

    explicit Targets(const std::vector<ClipId>& clips) : all(clips) {
        for (std::size_t i = 0; i < clips.size(); ++i) {
            (i % 2 == 0 ? movable : splittable).push_back(clips[i]);
        }
    }
};

Studio big_project() {
    Studio studio{Project::make("bench", 24, 1).value(), {}};
    MediaSource film;
    film.id = next_id<MediaId>().value();
    film.path = "/media/film.mp4";
    film.frame_rate = k24;
    film.duration = at(1'000'000);
    const MediaId media = studio.project.add_media(film);

    std::vector<Keyframe<float>> keyframes;
    for (int k = 0; k < 50; ++k) {
        keyframes.push_back({k * 3, (k % 10) / 10.0f, Easing::linear()});
    }
    const auto effects = EffectDef::catalog();
    for (int t = 0; t < kTracks; ++t) {
        const TrackId track = next_id<TrackId>().value();
        studio.project.timeline.push_track(Track::make(track, TrackKind::Video, "V" + std::to_string(t)));
        for (int c = 0; c < kClipsPerTrack; ++c) {
            const ClipId id =
                studio.project.add_clip(track, media, TimeRange{at(c * kLength), at(kLength)}, at(c * kSlot)).value();
            Clip& clip = *studio.project.timeline.clip(id);
            clip.transform.opacity = ScalarParam::keyframed(keyframes);
            for (int e = 0; e < 10; ++e) {
                clip.effects.push_back(EffectInstance{std::string(effects[e % effects.size()].id), {}});
            }
            studio.clips.push_back(id);
        }
    }
    return studio;
}

engine::Engine make_engine(Project project) {
    return engine::Engine::with_project(100, std::move(project), bench::idle_renderer()).value();
}

// Transform keyframes, markers, moves and splits, in a fixed pseudo-random order.
engine::EditCommand next_command(std::mt19937& random, const engine::Engine& engine, const Targets& targets) {
    const auto pick = [&](const std::vector<ClipId>& pool) { return pool[random() % pool.size()]; };
    const auto& timeline = engine.project().timeline;
    switch (random() % 10) {
        case 0:
        case 1: return engine::cmd::AddMarker{at(static_cast<std::int64_t>(random() % 40'000)), "beat", std::nullopt};
        case 2:
        case 3: {
            // Back and forth between the slot's first tick and 8 ticks later.
            const ClipId id = pick(targets.movable);
            const std::int64_t start = timeline.clip(id)->timeline.start.value;
            const std::int64_t slot = start - start % kSlot;
            return engine::cmd::MoveClip{id, *timeline.track_of_clip(id), at(start == slot ? slot + 8 : slot)};
        }
        case 4:
        case 5: {
            const ClipId id = pick(targets.splittable);
            const TimeRange span = timeline.clip(id)->timeline;
            if (span.duration.value >= 2) {
                return engine::cmd::SplitClip{id, at(span.start.value + span.duration.value / 2)};
            }
            [[fallthrough]];
        }
        default: {
            const ClipId id = pick(targets.all);
            const TimeRange span = timeline.clip(id)->timeline;
            const auto local = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(span.duration.value));
            return engine::cmd::SetClipTransform{
                id, TransformSample{.position_x = 0.1f, .scale = 1.0f + (random() % 100) / 100.0f, .opacity = 0.9f},
                at(span.start.value + local)};
        }
    }
}

// Applies `count` commands; right parts of splits join the targets. The number refused.
int run_commands(engine::Engine& engine, Targets& targets, int count, std::mt19937& random) {
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        auto outcome = engine.apply(next_command(random, engine, targets));
        if (!outcome) {
            ++refused;
            continue;
        }
        if (const auto* change = outcome->change(); change->kind == engine::EngineChange::Kind::Created) {
            targets.splittable.push_back(std::get<ClipId>(change->target));
            targets.all.push_back(std::get<ClipId>(change->target));
        }
    }
    return refused;
}

void BM_MixedCommands(benchmark::State& state) {
    const Studio studio = big_project();
    int refused = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        engine::Engine engine = make_engine(studio.project);
        Targets targets(studio.clips);
        std::mt19937 random(7);
        const auto begin = std::chrono::steady_clock::now();
        refused += run_commands(engine, targets, kCommands, random);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double commands = static_cast<double>(state.iterations()) * kCommands;
    state.counters["us_per_command"] = seconds / commands * 1e6;
    state.counters["refused"] = benchmark::Counter(refused, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MixedCommands)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 undos, then 100 redos, after the 10,000 commands; each phase timed on its own.
void BM_UndoRedo(benchmark::State& state) {
    const Studio studio = big_project();
    engine::Engine engine = make_engine(studio.project);
    Targets targets(studio.clips);
    std::mt19937 random(7);
    run_commands(engine, targets, kCommands, random);
    double undo_seconds = 0.0;
    double redo_seconds = 0.0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) {
            benchmark::DoNotOptimize(engine.undo());
        }
        const auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) {
            benchmark::DoNotOptimize(engine.redo());
        }
        const auto end = std::chrono::steady_clock::now();
        undo_seconds += std::chrono::duration<double>(middle - begin).count();
        redo_seconds += std::chrono::duration<double>(end - middle).count();
    }
    const double steps = static_cast<double>(state.iterations()) * kSteps;
    state.counters["us_per_undo"] = undo_seconds / steps * 1e6;
    state.counters["us_per_redo"] = redo_seconds / steps * 1e6;
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMillisecond);

}  // namespace
