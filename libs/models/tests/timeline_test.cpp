#include "morvane/models/timeline.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace morvane::models {
namespace {

using testing::media_clip;
using testing::span;

struct TimelineTest : ::testing::Test {
    Timeline timeline = Timeline::make({24, 1});

    TrackId add(std::uint64_t id, TrackKind kind) { return timeline.push_track(Track::make(TrackId{id}, kind, "t")); }
    std::vector<std::uint64_t> order() const {
        std::vector<std::uint64_t> ids;
        for (const TrackId id : timeline.order) ids.push_back(id.value);
        return ids;
    }
};

TEST_F(TimelineTest, NewTimelineIsEmpty) {
    EXPECT_FALSE(timeline.main_track());
    EXPECT_EQ(timeline.duration(), (RationalTime{0, {24, 1}}));
    EXPECT_TRUE(timeline.canvas.is_default());
}

TEST_F(TimelineTest, LanesSortByZoneAndKeepOneMainVideoTrack) {
    add(1, TrackKind::Audio);
    add(2, TrackKind::Video);
    add(3, TrackKind::Text);
    EXPECT_EQ(order(), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(timeline.main_track(), TrackId{2});
    add(4, TrackKind::Video);
    add(5, TrackKind::Sticker);
    EXPECT_EQ(order(), (std::vector<std::uint64_t>{1, 2, 4, 5, 3}));
    EXPECT_FALSE(timeline.track(TrackId{4})->main);

    ASSERT_TRUE(timeline.move_track(TrackId{3}, 0));
    EXPECT_EQ(order(), (std::vector<std::uint64_t>{1, 2, 4, 5, 3}));
    ASSERT_TRUE(timeline.move_track(TrackId{5}, 2));
    EXPECT_EQ(order(), (std::vector<std::uint64_t>{1, 2, 5, 4, 3}));
    EXPECT_EQ(timeline.move_track(TrackId{9}, 0).error().message(), "unknown track: TrackId#9");

    const auto removed = timeline.remove_track(TrackId{2});
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->main);
    EXPECT_EQ(timeline.main_track(), TrackId{4});
    EXPECT_EQ(order(), (std::vector<std::uint64_t>{1, 4, 5, 3}));
    EXPECT_FALSE(timeline.remove_track(TrackId{2}));

    // A stored main flag on a non-video track or a second video track is cleared.
    Track text = Track::make(TrackId{6}, TrackKind::Text, "x");
    text.main = true;
    Track video = Track::make(TrackId{7}, TrackKind::Video, "y");
    video.main = true;
    add(8, TrackKind::Audio);
    timeline.push_track(text);
    timeline.push_track(video);
    EXPECT_FALSE(timeline.track(TrackId{6})->main);
    EXPECT_FALSE(timeline.track(TrackId{7})->main);
    EXPECT_EQ(timeline.main_track(), TrackId{4});
}

TEST_F(TimelineTest, InsertClipChecksInOrderAndChangesNothingOnFailure) {
    add(1, TrackKind::Video);
    add(2, TrackKind::Text);
    ASSERT_TRUE(timeline.insert_clip(TrackId{1}, media_clip(7, 0, 10)));
    const struct {
        std::uint64_t track;
        Clip clip;
        const char* failure;
    } cases[] = {
        {99, media_clip(7, 50, 10), "clip id ClipId#7 already exists on the timeline"},
        {99, media_clip(8, 50, 10), "unknown track: TrackId#99"},
        {2, media_clip(8, 50, 10), "track TrackId#2 (Text) cannot hold this clip"},
        {1, media_clip(8, 5, 10), "clip overlaps an existing clip on TrackId#1"},
        {1, media_clip(8, 20, 10, {25, 1}),
         "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 24, den: 1 }"},
    };
    for (const auto& c : cases) {
        const Timeline before = timeline;
        const auto result = timeline.insert_clip(TrackId{c.track}, c.clip);
        ASSERT_FALSE(result) << c.failure;
        EXPECT_EQ(result.error().message(), c.failure);
        EXPECT_EQ(timeline, before);
    }
    EXPECT_TRUE(timeline.insert_clip(TrackId{1}, media_clip(8, 10, 5)));
    EXPECT_TRUE(timeline.insert_clip(TrackId{1}, media_clip(9, 3, 0)));  // an empty span overlaps nothing
    EXPECT_EQ(timeline.duration().value, 15);
    EXPECT_EQ(timeline.clip(ClipId{8})->timeline.start.value, 10);

    const auto taken = timeline.unindex_clip(ClipId{8});
    ASSERT_TRUE(taken);
    EXPECT_FALSE(timeline.clip(ClipId{8}));
    EXPECT_FALSE(timeline.track_of_clip(ClipId{8}));
    EXPECT_FALSE(timeline.unindex_clip(ClipId{8}));
}

TEST_F(TimelineTest, RemoveAndRestoreTrack) {
    add(1, TrackKind::Video);
    add(2, TrackKind::Audio);
    ASSERT_TRUE(timeline.insert_clip(TrackId{2}, media_clip(5, 0, 10)));
    const Timeline before = timeline;
    auto removed = timeline.remove_track(TrackId{2});
    ASSERT_TRUE(removed);
    EXPECT_FALSE(timeline.clip(ClipId{5}));

    EXPECT_EQ(timeline.restore_track(Track::make(TrackId{1}, TrackKind::Video, "dup"), 0).error().kind(),
              ModelError::Kind::InvalidTimeRange);
    ASSERT_TRUE(timeline.insert_clip(TrackId{1}, media_clip(5, 0, 10)));
    const Timeline with_collision = timeline;
    EXPECT_EQ(timeline.restore_track(*removed, 0).error().kind(), ModelError::Kind::InvalidTimeRange);
    EXPECT_EQ(timeline, with_collision);
    timeline.unindex_clip(ClipId{5});

    ASSERT_EQ(timeline.restore_track(*removed, 0).value(), TrackId{2});
    EXPECT_EQ(timeline, before);
}

TEST_F(TimelineTest, InsertAtIndexAndZoneComparison) {
    EXPECT_FALSE(timeline.lane_zone_less(TrackId{1}, TrackId{2}));  // no tracks: never less
    add(1, TrackKind::Video);
    add(2, TrackKind::Sticker);
    timeline.insert_track_at(Track::make(TrackId{3}, TrackKind::Effect, "e"), 1);
    timeline.insert_track_at(Track::make(TrackId{4}, TrackKind::Audio, "a"), 99);
    EXPECT_EQ(order(), (std::vector<std::uint64_t>{4, 1, 3, 2}));
    const struct {
        std::uint64_t a, b;
        bool less;
    } cases[] = {
        {4, 1, true}, {1, 3, true}, {3, 2, false}, {2, 3, false}, {1, 77, true}, {77, 3, false}, {77, 4, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeline.lane_zone_less(TrackId{c.a}, TrackId{c.b}), c.less) << c.a << " < " << c.b;
    }
}

TEST_F(TimelineTest, RemovingAnotherTrackKeepsTheFlagsAndRestoringTheMainTrackUndoesExactly) {
    add(1, TrackKind::Audio);
    add(2, TrackKind::Video);
    add(3, TrackKind::Video);
    const Timeline before = timeline;
    ASSERT_TRUE(timeline.remove_track(TrackId{1}));
    EXPECT_EQ(timeline.main_track(), TrackId{2});
    EXPECT_FALSE(timeline.track(TrackId{3})->main);
    ASSERT_TRUE(timeline.restore_track(before.tracks.at(TrackId{1}), 0));
    EXPECT_EQ(timeline, before);

    auto main = timeline.remove_track(TrackId{2});
    ASSERT_TRUE(main);
    EXPECT_EQ(timeline.main_track(), TrackId{3});
    ASSERT_EQ(timeline.restore_track(*main, 1).value(), TrackId{2});
    EXPECT_EQ(timeline, before);  // the restored track is first in lane order and is main again
}

TEST_F(TimelineTest, UnindexClipDropsAStaleIndexEntry) {
    add(1, TrackKind::Video);
    ASSERT_TRUE(timeline.insert_clip(TrackId{1}, media_clip(5, 0, 10)));
    timeline.clip_index.emplace(ClipId{6}, TrackId{1});   // the track does not hold clip 6
    timeline.clip_index.emplace(ClipId{7}, TrackId{42});  // no such track
    for (const std::uint64_t stale : {6, 7}) {
        EXPECT_FALSE(timeline.unindex_clip(ClipId{stale}));
        EXPECT_FALSE(timeline.track_of_clip(ClipId{stale}));
    }
    EXPECT_EQ(timeline.clip_index.size(), 1u);
    EXPECT_TRUE(timeline.clip(ClipId{5}));
}

TEST_F(TimelineTest, MarkersKeepTickThenIdOrder) {
    const auto marker = [](std::uint64_t id, std::int64_t tick, Rational rate = {24, 1}) {
        return Marker{MarkerId{id}, RationalTime{tick, rate}, "m", MarkerColor::Red};
    };
    ASSERT_TRUE(timeline.add_marker(marker(5, 10)));
    ASSERT_TRUE(timeline.add_marker(marker(2, 10)));
    ASSERT_TRUE(timeline.add_marker(marker(9, 48, {48, 1})));
    ASSERT_TRUE(timeline.add_marker(marker(3, 1, {48, 1})));
    std::vector<std::pair<std::uint64_t, std::int64_t>> seen;
    for (const Marker& m : timeline.markers) seen.emplace_back(m.id.value, m.tick.value);
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, std::int64_t>>{{3, 1}, {2, 10}, {5, 10}, {9, 24}}));
    EXPECT_EQ(*timeline.marker(MarkerId{9}), (Marker{MarkerId{9}, RationalTime{24, {24, 1}}, "m", MarkerColor::Red}));

    Timeline unusable = Timeline::make({0, 1});
    ASSERT_TRUE(unusable.add_marker(marker(1, 30)));
    EXPECT_EQ(unusable.markers[0].tick, (RationalTime{0, {0, 1}}));

    const Timeline before = timeline;
    for (const Marker& refused : {marker(7, -1), marker(7, 3, {0, 1}), marker(5, 3)}) {
        EXPECT_EQ(timeline.add_marker(refused).error().kind(), ModelError::Kind::InvalidTimeRange);
        EXPECT_EQ(timeline, before);
    }
    // A refused update puts the old marker back exactly as it was.
    timeline.markers[1].tick = RationalTime{10, {24, 1}};
    const auto update = timeline.update_marker(MarkerId{2}, RationalTime{-4, {24, 1}}, "new", MarkerColor::Blue);
    EXPECT_EQ(update.error().message(), "invalid time range (negative or zero duration where positive required)");
    EXPECT_EQ(timeline, before);
    EXPECT_EQ(timeline.update_marker(MarkerId{77}, {1, {24, 1}}, "x", MarkerColor::Teal).error().message(),
              "unknown marker: MarkerId#77");
    ASSERT_TRUE(timeline.update_marker(MarkerId{2}, {30, {24, 1}}, "moved", MarkerColor::Blue));
    EXPECT_EQ(timeline.markers.back().id, MarkerId{2});
    EXPECT_EQ(timeline.remove_marker(MarkerId{2})->name, "moved");
    EXPECT_FALSE(timeline.remove_marker(MarkerId{2}));
}

TEST_F(TimelineTest, AudibilityFollowsTrackKindFreezeAndExtractedAudio) {
    add(1, TrackKind::Video);
    add(2, TrackKind::Audio);
    Clip video = media_clip(10, 0, 10);
    video.link = 4;
    Clip companion = media_clip(11, 0, 10);
    companion.link = 4;
    Clip frozen = media_clip(12, 20, 10);
    frozen.freeze_frame = true;
    Clip plain = media_clip(13, 40, 10);
    ASSERT_TRUE(timeline.insert_clip(TrackId{1}, video));
    ASSERT_TRUE(timeline.insert_clip(TrackId{2}, companion));
    ASSERT_TRUE(timeline.insert_clip(TrackId{2}, frozen));
    ASSERT_TRUE(timeline.insert_clip(TrackId{1}, plain));
    EXPECT_TRUE(timeline.has_extracted_audio(ClipId{10}));
    EXPECT_FALSE(timeline.clip_is_audible(ClipId{10}));
    EXPECT_TRUE(timeline.clip_is_audible(ClipId{11}));
    EXPECT_FALSE(timeline.clip_is_audible(ClipId{12}));
    EXPECT_TRUE(timeline.clip_is_audible(ClipId{13}));
    EXPECT_FALSE(timeline.clip_is_audible(ClipId{99}));
}

}  // namespace
}  // namespace morvane::models
