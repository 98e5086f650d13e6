// What particular actions and their undo records do beyond swapping two states: which clips a
// shift moves back, whole link groups, marker colours, lane positions, split ids, transitions.
#include "engine_support.hpp"

namespace morvane::engine {
namespace {

using namespace testing;

struct ActionTest : StudioEngine {
    const Clip& clip(ClipId id) const { return *engine.project().clip(id); }
    std::int64_t start(ClipId id) const { return clip(id).timeline.start.value; }
    const Track& lane(TrackId id) const { return *engine.project().timeline.track(id); }
    std::size_t position(TrackId id) const {
        const auto& order = engine.project().timeline.order;
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), id) - order.begin());
    }
};

TEST_F(ActionTest, ShiftUndoMovesBackOnlyTheClipsThatMoved) {
    // Overlay lane: o [0, 24) stays, p [120, 144) moves by +48 and back.
    const ClipId p =
        std::get<ClipId>(apply(cmd::AddClip{studio.overlay, studio.film, span(0, 24), at(120)}).change()->target);
    apply(cmd::ShiftClips{studio.overlay, at(100), at(48)});
    EXPECT_EQ(start(p), 168);
    EXPECT_EQ(start(studio.o), 0);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(start(p), 120);
    EXPECT_EQ(start(studio.o), 0);

    apply(cmd::ShiftClips{studio.overlay, at(100), at(-30)});
    EXPECT_EQ(start(p), 90);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(start(p), 120);
}

TEST_F(ActionTest, AShiftThatMovesNothingSucceedsAndSoDoesItsUndo) {
    const Project before = engine.project();
    apply(cmd::ShiftClips{studio.overlay, at(500), at(48)});
    EXPECT_TRUE(engine.project() == before);
    EXPECT_EQ(undo_names(engine), std::vector<std::string>{"ShiftRecord"});
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project() == before);
}

TEST_F(ActionTest, UnlinkingOneClipUnlinksItsWholeGroupAndUndoRelinksIt) {
    apply(cmd::LinkClips{{studio.b, studio.c, studio.o}});
    const auto group = clip(studio.b).link;
    ASSERT_TRUE(group);
    EXPECT_NE(group, clip(studio.a).link);  // a fresh group
    apply(cmd::UnlinkClips{{studio.c}});
    for (const ClipId id : {studio.b, studio.c, studio.o}) {
        EXPECT_FALSE(clip(id).link) << to_string(id);
    }
    EXPECT_TRUE(clip(studio.a).link);  // another group
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    for (const ClipId id : {studio.b, studio.c, studio.o}) {
        EXPECT_EQ(clip(id).link, group) << to_string(id);
    }
}

TEST_F(ActionTest, MarkersWithoutAColourTakeTheNextOfTheCycle) {
    const auto colour_of = [&](const ApplyOutcome& outcome) {
        return engine.project().timeline.marker(std::get<MarkerId>(outcome.change()->target))->color;
    };
    // One marker exists already: the next is the second colour.
    EXPECT_EQ(colour_of(apply(cmd::AddMarker{at(20), "b", std::nullopt})), MarkerColor::Blue);
    for (int i = 0; i < 7; ++i) {
        apply(cmd::AddMarker{at(30 + i), "m", MarkerColor::Green});
    }
    EXPECT_EQ(colour_of(apply(cmd::AddMarker{at(50), "ninth", std::nullopt})), MarkerColor::Blue);  // 9 mod 8
    EXPECT_EQ(colour_of(apply(cmd::AddMarker{at(51), "given", MarkerColor::Pink})), MarkerColor::Pink);
}

TEST_F(ActionTest, AMarkerMovedAndUndoneKeepsTheListSorted) {
    const MarkerId late = std::get<MarkerId>(apply(cmd::AddMarker{at(40), "late", std::nullopt}).change()->target);
    apply(cmd::SetMarker{studio.marker, at(60), "moved", MarkerColor::Red});
    EXPECT_EQ(engine.project().timeline.markers.back().id, studio.marker);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project().timeline.markers.front().id, studio.marker);
    EXPECT_EQ(engine.project().timeline.markers.back().id, late);
    EXPECT_EQ(engine.project().timeline.markers.front().name, "Intro");
}

TEST_F(ActionTest, AddTrackPastTheEndAppendsWithinItsZone) {
    const TrackId added = std::get<TrackId>(apply(cmd::AddTrack{TrackKind::Audio, "Sfx", false, 99}).change()->target);
    // Audio lanes come first: the new one ends up after the other audio lanes.
    EXPECT_EQ(position(added), 2u);
    EXPECT_FALSE(lane(added).main);
}

TEST_F(ActionTest, MovingAnAudioLaneAmongVideoLanesRegroupsItAndUndoPutsItBack) {
    const std::size_t before = position(studio.voice);
    apply(cmd::MoveTrack{studio.voice, 4});
    EXPECT_EQ(position(studio.voice), before);  // back with the audio lanes after the zone sort
    apply(cmd::MoveTrack{studio.voice, 0});
    EXPECT_EQ(position(studio.voice), 0u);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(position(studio.voice), before);
}

TEST_F(ActionTest, ARemovedTrackComesBackWithItsClipsInTheIndex) {
    const std::size_t before = position(studio.video);
    const Track removed = lane(studio.video);
    apply(cmd::RemoveTrack{studio.video});
    EXPECT_EQ(engine.project().clip(studio.a), nullptr);
    EXPECT_FALSE(engine.project().timeline.track_of_clip(studio.a));
    EXPECT_TRUE(engine.project().clip(studio.m)->link);  // partners elsewhere keep their link
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(position(studio.video), before);
    EXPECT_TRUE(lane(studio.video) == removed);
    EXPECT_EQ(engine.project().timeline.track_of_clip(studio.a), studio.video);
}

TEST_F(ActionTest, SplitRedoBringsBackTheSameRightPart) {
    const Clip joined = clip(studio.c);
    const ClipId right = std::get<ClipId>(apply(cmd::SplitClip{studio.c, at(224)}).change()->target);
    const Clip left_after = clip(studio.c);
    const Clip right_after = clip(right);
    EXPECT_EQ(left_after.timeline, span(200, 24));

    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_TRUE(clip(studio.c) == joined);
    EXPECT_EQ(engine.project().clip(right), nullptr);
    EXPECT_FALSE(engine.project().timeline.track_of_clip(right));
    ASSERT_EQ(engine.redo(), HistoryStep::Applied);
    EXPECT_TRUE(clip(studio.c) == left_after);
    EXPECT_TRUE(clip(right) == right_after);
    EXPECT_EQ(engine.project().timeline.track_of_clip(right), studio.video);
}

TEST_F(ActionTest, RippleDeleteUndoRestoresEveryPosition) {
    apply(cmd::RippleDelete{studio.a});
    EXPECT_EQ(start(studio.b), 0);
    EXPECT_EQ(start(studio.c), 152);
    EXPECT_EQ(start(studio.m), 0);  // other lanes, linked partner included, stay
    EXPECT_TRUE(lane(studio.video).transitions.empty());
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(start(studio.a), 0);
    EXPECT_EQ(start(studio.b), 48);
    EXPECT_EQ(start(studio.c), 200);
    EXPECT_EQ(lane(studio.video).transitions.size(), 1u);
}

TEST_F(ActionTest, ASlowerClipGrowsIntoFreeRoomButNotOverItsNeighbour) {
    apply(cmd::SetClipSpeed{studio.c, Rational{1, 2}, false});
    EXPECT_EQ(clip(studio.c).timeline.duration.value, 96);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(clip(studio.c).timeline.duration.value, 48);

    auto refused = engine.apply(cmd::SetClipSpeed{studio.a, Rational{1, 2}, false});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "clip overlaps an existing clip on " + to_string(studio.video));
}

// A speed change is no structural edit and leaves the crossfade it broke in place; the next
// structural edit drops it even on another lane, and its undo puts it back first.
TEST_F(ActionTest, AStructuralEditAnywhereDropsATransitionAnEarlierEditBroke) {
    apply(cmd::SetClipSpeed{studio.a, Rational{2, 1}, false});
    ASSERT_EQ(lane(studio.video).transitions.size(), 1u);
    const auto kept = lane(studio.video).transitions;
    apply(cmd::MoveClip{studio.o, studio.overlay, at(500)});
    EXPECT_TRUE(lane(studio.video).transitions.empty());
    EXPECT_EQ(undo_names(engine).back(), "CompoundEntry[MoveClipRecord, TransitionsRecord]");
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(lane(studio.video).transitions, kept);
    ASSERT_EQ(engine.redo(), HistoryStep::Applied);
    EXPECT_TRUE(lane(studio.video).transitions.empty());
}

TEST_F(ActionTest, TransitionListsComeBackEvenAfterTheirTrackWentAway) {
    apply(cmd::SetTransition{studio.a, 12});
    apply(cmd::RemoveTrack{studio.overlay});
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(lane(studio.video).transitions.front().duration, 24);
}

TEST_F(ActionTest, UnchangedValuesStillRecordAStep) {
    const Project before = engine.project();
    apply(cmd::SetTrackMuted{studio.video, false});
    apply(cmd::SetTrackName{studio.video, "Main"});
    apply(cmd::MoveTrack{studio.video, position(studio.video)});
    apply(cmd::ClearBeats{studio.m});
    apply(cmd::ClearBeats{studio.m});
    EXPECT_EQ(undo_names(engine).size(), 5u);
    while (engine.undo() == HistoryStep::Applied) {
    }
    EXPECT_TRUE(engine.project() == before);
}

// The lock goes into an open group, so the undo of the mute meets a flag it did not set.
TEST_F(ActionTest, UndoOfOneFlagWritesBackAllFourFromItsRecord) {
    apply(cmd::SetTrackMuted{studio.video, true});
    engine.begin_history_group();
    apply(cmd::SetTrackLocked{studio.video, true});
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_FALSE(lane(studio.video).muted);
    EXPECT_FALSE(lane(studio.video).locked);
    // Redo writes back the four flags the undo replaced, the lock among them.
    ASSERT_EQ(engine.redo(), HistoryStep::Applied);
    EXPECT_TRUE(lane(studio.video).muted);
    EXPECT_TRUE(lane(studio.video).locked);
}

TEST_F(ActionTest, UndoOfAFlagRestoresAllFourFlags) {
    apply(cmd::SetTrackLocked{studio.video, true});
    apply(cmd::SetTrackDuckSource{studio.video, true});
    apply(cmd::SetTrackEnabled{studio.video, false});
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_TRUE(lane(studio.video).enabled);
    EXPECT_TRUE(lane(studio.video).locked);
    EXPECT_TRUE(lane(studio.video).duck_source);
}

// A clip added in an open group reaches into the place a removed clip would come back to: the
// undo fails with the overlap and leaves the lane as it was, the clip a ripple moved included.
TEST_F(ActionTest, PuttingAClipBackWhereAnotherNowLiesChangesNothing) {
    const auto added = [&](std::int64_t start, std::int64_t length) {
        return std::get<ClipId>(
            apply(cmd::AddClip{studio.overlay, studio.film, span(0, length), at(start)}).change()->target);
    };
    for (const bool ripple : {false, true}) {
        SCOPED_TRACE(ripple ? "ripple_delete" : "remove_clip");
        engine = rig.engine(studio.project);
        const ClipId p = added(40, 24);
        added(100, 24);
        apply(ripple ? EditCommand(cmd::RippleDelete{p}) : EditCommand(cmd::RemoveClip{p}));
        engine.begin_history_group();
        added(30, 20);
        const Project before = engine.project();
        LogCapture log("morvane_engine::engine");

        const auto undone = engine.undo();
        ASSERT_FALSE(undone);
        const std::string failure = "undo failed (clip overlaps an existing clip on " + to_string(studio.overlay) +
                                    "); clearing history to avoid corruption";
        EXPECT_EQ(undone.error().message(), failure);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"error " + failure});
        EXPECT_TRUE(engine.project() == before);
    }
}

}  // namespace
}  // namespace morvane::engine
