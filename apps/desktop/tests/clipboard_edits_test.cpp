#include "edit_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
using desktop::testing::EditHarness;
using desktop::testing::LogCapture;
using desktop::testing::logged;
using models::ClipId;
using models::TrackId;
using models::TrackKind;

constexpr const char* kTarget = "morvane_desktop::preview_worker::clipboard";

class StructureEdits : public ::testing::Test, public EditHarness {};

TEST_F(StructureEdits, SplitWithLinkageSplitsThePartnersThatSpanTheTickAndLinksTheTails) {
    const TrackId v2 = lane();
    const TrackId audio = lane(TrackKind::Audio);
    const ClipId a = clip(main(), 0, 100);
    const ClipId b = clip(v2, 0, 100);
    const ClipId short_partner = clip(audio, 0, 60);
    link_clips({a, b, short_partner});
    const auto group = at(a).link;
    const std::size_t undo_depth = engine.history().undo_steps().size();

    LogCapture log(kTarget);
    dispatch(c::SplitClip{id(a), 80});
    EXPECT_TRUE(logged(log, "info split clip clip_id=")) << ::testing::PrintToString(log.lines());
    ASSERT_EQ(starts(main()), (std::vector<std::int64_t>{0, 80}));
    ASSERT_EQ(starts(v2), (std::vector<std::int64_t>{0, 80}));
    EXPECT_EQ(starts(audio), (std::vector<std::int64_t>{0})) << "the partner that ends before the tick stays whole";
    const models::Clip& main_tail = *engine.project().timeline.track(main())->clips_sorted()[1];
    const models::Clip& v2_tail = *engine.project().timeline.track(v2)->clips_sorted()[1];
    EXPECT_EQ(at(a).link, group);
    EXPECT_EQ(at(short_partner).link, group);
    ASSERT_TRUE(main_tail.link.has_value());
    EXPECT_NE(main_tail.link, group) << "the tails form a new group";
    EXPECT_EQ(main_tail.link, v2_tail.link);
    EXPECT_EQ(engine.history().undo_steps().size(), undo_depth + 1) << "one undo step";
    EXPECT_EQ(published(), 1u);

    dispatch(c::Undo{});
    EXPECT_EQ(starts(main()), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(starts(v2), (std::vector<std::int64_t>{0}));
}

TEST_F(StructureEdits, SplitRefusalsChangeNothingAndPublishNothing) {
    const ClipId a = clip(main(), 0, 100);
    const ClipId lone = clip(lane(), 0, 100);
    const std::string before = text();
    LogCapture log(kTarget);

    dispatch(c::SplitClip{id(a), 100});
    EXPECT_TRUE(logged(log, "error split ignored: tick outside the clip clip_id="));
    dispatch(c::SplitClip{"x1", 50});
    EXPECT_TRUE(logged(log, "error split ignored: unparsable clip id clip=x1"));
    linkage = false;
    dispatch(c::SplitClip{id(a), 150});
    EXPECT_TRUE(logged(log, "error split clip failed: "));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(published(), 0u);

    linkage = true;
    dispatch(c::SplitClip{id(lone), 40});
    EXPECT_FALSE(engine.project().timeline.track(*lane_of(lone))->clips_sorted()[1]->link.has_value())
        << "a lone clip's tail gets no group";
}

TEST_F(StructureEdits, DeleteRipplesTheMainLaneOnlyWithTheMagnetOn) {
    struct Case {
        bool magnet;
        std::vector<std::int64_t> left;
    };
    for (const Case& row : {Case{true, {0}}, Case{false, {150}}}) {
        EditHarness h;
        h.magnet = row.magnet;
        const ClipId a = h.clip(h.main(), 0, 100);
        const ClipId b = h.clip(h.main(), 100, 50);
        h.clip(h.main(), 150, 50);
        h.dispatch(c::DeleteClips{{EditHarness::id(a), EditHarness::id(b)}});
        EXPECT_EQ(h.starts(h.main()), row.left) << "magnet " << row.magnet;
        EXPECT_EQ(h.published(), 1u);
    }
}

TEST_F(StructureEdits, ADeleteListWithAnUnknownClipRemovesNothing) {
    const ClipId a = clip(main(), 0, 100);
    const std::string before = text();
    LogCapture log(kTarget);
    dispatch(c::DeleteClips{{id(a), "999"}});
    dispatch(c::RippleDelete{{id(a), "999"}});
    EXPECT_TRUE(logged(log, "error delete ignored: clip not on the timeline clip_id=999"));
    EXPECT_TRUE(logged(log, "error ripple delete ignored: clip not on the timeline clip_id=999"));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(published(), 0u);
}

TEST_F(StructureEdits, DeletingTheLastClipOfALaneTakesTheLaneInTheSameUndoStep) {
    const TrackId v2 = lane();
    const ClipId only = clip(v2, 10, 20);
    const ClipId partner = clip(lane(TrackKind::Audio), 10, 20);
    link_clips({only, partner});
    dispatch(c::DeleteClips{{id(only)}});
    EXPECT_EQ(engine.project().timeline.track(v2), nullptr);
    EXPECT_TRUE(lane_of(partner).has_value()) << "the partner stays";
    EXPECT_TRUE(at(partner).link.has_value());
    dispatch(c::Undo{});
    ASSERT_NE(engine.project().timeline.track(v2), nullptr);
    EXPECT_EQ(lane_of(only), v2);
}

TEST_F(StructureEdits, AGroupMoveSwapsAbuttingClips) {
    const ClipId a = clip(main(), 0, 100);
    const ClipId b = clip(main(), 100, 50);
    dispatch(c::MoveClipGroup{{{id(a), id(main()), 50}, {id(b), id(main()), -5}}});
    EXPECT_EQ(start(a), 50);
    EXPECT_EQ(start(b), 0) << "a negative start lands at 0";
    EXPECT_EQ(published(), 1u);
}

TEST_F(StructureEdits, AFailingStepLeavesTheProjectAsItWasAndStillPublishes) {
    const ClipId a = clip(main(), 0, 100);
    const ClipId b = clip(lane(), 0, 50);
    const std::string before = text();
    const std::size_t undo_depth = engine.history().undo_steps().size();
    LogCapture log(kTarget);
    dispatch(c::MoveClipGroup{{{id(a), id(main()), 200}, {id(b), "777", 0}}});
    EXPECT_TRUE(logged(log, "error group move failed parking: "));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(engine.history().undo_steps().size(), undo_depth);
    EXPECT_EQ(published(), 1u);
}

TEST_F(StructureEdits, SwitchingTheMagnetOnPacksTheMainLaneInOneStep) {
    clip(main(), 10, 50);
    clip(main(), 80, 30);
    const std::size_t undo_depth = engine.history().undo_steps().size();
    dispatch(c::SetMainTrackMagnet{false});
    EXPECT_EQ(starts(main()), (std::vector<std::int64_t>{10, 80}));
    dispatch(c::SetMainTrackMagnet{true});
    EXPECT_EQ(starts(main()), (std::vector<std::int64_t>{0, 50}));
    EXPECT_EQ(engine.history().undo_steps().size(), undo_depth + 1);
    dispatch(c::Undo{});
    EXPECT_EQ(starts(main()), (std::vector<std::int64_t>{10, 80}));
}

TEST_F(StructureEdits, UnlinkGivesEveryMemberOfTheGroupsItsOwnGroup) {
    const ClipId a = clip(main(), 0, 100);
    const ClipId b = clip(lane(), 0, 100);
    const ClipId c3 = clip(lane(TrackKind::Audio), 0, 100);
    link_clips({a, b, c3});
    LogCapture log(kTarget);
    dispatch(c::UnlinkClips{{id(a), id(b)}});
    EXPECT_TRUE(logged(log, "info unlinked clip groups groups=1 members=3"));
    EXPECT_NE(at(a).link, at(b).link);
    EXPECT_NE(at(b).link, at(c3).link);
    EXPECT_NE(at(a).link, at(c3).link);

    dispatch(c::UnlinkClips{{"nope"}});
    EXPECT_TRUE(logged(log, "info unlink ignored: selection has no linked clips"));
}

TEST_F(StructureEdits, RefusedExtractAndReverseOfGeneratedClipsChangeNothing) {
    const ClipId title = text_clip(lane(TrackKind::Text), 0, 48);
    const std::string before = text();
    LogCapture log(kTarget);
    dispatch(c::ExtractAudio{id(title)});
    EXPECT_TRUE(logged(log, "info extract audio ignored: "));
    dispatch(c::ReverseClip{id(title)});
    EXPECT_TRUE(logged(log, "error reverse ignored: generated clip clip_id="));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(published(), 0u);
}

TEST_F(StructureEdits, UndoWithNothingToUndoStillPublishes) {
    LogCapture log(kTarget);
    dispatch(c::Undo{});
    EXPECT_TRUE(logged(log, "info history step redo=false stepped=false"));
    EXPECT_EQ(published(), 1u);
    const ClipId a = clip(main(), 0, 10);
    dispatch(c::Undo{});
    EXPECT_FALSE(lane_of(a).has_value());
    dispatch(c::Redo{});
    EXPECT_TRUE(logged(log, "info history step redo=true stepped=true"));
    EXPECT_TRUE(lane_of(a).has_value());
}

class ClipboardEdits : public ::testing::Test, public EditHarness {};

TEST_F(ClipboardEdits, APastedBlockKeepsItsLayoutAndMovesRightAsAWholeWhereItCollides) {
    magnet = false;
    const TrackId v2 = lane();
    const ClipId a = clip(main(), 100, 50);
    const ClipId b = clip(v2, 300, 20);
    dispatch(c::CopyClips{{id(b), "bogus", id(a)}});
    ASSERT_TRUE(clipboard.has_value());
    dispatch(c::PasteClips{1000});
    EXPECT_EQ(starts(main()), (std::vector<std::int64_t>{100, 1000}));
    EXPECT_EQ(starts(v2), (std::vector<std::int64_t>{300, 1200}));

    // At 1010 the main copy would meet the clip at [1000, 1050): the block moves to start there.
    dispatch(c::PasteClips{1010});
    EXPECT_EQ(starts(main()), (std::vector<std::int64_t>{100, 1000, 1050}));
    EXPECT_EQ(starts(v2), (std::vector<std::int64_t>{300, 1200, 1250}));

    dispatch(c::CopyClips{{"424242"}});
    dispatch(c::PasteClips{-30});
    EXPECT_EQ(starts(main()), (std::vector<std::int64_t>{0, 100, 1000, 1050})) << "the old clipboard stays";
    EXPECT_EQ(published(), 3u);
}

TEST_F(ClipboardEdits, PastingAfterTheLaneWasDeletedMakesOneLaneOfItsKind) {
    const TrackId audio = lane(TrackKind::Audio);
    const ClipId a = clip(audio, 0, 10);
    const ClipId b = clip(audio, 20, 10);
    dispatch(c::CopyClips{{id(a), id(b)}});
    dispatch(c::DeleteClips{{id(a), id(b)}});
    ASSERT_EQ(engine.project().timeline.track(audio), nullptr);
    dispatch(c::PasteClips{500});
    std::vector<TrackId> audio_lanes;
    for (const auto& [track_id, track] : engine.project().timeline.tracks) {
        if (track.kind == TrackKind::Audio) {
            audio_lanes.push_back(track_id);
        }
    }
    ASSERT_EQ(audio_lanes.size(), 1u);
    EXPECT_EQ(starts(audio_lanes.front()), (std::vector<std::int64_t>{500, 520}));
}

TEST_F(ClipboardEdits, LinkedCopiesAreLinkedAmongThemselvesInANewGroup) {
    const ClipId video = clip(main(), 0, 40);
    const ClipId sound = clip(lane(TrackKind::Audio), 0, 40);
    const ClipId other = clip(lane(), 0, 40);
    const ClipId other_partner = clip(lane(TrackKind::Audio), 100, 40);
    link_clips({video, sound});
    link_clips({other, other_partner});
    magnet = false;
    dispatch(c::CopyClips{{id(video), id(sound), id(other)}});
    dispatch(c::PasteClips{1000});
    const models::Clip& video_copy = *engine.project().timeline.track(main())->clips_sorted().back();
    const models::Clip& sound_copy = *engine.project().timeline.track(*lane_of(sound))->clips_sorted().back();
    const models::Clip& other_copy = *engine.project().timeline.track(*lane_of(other))->clips_sorted().back();
    ASSERT_EQ(video_copy.timeline.start.value, 1000);
    ASSERT_TRUE(video_copy.link.has_value());
    EXPECT_EQ(video_copy.link, sound_copy.link);
    EXPECT_NE(video_copy.link, at(video).link);
    EXPECT_FALSE(other_copy.link.has_value()) << "alone in the block, it gets no group";
}

TEST_F(ClipboardEdits, OneMainLaneClipPastesAsARippleInsertAtTheNearestBoundary) {
    const ClipId a = clip(main(), 0, 100);
    clip(main(), 100, 100);
    dispatch(c::CopyClips{{id(a)}});
    LogCapture log(kTarget);
    dispatch(c::PasteClips{130});  // nearest boundary: 100
    EXPECT_TRUE(logged(log, "info ripple-pasted clip clip_id="));
    EXPECT_EQ(starts(main()), (std::vector<std::int64_t>{0, 100, 200}));
}

TEST_F(ClipboardEdits, DuplicateFindsTheFirstGapOrRipplesTheMainLane) {
    const TrackId v2 = lane();
    const ClipId a = clip(v2, 0, 30);
    clip(v2, 30, 30);
    clip(v2, 80, 10);  // the gap [60, 80) is too short for 30 ticks
    dispatch(c::DuplicateClips{{id(a)}});
    EXPECT_EQ(starts(v2), (std::vector<std::int64_t>{0, 30, 80, 90}));

    const ClipId m = clip(main(), 0, 40);
    clip(main(), 40, 10);
    dispatch(c::DuplicateClips{{id(m)}});
    EXPECT_EQ(starts(main()), (std::vector<std::int64_t>{0, 40, 80}));

    dispatch(c::DuplicateClips{{id(m), id(a)}});
    EXPECT_EQ(starts(v2), (std::vector<std::int64_t>{0, 30, 80, 90, 120})) << "the block follows the selection's end";
    LogCapture log(kTarget);
    dispatch(c::DuplicateClips{{}});
    EXPECT_TRUE(logged(log, "info duplicate ignored: no valid clips in selection"));
}

TEST_F(ClipboardEdits, PastedCopiesStartWithDefaultSettings) {
    magnet = false;
    const ClipId a = clip(main(), 0, 48);
    ASSERT_TRUE(edit_helpers::apply_edit(engine, engine::cmd::SetClipSpeed{a, {2, 1}, true}).has_value());
    dispatch(c::CopyClips{{id(a)}});
    dispatch(c::PasteClips{500});
    const models::Clip& copy = *engine.project().timeline.track(main())->clips_sorted().back();
    EXPECT_EQ(copy.speed, (models::Rational{1, 1}));
    EXPECT_FALSE(copy.reversed);
}

}  // namespace
