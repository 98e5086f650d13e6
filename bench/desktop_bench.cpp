#include "drafts/api.hpp"
#include "drafts/fs_ops.hpp"
#include "drafts/meta.hpp"
#include "preview_worker/clipboard.hpp"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace morvane::desktop;

// A draft root in a temporary folder holding `count` saved drafts with recorded names.
class DraftRoot {
public:
    explicit DraftRoot(int count) {
        std::string pattern = (fs::temp_directory_path() / "morvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        base_ = pattern;
        for (int i = 0; i < count; ++i) {
            auto draft = drafts::create_draft(root());
            std::ofstream(draft->project_path) << "{}";
            (void)drafts::write_meta(root(), draft->project_path, "Draft " + std::to_string(i));
        }
    }
    ~DraftRoot() {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    fs::path root() const { return base_ / "projects"; }

private:
    fs::path base_;
};

void BM_ListDrafts(benchmark::State& state) {
    DraftRoot drafts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto listed = drafts::list_drafts(drafts.root());
        benchmark::DoNotOptimize(listed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListDrafts)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A track of `clips` back-to-back clips and a block of 8 clips pasted at its start: every
// candidate up to the track's end is tried.
void BM_FirstFreeShift(benchmark::State& state) {
    using namespace morvane::models;
    const Rational rate{24, 1};
    Timeline timeline = Timeline::make(rate);
    const TrackId track = timeline.push_track(Track::make(TrackId{1}, TrackKind::Video, "v"));
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const TimeRange placed{{i * 10, rate}, {10, rate}};
        (void)timeline.insert_clip(
            track, Clip::make(ClipId{static_cast<std::uint64_t>(i + 1)},
                              ClipSource{ClipSource::Media{MediaId{1}, {{0, rate}, {10, rate}}}}, placed));
    }
    std::vector<clipboard::PlacementEntry> block;
    for (std::int64_t i = 0; i < 8; ++i) {
        block.push_back({track, i * 10, 10});
    }
    for (auto _ : state) {
        auto candidates = clipboard::placement_candidates(block, timeline);
        benchmark::DoNotOptimize(clipboard::first_free_shift(candidates, block, timeline));
    }
}
BENCHMARK(BM_FirstFreeShift)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
