// Each per-pointer-move query of the timeline geometry on a projection of 1,000 clips over ten
// lanes (two linked pairs per lane, markers). The peer is what the queries avoid: a deep copy of
// the projection, which a caller passing it by value would pay on every move; each query's
// counter `vs_copy` is its time over that copy's.
#include "geometry/canvas.hpp"
#include "geometry/group_drag.hpp"
#include "geometry/ruler.hpp"
#include "geometry/selection.hpp"
#include "geometry/snap.hpp"
#include "geometry/timecode.hpp"
#include "geometry/timeline.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace morvane::desktop;
using morvane::models::TrackKind;

std::shared_ptr<const ProjectView> make_projection() {
    auto view = std::make_shared<ProjectView>();
    auto& seq = view->sequence;
    seq.rate_num = 30;
    seq.rate_den = 1;
    seq.width = 1920;
    seq.height = 1080;
    for (int lane = 0; lane < 10; ++lane) {
        TimelineTrackRow track;
        track.id = std::to_string(1000 + lane);
        track.kind = lane < 8 ? TrackKind::Video : TrackKind::Audio;
        track.main = lane == 7;
        for (int i = 0; i < 100; ++i) {
            TimelineClipRow row;
            row.id = std::to_string(lane * 100 + i + 1);
            row.start = i * 120;
            row.duration = 100;
            row.start_rate_num = row.duration_rate_num = 30;
            row.start_rate_den = row.duration_rate_den = 1;
            row.head_room = row.tail_room = 536'870'911;
            if (i % 50 == 0) {
                row.link_id = "link" + std::to_string(i + (lane % 2 == 0 ? lane : lane - 1) * 1000);
            }
            row.kind = "rect";
            row.natural_width = 640;
            row.natural_height = 360;
            for (int k = 0; k < 4; ++k) {
                row.position_keys.push_back({.frame = row.start + k * 30, .value_x = 0.1f * k, .value_y = 0});
            }
            row.name = "clip " + row.id;
            track.clips.push_back(std::move(row));
        }
        seq.tracks.push_back(std::move(track));
    }
    for (int m = 0; m < 50; ++m) {
        seq.markers.push_back(TimelineMarkerRow{.frame = m * 240 + 7});
    }
    return view;
}

const std::shared_ptr<const ProjectView>& projection() {
    static const auto view = make_projection();
    return view;
}

double copy_seconds() {
    static const double seconds = [] {
        constexpr int rounds = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            ProjectView copy = *projection();
            benchmark::DoNotOptimize(copy);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    }();
    return seconds;
}

template <typename Query>
void run(benchmark::State& state, Query&& query) {
    const SequenceView& seq = projection()->sequence;
    int move = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(seq, move));
        move = (move + 7) % 600;
    }
    const double per_query =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
    // How many times faster than deep-copying the projection once.
    state.counters["copy_over_query"] = copy_seconds() / per_query;
}

void BM_DeepCopyProjection(benchmark::State& state) {
    for (auto _ : state) {
        ProjectView copy = *projection();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DeepCopyProjection)->Unit(benchmark::kMicrosecond);

void BM_RulerTicks(benchmark::State& state) {
    run(state, [](const SequenceView&, int move) { return ruler::ruler_ticks(-move * 3.0f, 1920, 2, 30000, 1001); });
}
BENCHMARK(BM_RulerTicks)->Unit(benchmark::kMicrosecond);

void BM_FormatTimecode(benchmark::State& state) {
    run(state, [](const SequenceView&, int move) { return timecode::format_timecode(move * 997, 30000, 1001, true); });
}
BENCHMARK(BM_FormatTimecode)->Unit(benchmark::kMicrosecond);

void BM_SequenceLength(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int) { return timeline::sequence_length_frames(seq.tracks, 30, 1); });
}
BENCHMARK(BM_SequenceLength)->Unit(benchmark::kMicrosecond);

void BM_SnapClip(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int move) {
        return snap::snap_clip(seq, snap::ClipRef{"1003", "301"}, move * 20, 100, 5, 4000);
    });
}
BENCHMARK(BM_SnapClip)->Unit(benchmark::kMicrosecond);

void BM_MoveClip(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int move) {
        return snap::move_clip(seq, {"1003", "301"}, move * 20, 4, 4000, 5, false);
    });
}
BENCHMARK(BM_MoveClip)->Unit(benchmark::kMicrosecond);

void BM_MoveClipMagnet(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int move) {
        return snap::move_clip(seq, {"1007", "701"}, move * 20, 7, 4000, 5, true);
    });
}
BENCHMARK(BM_MoveClipMagnet)->Unit(benchmark::kMicrosecond);

void BM_TrimClipLinked(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int move) {
        return snap::trim_clip(seq, {"1000", "1"}, move % 40, 4000, 5, {.linkage = true});
    });
}
BENCHMARK(BM_TrimClipLinked)->Unit(benchmark::kMicrosecond);

void BM_PlaceNewClip(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int move) {
        return snap::place_new_clip(seq, 0, 90, move * 20, 2, 4000, 5, true);
    });
}
BENCHMARK(BM_PlaceNewClip)->Unit(benchmark::kMicrosecond);

void BM_TransitionCut(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int move) { return snap::transition_cut(seq, move * 20, 3, 5); });
}
BENCHMARK(BM_TransitionCut)->Unit(benchmark::kMicrosecond);

void BM_SelectRange(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int move) {
        return selection::select_range(seq, move * 10, move * 10 + 3000, 1.5f, 6.2f, true);
    });
}
BENCHMARK(BM_SelectRange)->Unit(benchmark::kMicrosecond);

const std::vector<std::string>& twenty_selected() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (int i = 0; i < 20; ++i) {
            out.push_back(std::to_string(300 + i + 1));
        }
        return out;
    }();
    return ids;
}

void BM_PlanGroupMove(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int move) {
        return group_drag::plan_group_move(seq, twenty_selected(), {"1003", "301", move * 20, 4, 4000, 5});
    });
}
BENCHMARK(BM_PlanGroupMove)->Unit(benchmark::kMicrosecond);

void BM_DragGhostRows(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int) { return group_drag::drag_ghost_rows(seq, twenty_selected()); });
}
BENCHMARK(BM_DragGhostRows)->Unit(benchmark::kMicrosecond);

// The canvas queries on the same projection: the last lanes' rows are the ones found last.
const canvas::Viewport viewport{960, 540, 1, 0, 0};

void BM_CanvasHitTest(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int move) {
        return canvas::hit_test(seq, move * 20, {480.0 + move % 7, 270}, viewport);
    });
}
BENCHMARK(BM_CanvasHitTest)->Unit(benchmark::kMicrosecond);

void BM_CanvasDragRotate(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int move) {
        return canvas::drag_rotate(seq, "799", 95 * 120, {580, 270}, {480.0 + move, 370}, viewport, 3);
    });
}
BENCHMARK(BM_CanvasDragRotate)->Unit(benchmark::kMicrosecond);

void BM_CanvasLayerTransform(benchmark::State& state) {
    run(state, [](const SequenceView& seq, int) {
        return canvas::layer_transform(seq, "799", 95 * 120, viewport, std::nullopt);
    });
}
BENCHMARK(BM_CanvasLayerTransform)->Unit(benchmark::kMicrosecond);

}  // namespace
