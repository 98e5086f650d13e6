// Ripple insert: the hole is exactly the inserted length at the timeline rate, only the target
// lane moves, a refused placement closes the hole again, and undo and redo alternate.
#include "composite_test_support.hpp"

namespace morvane::engine {
namespace {

using namespace testing;
using testing::PrintTo;

struct InsertCase {
    std::string label;
    std::int64_t at;
    MediaId Cut::*media;
    TimeRange source;
    Layout lane;  // V afterwards, the new clip included
};

class RippleInsertLayouts : public ::testing::TestWithParam<InsertCase> {};

TEST_P(RippleInsertLayouts, OpenAHoleOfTheInsertedLength) {
    const InsertCase& c = GetParam();
    Cut cut;
    Rig rig;
    Engine engine = rig.engine(cut.project);
    auto outcome = engine.apply(cmd::RippleInsert{cut.video, cut.*c.media, c.source, at(c.at)});
    ASSERT_TRUE(outcome) << outcome.error().message();
    const Project after = engine.project();
    EXPECT_EQ(layout(after, cut.video), c.lane);
    EXPECT_EQ(after.clip(created_clip(outcome))->timeline.start, at(c.at));
    EXPECT_EQ(layout(after, cut.audio), layout(cut.project, cut.audio));
    EXPECT_EQ(engine.history().undo_steps().size(), 1u);

    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project(), cut.project);
    ASSERT_EQ(engine.redo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project(), after);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project(), cut.project);
}

INSTANTIATE_TEST_SUITE_P(Cases, RippleInsertLayouts,
                         ::testing::Values(InsertCase{"after the last clip nothing moves",
                                                      300,
                                                      &Cut::film,
                                                      span(0, 24),
                                                      {{0, 48}, {48, 48}, {200, 48}, {300, 24}}},
                                           InsertCase{"into a gap shorter than the clip",
                                                      100,
                                                      &Cut::film,
                                                      span(0, 24),
                                                      {{0, 48}, {48, 48}, {100, 24}, {224, 48}}},
                                           InsertCase{"at a clip start that clip moves",
                                                      48,
                                                      &Cut::film,
                                                      span(0, 24),
                                                      {{0, 48}, {48, 24}, {72, 48}, {224, 48}}},
                                           InsertCase{"60 ticks at 30 per second take 48",
                                                      48,
                                                      &Cut::fast,
                                                      span(0, 60, {30, 1}),
                                                      {{0, 48}, {48, 48}, {96, 48}, {248, 48}}},
                                           InsertCase{"3 ticks at 48 per second take 2",
                                                      48,
                                                      &Cut::quick,
                                                      span(0, 3, {48, 1}),
                                                      {{0, 48}, {48, 2}, {50, 48}, {202, 48}}},
                                           InsertCase{"a duration at an unusable rate takes 1",
                                                      48,
                                                      &Cut::film,
                                                      TimeRange{at(0), RationalTime{24, {0, 1}}},
                                                      {{0, 48}, {48, 1}, {49, 48}, {201, 48}}}),
                         label_name<InsertCase>);

TEST(RippleInsert, RecordsTheShiftAndThePlacementAndRestoresAPrunedTransition) {
    Cut cut;
    Rig rig;
    Engine engine = rig.engine(cut.project);
    ASSERT_TRUE(engine.apply(cmd::RippleInsert{cut.video, cut.film, span(0, 24), at(48)}));
    EXPECT_TRUE(engine.project().timeline.track(cut.video)->transitions.empty());
    EXPECT_EQ(
        undo_names(engine),
        std::vector<std::string>{"CompoundEntry[CompoundEntry[ShiftRecord, RemoveClipRecord], TransitionsRecord]"});
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project(), cut.project);

    // Without transitions the step is the action's own compound.
    Project plain = cut.project;
    plain.remove_transition(cut.x).value();
    Engine bare = rig.engine(plain);
    ASSERT_TRUE(bare.apply(cmd::RippleInsert{cut.video, cut.film, span(0, 24), at(300)}));
    EXPECT_EQ(undo_names(bare), std::vector<std::string>{"CompoundEntry[ShiftRecord, RemoveClipRecord]"});
}

using InsertRefusal = Refusal<cmd::RippleInsert>;

class RippleInsertRefusals : public ::testing::TestWithParam<InsertRefusal> {};

TEST_P(RippleInsertRefusals, LeaveEverythingAsItWas) { expect_refused_without_trace(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RippleInsertRefusals,
    ::testing::Values(
        // Refused by the shift: nothing moved.
        InsertRefusal{"unknown track",
                      [](Project&, Cut& c) {
                          return cmd::RippleInsert{TrackId{7}, c.film, span(0, 24), at(48)};
                      },
                      "unknown track: TrackId#7"},
        InsertRefusal{"start at another rate",
                      [](Project&, Cut& c) {
                          return cmd::RippleInsert{c.video, c.film, span(0, 24), at(48, {30, 1})};
                      },
                      "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
        // Refused by the placement after the shift: the later clips move back.
        InsertRefusal{"inside a clip",
                      [](Project&, Cut& c) {
                          return cmd::RippleInsert{c.video, c.film, span(0, 24), at(10)};
                      },
                      "clip overlaps an existing clip on TrackId#"},
        InsertRefusal{"unknown media",
                      [](Project&, Cut& c) {
                          return cmd::RippleInsert{c.video, MediaId{7}, span(0, 24), at(48)};
                      },
                      "unknown media: MediaId#7"},
        InsertRefusal{"source past the media's end",
                      [](Project&, Cut& c) {
                          return cmd::RippleInsert{c.video, c.film, span(2390, 24), at(48)};
                      },
                      "source range is outside the media bounds"},
        InsertRefusal{"source start at another rate",
                      [](Project&, Cut& c) {
                          return cmd::RippleInsert{c.video, c.fast, span(0, 24), at(48)};
                      },
                      "rate mismatch: expected Rational { num: 30, den: 1 }"},
        InsertRefusal{"empty source",
                      [](Project&, Cut& c) {
                          return cmd::RippleInsert{c.video, c.film, span(0, 0), at(48)};
                      },
                      "invalid time range (negative or zero duration where positive required)"}),
    label_name<InsertRefusal>);

}  // namespace
}  // namespace morvane::engine
