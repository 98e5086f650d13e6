// The lookups that let an edit touch only what it changes (the watched transition prune and the
// ordered overlap index) give the answers of the whole-lane scans they replace, after any mix of
// edits.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace morvane::models {
namespace {

using namespace testing;

// Forty abutting clips on the video lane, every other pair joined by a crossfade, then random
// edits of every kind that moves, cuts, retimes or removes clips.
class RandomEdits {
public:
    RandomEdits() {
        for (std::uint64_t i = 0; i < 40; ++i) {
            clips_.push_back(place_media(project, kVideo, i + 1, static_cast<std::int64_t>(i) * 10, 10).id);
        }
        for (std::size_t i = 0; i + 1 < clips_.size(); i += 2) {
            EXPECT_TRUE(project.add_transition(clips_[i], "crossfade"));
        }
        EXPECT_FALSE(project.prune_transitions());  // the lane is checked from here on
    }

    std::uint64_t next(std::uint64_t bound) {
        seed_ = seed_ * 6364136223846793005ull + 1442695040888963407ull;
        return (seed_ >> 33) % bound;
    }

    void edit() {
        const ClipId clip = clips_[next(clips_.size())];
        const Clip* live = project.clip(clip);
        if (live == nullptr) {
            return;
        }
        const TimeRange span = live->timeline;
        switch (next(7)) {
            case 0: (void)project.move_clip(clip, kVideo, at(static_cast<std::int64_t>(next(500)))); break;
            case 1:
                (void)project.trim_clip(clip, {span.start, at(std::max<std::int64_t>(span.duration.value - 1, 1))});
                break;
            case 2:
                if (auto right = project.split_clip(clip, at(span.start.value + 1))) clips_.push_back(*right);
                break;
            case 3: (void)project.set_clip_speed(clip, {2, 1}, false); break;
            case 4: (void)project.ripple_delete(clip); break;
            case 5: (void)project.shift_clips(kVideo, at(span.start.value), at(3)); break;
            default: (void)project.add_transition(clip, "slide"); break;
        }
    }

    Project project = edit_project();

private:
    std::vector<ClipId> clips_;
    std::uint64_t seed_ = 12345;
};

TEST(WatchedPrune, DropsExactlyWhatTheWholePruneDropsAndPutsItBack) {
    RandomEdits edits;
    Project& project = edits.project;
    for (int step = 0; step < 400; ++step) {
        edits.edit();
        Project whole = project;
        whole.prune_transitions();
        const Project before = project;
        const DroppedTransitions dropped = project.prune_watched_transitions();
        ASSERT_TRUE(project == whole) << "step " << step;
        Project put_back = project;
        put_back.reinsert_transitions(dropped);
        ASSERT_TRUE(put_back == before) << "step " << step;
        put_back.drop_transitions(dropped);
        ASSERT_TRUE(put_back == whole) << "step " << step;
    }
}

TEST(OverlapIndex, AnswersAsTheWholeLaneScan) {
    RandomEdits edits;
    for (int step = 0; step < 400; ++step) {
        edits.edit();
        const Track& lane = *edits.project.timeline.track(kVideo);
        Track scanned = lane;
        scanned.placement = PlacementIndex{};  // never indexed: the scan answers
        for (int probe = 0; probe < 20; ++probe) {
            const TimeRange span = {at(static_cast<std::int64_t>(edits.next(520))),
                                    at(static_cast<std::int64_t>(edits.next(30)))};
            const std::optional<ClipId> ignore =
                edits.next(2) == 0 ? std::optional(ClipId{edits.next(45) + 1}) : std::nullopt;
            ASSERT_EQ(lane.check_overlap(span, ignore), scanned.check_overlap(span, ignore))
                << "step " << step << " at " << span.start.value << "+" << span.duration.value;
        }
    }
    // A clip at another rate still answers with the scan's rate mismatch.
    Track& lane = *edits.project.timeline.track(kVideo);
    const ClipId odd = lane.clips.begin()->first;
    lane.clip(odd)->timeline.start.rate = Rational{25, 1};
    EXPECT_EQ(lane.check_overlap(span(1000, 5)).error().message(), mismatch(k24, {25, 1}));
}

}  // namespace
}  // namespace morvane::models
