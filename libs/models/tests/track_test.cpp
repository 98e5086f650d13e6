#include "morvane/models/track.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "fixtures.hpp"

namespace morvane::models {
namespace {

using testing::media_clip;
using testing::span;

Track two_clip_track() {
    Track track = Track::make(TrackId{1}, TrackKind::Video, "V");
    for (Clip clip : {media_clip(1, 0, 24), media_clip(2, 24, 24)}) {
        track.clips.emplace(clip.id, clip);
    }
    return track;
}

TEST(Track, OverlapIsHalfOpenAndChecksRatesFirst) {
    const Track track = two_clip_track();
    EXPECT_TRUE(track.check_overlap(span(24, 24)).value());
    EXPECT_FALSE(track.check_overlap(span(48, 10)).value());
    EXPECT_FALSE(track.check_overlap(span(10, 0)).value());
    EXPECT_TRUE(track.check_overlap(span(20, 10), ClipId{2}).value());
    EXPECT_FALSE(track.check_overlap(span(30, 10), ClipId{2}).value());  // a clip moves over its own place

    Track first_only = Track::make(TrackId{1}, TrackKind::Video, "V");
    first_only.clips.emplace(ClipId{1}, media_clip(1, 0, 24));
    EXPECT_FALSE(first_only.check_overlap(span(24, 24)).value());

    const auto other_rate = track.check_overlap(span(0, 0, {25, 1}));
    ASSERT_FALSE(other_rate);
    EXPECT_EQ(other_rate.error(), (ModelError(ModelError::RateMismatch{{25, 1}, {24, 1}})));
}

// Each clip's rate is checked before its overlap or containment, and the first clip that
// decides ends the scan: the clip map is visited in ascending id order.
TEST(Track, FirstDecidingClipWins) {
    const struct {
        Clip first;   // id 1
        Clip second;  // id 2
        bool mismatch;
    } cases[] = {
        {media_clip(1, 100, 10, {25, 1}), media_clip(2, 0, 10), true},
        {media_clip(1, 0, 10), media_clip(2, 100, 10, {25, 1}), false},
    };
    for (const auto& c : cases) {
        Track track = Track::make(TrackId{1}, TrackKind::Video, "V");
        track.clips.emplace(c.first.id, c.first);
        track.clips.emplace(c.second.id, c.second);
        const auto overlap = track.check_overlap(span(5, 10));
        const auto held = track.clip_at({5, {24, 1}});
        if (c.mismatch) {
            EXPECT_EQ(overlap.error(), (ModelError(ModelError::RateMismatch{{24, 1}, {25, 1}})));
            EXPECT_EQ(held.error(), (ModelError(ModelError::RateMismatch{{24, 1}, {25, 1}})));
        } else {
            EXPECT_TRUE(overlap.value());
            EXPECT_EQ(held.value()->id, ClipId{1});
        }
    }
}

TEST(Track, ClipAtEndAndAbutment) {
    const Track track = two_clip_track();
    EXPECT_EQ(track.clip_at({24, {24, 1}}).value()->id, ClipId{2});
    EXPECT_EQ(track.clip_at({0, {24, 1}}).value()->id, ClipId{1});
    EXPECT_EQ(track.clip_at({48, {24, 1}}).value(), nullptr);
    EXPECT_FALSE(track.clip_at({0, {30, 1}}));
    EXPECT_EQ(track.end_tick(), 48);
    EXPECT_TRUE(track.clips_abut(ClipId{1}, ClipId{2}));
    EXPECT_FALSE(track.clips_abut(ClipId{2}, ClipId{1}));
    EXPECT_FALSE(track.clips_abut(ClipId{1}, ClipId{9}));
    EXPECT_EQ(Track{}.end_tick(), 0);

    Track empty_clip = Track::make(TrackId{2}, TrackKind::Video, "V");
    empty_clip.clips.emplace(ClipId{5}, media_clip(5, 10, 0));
    EXPECT_EQ(empty_clip.clip_at({10, {24, 1}}).value(), nullptr);
}

TEST(Track, EndTicksNearTheLimitsStayExact) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    Track track = Track::make(TrackId{1}, TrackKind::Video, "V");
    track.clips.emplace(ClipId{1}, media_clip(1, kLargest - 1, 10));
    EXPECT_EQ(track.end_tick(), Int128{kLargest} + 9);
    EXPECT_TRUE(track.check_overlap(span(kLargest, 1)).value());
    EXPECT_FALSE(track.check_overlap(span(kLargest - 20, 19)).value());
}

TEST(Track, ClipsSortedTiesById) {
    Track track = Track::make(TrackId{1}, TrackKind::Video, "V");
    for (Clip clip : {media_clip(9, 10, 1), media_clip(3, 10, 1), media_clip(5, 0, 1)}) {
        track.clips.emplace(clip.id, clip);
    }
    std::vector<std::uint64_t> ids;
    for (const Clip* clip : track.clips_sorted()) {
        ids.push_back(clip->id.value);
    }
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{5, 3, 9}));
}

TEST(Track, TransitionsUpsertAndPrune) {
    Track track = two_clip_track();
    track.upsert_transition(Transition::make(ClipId{1}, ClipId{2}, "crossfade", 0));
    EXPECT_EQ(track.transitions.at(0).duration, 1);
    track.upsert_transition(Transition::make(ClipId{1}, ClipId{7}, "wipe", 24));
    ASSERT_EQ(track.transitions.size(), 1u);
    EXPECT_EQ(track.transitions[0].transition_id, "wipe");
    track.upsert_transition(Transition::make(ClipId{2}, ClipId{1}, "wipe", -5));
    EXPECT_EQ(track.transitions.size(), 2u);
    EXPECT_EQ(track.transition_from(ClipId{2})->duration, 1);

    track.transitions = {Transition::make(ClipId{1}, ClipId{2}, "crossfade", 12)};
    EXPECT_FALSE(track.prune_transitions());
    track.clips.at(ClipId{2}).timeline.start.value = 25;
    EXPECT_TRUE(track.prune_transitions());
    EXPECT_TRUE(track.transitions.empty());
    EXPECT_FALSE(track.prune_transitions());
}

TEST(TrackKind, AcceptsContentByTable) {
    const ClipSource media{ClipSource::Media{MediaId{1}, span(0, 1)}};
    const auto gen = [](auto v) { return ClipSource{Generator{v}}; };
    const ClipSource text = gen(Generator::Text{});
    const ClipSource solid = gen(Generator::SolidColor{});
    const ClipSource shape = ClipSource{testing::shape()};
    const ClipSource sticker = gen(Generator::Sticker{});
    const ClipSource lottie = gen(Generator::Lottie{});
    const ClipSource effect = gen(Generator::Effect{});
    const ClipSource filter = gen(Generator::Filter{});
    const ClipSource adjustment = gen(Generator::Adjustment{});
    const ClipSource* contents[] = {&media, &text, &solid, &shape, &sticker, &lottie, &effect, &filter, &adjustment};
    // Rows: media, Text, SolidColor, Shape, Sticker, Lottie, Effect, Filter, Adjustment.
    const struct {
        TrackKind kind;
        std::array<bool, 9> accepts;
    } table[] = {
        {TrackKind::Video, {1, 0, 0, 0, 0, 0, 0, 0, 0}},      {TrackKind::Audio, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {TrackKind::Text, {0, 1, 0, 0, 0, 0, 0, 0, 0}},       {TrackKind::Sticker, {0, 0, 1, 1, 1, 1, 0, 0, 0}},
        {TrackKind::Effect, {0, 0, 0, 0, 0, 0, 1, 0, 0}},     {TrackKind::Filter, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {TrackKind::Adjustment, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const auto& row : table) {
        for (std::size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(accepts_generator(row.kind, *contents[i]), row.accepts[i]) << to_string(row.kind) << " " << i;
        }
    }
}

}  // namespace
}  // namespace morvane::models
