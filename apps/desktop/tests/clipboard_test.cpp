#include "preview_worker/clipboard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

using namespace morvane::desktop::clipboard;
using namespace morvane::models;

constexpr Rational k24{24, 1};

// A timeline whose tracks hold media clips at the given [start, end) spans.
class Placement : public ::testing::Test {
protected:
    Timeline timeline = Timeline::make(k24);
    std::uint64_t next_clip_ = 1;

    TrackId track(std::uint64_t id, std::initializer_list<std::pair<std::int64_t, std::int64_t>> spans = {}) {
        const TrackId track_id = timeline.push_track(Track::make(TrackId{id}, TrackKind::Video, "v"));
        for (const auto& [start, end] : spans) {
            const TimeRange placed{{start, k24}, {end - start, k24}};
            Clip clip = Clip::make(ClipId{next_clip_++},
                                   ClipSource{ClipSource::Media{MediaId{1}, {{0, k24}, {end - start, k24}}}}, placed);
            EXPECT_TRUE(timeline.insert_clip(track_id, std::move(clip)).has_value());
        }
        return track_id;
    }

    std::optional<std::int64_t> place(const std::vector<PlacementEntry>& entries) {
        return first_free_shift(placement_candidates(entries, timeline), entries, timeline);
    }
};

TEST_F(Placement, AClipLandsWhereTheBlockingClipEnds) {
    const TrackId t = track(1, {{90, 120}});
    const std::vector<PlacementEntry> block{{t, 100, 30}};
    EXPECT_EQ(placement_candidates(block, timeline), (std::vector<std::int64_t>{0, 20}));
    EXPECT_EQ(place(block), 20);  // starts at 120, touching the clip's end
}

TEST_F(Placement, TheNextGapIsTriedWhenTheFirstIsTaken) {
    const TrackId t = track(1, {{90, 120}, {120, 130}});
    const std::vector<PlacementEntry> block{{t, 100, 30}};
    EXPECT_EQ(placement_candidates(block, timeline), (std::vector<std::int64_t>{0, 20, 30}));
    EXPECT_EQ(place(block), 30);
}

TEST_F(Placement, TheWholeBlockMovesByOneShift) {
    const TrackId a = track(1, {{0, 50}});
    const TrackId b = track(2, {{40, 100}});
    // Alone, the clip on a would fit at 50; the block needs 100.
    EXPECT_EQ(place({{a, 0, 10}}), 50);
    EXPECT_EQ(place({{a, 0, 10}, {b, 0, 10}}), 100);
}

TEST_F(Placement, EmptyTracksAndTouchingClipsTakeShiftZero) {
    const TrackId empty = track(1);
    const TrackId touching = track(2, {{0, 100}, {130, 140}});
    EXPECT_EQ(place({{empty, 500, 10}}), 0);
    EXPECT_EQ(place({{touching, 100, 30}}), 0);
}

TEST_F(Placement, AMissingTrackFailsEveryCandidate) {
    const TrackId t = track(1, {{0, 10}});
    const std::vector<PlacementEntry> block{{t, 0, 5}, {TrackId{99}, 0, 5}};
    EXPECT_EQ(placement_candidates(block, timeline), (std::vector<std::int64_t>{0, 10}));
    EXPECT_EQ(first_free_shift(placement_candidates(block, timeline), block, timeline), std::nullopt);
    EXPECT_EQ(first_free_shift({}, block, timeline), std::nullopt);
}

TEST_F(Placement, ADuplicateIsFirstTriedRightAfterTheSelectedBlock) {
    // Selection [100, 150) on one track and [130, 200) on another: span 100, so the copies'
    // offsets are 100 + 100 + 0 and 100 + 100 + 30.
    const TrackId a = track(1, {{100, 150}});
    const TrackId b = track(2, {{130, 200}});
    const std::vector<PlacementEntry> copies{{a, 200, 50}, {b, 230, 70}};
    EXPECT_EQ(placement_candidates(copies, timeline), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(place(copies), 0);
}

TEST_F(Placement, TicksNearTheLimitsCompareExactly) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const TrackId t = track(1, {{kMax - 100, kMax - 10}});
    // At shift 95 the range ends past the tick range; it must still compare as lying after the clip.
    EXPECT_EQ(place({{t, kMax - 105, 20}}), 95);
    EXPECT_EQ(place({{t, kMax - 200, 50}}), 0);
}

// Blocks of many clips over crowded tracks: the shift found leaves every clip of the block free
// of the tracks' clips (asked of the tracks themselves), and no earlier candidate does.
TEST_F(Placement, TheFirstFittingCandidateOfABigBlockOnCrowdedTracks) {
    std::uint64_t seed = 99;
    const auto next = [&](std::uint64_t bound) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::int64_t>((seed >> 33) % bound);
    };
    std::vector<TrackId> lanes;
    for (std::uint64_t l = 1; l <= 4; ++l) {
        lanes.push_back(track(l));
        std::int64_t at = 0;
        for (int c = 0; c < 60; ++c) {
            at += next(3) * 7;  // some abut, some leave gaps
            const std::int64_t length = 1 + next(40);
            Clip clip =
                Clip::make(ClipId{next_clip_++}, ClipSource{ClipSource::Media{MediaId{1}, {{0, k24}, {length, k24}}}},
                           TimeRange{{at, k24}, {length, k24}});
            ASSERT_TRUE(timeline.insert_clip(lanes.back(), std::move(clip)));
            at += length;
        }
    }
    const auto fits = [&](const std::vector<PlacementEntry>& block, std::int64_t shift) {
        return std::all_of(block.begin(), block.end(), [&](const PlacementEntry& e) {
            const TimeRange range{{shift + e.offset, k24}, {e.duration, k24}};
            return !timeline.track(e.track)->check_overlap(range).value();
        });
    };
    for (int round = 0; round < 30; ++round) {
        std::vector<PlacementEntry> block;
        for (int e = 0; e < 40; ++e) {
            block.push_back({lanes[static_cast<std::size_t>(next(4))], next(600), 1 + next(30)});
        }
        const auto candidates = placement_candidates(block, timeline);
        const auto shift = first_free_shift(candidates, block, timeline);
        ASSERT_TRUE(shift) << round;
        EXPECT_TRUE(fits(block, *shift)) << round;
        for (const std::int64_t earlier : candidates) {
            if (earlier >= *shift) break;
            EXPECT_FALSE(fits(block, earlier)) << round << " at " << earlier;
        }
    }
}

}  // namespace
