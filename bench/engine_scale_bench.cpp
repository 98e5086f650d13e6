// Structural edits on a short and a long project, side by side in one run: 1,020 clips with 340
// transitions and 30,000 clips with 10,000 transitions, both over 20 lanes, with a pool of one
// media entry per 30 clips. Every edit is undone right after it, so each iteration starts from
// the same project. The long project's figure is printed with its ratio to the short one's
// ("x_short"): an edit should cost what it touches, not what the project holds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine_idle_renderer.hpp"
#include "media_bench_folder.hpp"
#include "morvane/engine/engine.hpp"
#include "morvane/models/id_counters.hpp"
#include "preview_worker/clipboard.hpp"

namespace {

using namespace morvane;
using namespace morvane::models;
using Clock = std::chrono::steady_clock;

constexpr Rational k24{24, 1};
constexpr int kLanes = 20;
constexpr std::int64_t kLength = 100;
constexpr int kPasted = 500;

RationalTime at(std::int64_t tick) { return RationalTime{tick, k24}; }

// Lanes of back-to-back clips; every third clip is joined to the next by a crossfade.
struct Scale {
    Project project;
    std::vector<TrackId> lanes;
    std::vector<std::vector<ClipId>> clips;  // per lane, by start
    std::string last_media_path;
};

Scale build(int clip_count, const bench::BenchFolder& folder) {
    Scale scale{Project::make("scale", 24, 1).value(), {}, {}, {}};
    Project& project = scale.project;
    for (int m = 0; m < clip_count / 30; ++m) {
        MediaSource source;
        source.id = next_id<MediaId>().value();
        source.path = folder.path("media-" + std::to_string(clip_count) + "-" + std::to_string(m) + ".mp4");
        std::ofstream(source.path) << "media";
        source.frame_rate = k24;
        source.duration = at(10'000'000);
        project.add_media(source);
        scale.last_media_path = source.path;
    }
    const MediaId film = project.media_iter().begin()->first;
    const int per_lane = clip_count / kLanes;
    for (int l = 0; l < kLanes; ++l) {
        const TrackId lane = next_id<TrackId>().value();
        project.timeline.push_track(Track::make(lane, TrackKind::Video, "V" + std::to_string(l)));
        scale.lanes.push_back(lane);
        scale.clips.emplace_back();
        for (int c = 0; c < per_lane; ++c) {
            const ClipId id =
                project.add_clip(lane, film, TimeRange{at(c * kLength), at(kLength)}, at(c * kLength)).value();
            scale.clips.back().push_back(id);
        }
        for (int c = 0; c + 1 < per_lane; c += 3) {
            (void)project.add_transition(scale.clips.back()[c], "crossfade");
        }
    }
    return scale;
}

struct Sizes {
    bench::BenchFolder folder;
    Scale short_project = build(1'020, folder);
    Scale long_project = build(30'000, folder);
};

Sizes& sizes() {
    static Sizes instance;
    return instance;
}

const Scale& scale_of(const benchmark::State& state) {
    return state.range(0) == 0 ? sizes().short_project : sizes().long_project;
}

engine::Engine make_engine(const Scale& scale) {
    return engine::Engine::with_project(100, scale.project, bench::idle_renderer()).value();
}

// The short project's time per operation, for the long one's ratio.
std::map<std::string, double>& short_figures() {
    static std::map<std::string, double> figures;
    return figures;
}

void report(benchmark::State& state, const std::string& name, double seconds, double undo_seconds) {
    const double count = static_cast<double>(state.iterations());
    const double us = seconds / count * 1e6;
    state.counters["us"] = us;
    if (undo_seconds > 0) {
        state.counters["us_undo"] = undo_seconds / count * 1e6;
    }
    if (state.range(0) == 0) {
        short_figures()[name] = us;
    } else if (const auto it = short_figures().find(name); it != short_figures().end() && it->second > 0) {
        state.counters["x_short"] = us / it->second;
    }
}

// Runs `edit` (returning the command) then undoes it; both timed.
template <class MakeCommand>
void edit_and_undo(benchmark::State& state, const std::string& name, MakeCommand&& make_command) {
    const Scale& scale = scale_of(state);
    engine::Engine engine = make_engine(scale);
    double seconds = 0.0;
    double undo_seconds = 0.0;
    std::size_t i = 0;
    for (auto _ : state) {
        engine::EditCommand command = make_command(scale, engine, i++);
        const auto begin = Clock::now();
        auto applied = engine.apply(std::move(command));
        const auto middle = Clock::now();
        if (!applied) {
            state.SkipWithError(applied.error().message().c_str());
            return;
        }
        auto undone = engine.undo();
        const auto end = Clock::now();
        if (undone != engine::HistoryStep::Applied) {
            state.SkipWithError("undo failed");
            return;
        }
        seconds += std::chrono::duration<double>(middle - begin).count();
        undo_seconds += std::chrono::duration<double>(end - middle).count();
    }
    report(state, name, seconds, undo_seconds);
}

// A clip spread over every lane and position; one in three has a transition on its right.
ClipId pick(const Scale& scale, std::size_t i) {
    const auto& lane = scale.clips[i % kLanes];
    return lane[(i * 7919) % lane.size()];
}

void BM_Move(benchmark::State& state) {
    edit_and_undo(state, "move", [](const Scale& scale, const engine::Engine& engine, std::size_t i) {
        const ClipId id = pick(scale, i);
        const TrackId lane = *engine.project().timeline.track_of_clip(id);
        const auto end = static_cast<std::int64_t>(scale.clips[i % kLanes].size()) * kLength;
        return engine::EditCommand(engine::cmd::MoveClip{id, lane, at(end + 1000)});
    });
}

void BM_Trim(benchmark::State& state) {
    edit_and_undo(state, "trim", [](const Scale& scale, const engine::Engine& engine, std::size_t i) {
        const ClipId id = pick(scale, i);
        const TimeRange span = engine.project().clip(id)->timeline;
        return engine::EditCommand(engine::cmd::TrimClip{id, TimeRange{span.start, at(span.duration.value - 10)}});
    });
}

void BM_Split(benchmark::State& state) {
    edit_and_undo(state, "split", [](const Scale& scale, const engine::Engine& engine, std::size_t i) {
        const ClipId id = pick(scale, i);
        const TimeRange span = engine.project().clip(id)->timeline;
        return engine::EditCommand(engine::cmd::SplitClip{id, at(span.start.value + span.duration.value / 2)});
    });
}

void BM_RippleDelete(benchmark::State& state) {
    edit_and_undo(state, "ripple_delete", [](const Scale& scale, const engine::Engine&, std::size_t i) {
        return engine::EditCommand(engine::cmd::RippleDelete{pick(scale, i)});
    });
}

// 25 neighbouring clips of each lane copied as one block: where the block fits, then one
// duplicate per clip in a history group, undone as one step.
void BM_Paste500(benchmark::State& state) {
    const Scale& scale = scale_of(state);
    engine::Engine engine = make_engine(scale);
    std::vector<std::pair<ClipId, desktop::clipboard::PlacementEntry>> block;
    for (int l = 0; l < kLanes; ++l) {
        const auto& lane = scale.clips[l];
        for (int c = 0; c < kPasted / kLanes; ++c) {
            const Clip& clip = *scale.project.clip(lane[lane.size() / 2 + c]);
            block.push_back({clip.id, {scale.lanes[l], clip.timeline.start.value, clip.timeline.duration.value}});
        }
    }
    std::vector<desktop::clipboard::PlacementEntry> entries;
    for (const auto& [id, entry] : block) {
        entries.push_back(entry);
    }
    double place_seconds = 0.0;
    double shift_seconds = 0.0;
    double seconds = 0.0;
    double undo_seconds = 0.0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        const auto candidates = desktop::clipboard::placement_candidates(entries, engine.project().timeline);
        const auto listed = Clock::now();
        const auto shift = desktop::clipboard::first_free_shift(candidates, entries, engine.project().timeline);
        const auto placed = Clock::now();
        shift_seconds += std::chrono::duration<double>(placed - listed).count();
        if (!shift) {
            state.SkipWithError("no place for the block");
            return;
        }
        engine.begin_history_group();
        for (const auto& [id, entry] : block) {
            if (!engine.apply(engine::cmd::DuplicateClip{id, entry.track, at(*shift + entry.offset)})) {
                state.SkipWithError("duplicate refused");
                return;
            }
        }
        engine.end_history_group();
        const auto pasted = Clock::now();
        if (engine.undo() != engine::HistoryStep::Applied) {
            state.SkipWithError("undo failed");
            return;
        }
        const auto end = Clock::now();
        place_seconds += std::chrono::duration<double>(placed - begin).count();
        seconds += std::chrono::duration<double>(pasted - begin).count();
        undo_seconds += std::chrono::duration<double>(end - pasted).count();
    }
    state.counters["us_place"] = place_seconds / static_cast<double>(state.iterations()) * 1e6;
    // The search alone; the candidate list it is given holds one shift per pasted clip and clip
    // of its track, so listing them grows with the tracks by its own definition.
    state.counters["us_shift"] = shift_seconds / static_cast<double>(state.iterations()) * 1e6;
    report(state, "paste", seconds, undo_seconds);
}

// Importing a file the pool already holds (its newest entry): the duplicate check alone.
void BM_Import(benchmark::State& state) {
    const Scale& scale = scale_of(state);
    engine::Engine engine = make_engine(scale);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        auto imported = engine.apply(engine::cmd::ImportMedia{scale.last_media_path});
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        if (!imported) {
            state.SkipWithError(imported.error().message().c_str());
            return;
        }
    }
    report(state, "import", seconds, 0.0);
}

BENCHMARK(BM_Move)->Arg(0)->Arg(1)->ArgName("long")->Iterations(2000);
BENCHMARK(BM_Trim)->Arg(0)->Arg(1)->ArgName("long")->Iterations(2000);
BENCHMARK(BM_Split)->Arg(0)->Arg(1)->ArgName("long")->Iterations(2000);
BENCHMARK(BM_RippleDelete)->Arg(0)->Arg(1)->ArgName("long")->Iterations(500);
BENCHMARK(BM_Paste500)->Arg(0)->Arg(1)->ArgName("long")->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Arg(0)->Arg(1)->ArgName("long")->Iterations(200);

}  // namespace
