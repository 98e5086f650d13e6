// Freeze frame: where the still segment lands and what it shows, the refusals that keep link
// groups together, undo and redo, and the rollback of the steps done when a later one fails.
#include "composite_test_support.hpp"
#include "morvane/core/testing/id_counter_reset.hpp"

namespace morvane::engine {
namespace {

using namespace testing;
using testing::PrintTo;

// The cut without the y–w link, so that every clip of V may move.
Project unlinked(const Cut& cut) {
    Project project = cut.project;
    project.timeline.clip(cut.y)->link.reset();
    project.timeline.clip(cut.w)->link.reset();
    return project;
}

struct FreezeCase {
    std::string label;
    ClipId Cut::*clip;
    std::int64_t at;
    std::function<void(Project&, Cut&)> prepare;  // before the engine is built
    Layout lane;                                  // V afterwards
    std::int64_t shown;                           // the media tick the still holds
};

class FreezeFrameLayouts : public ::testing::TestWithParam<FreezeCase> {};

TEST_P(FreezeFrameLayouts, HoldTheFrameShownAtTheTime) {
    const FreezeCase& c = GetParam();
    Cut cut;
    Project project = unlinked(cut);
    if (c.prepare) {
        c.prepare(project, cut);
    }
    Rig rig;
    Engine engine = rig.engine(project);
    const ClipId source = cut.*c.clip;
    auto outcome = engine.apply(cmd::FreezeFrame{source, at(c.at), at(12)});
    ASSERT_TRUE(outcome) << outcome.error().message();
    const Project after = engine.project();
    EXPECT_EQ(layout(after, cut.video), c.lane);
    EXPECT_EQ(layout(after, cut.audio), layout(project, cut.audio));

    const Clip* still = after.clip(created_clip(outcome));
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->freeze_frame);
    EXPECT_EQ(still->timeline, span(c.at, 12));
    EXPECT_EQ(still->content.media()->source, span(c.shown, 1));
    EXPECT_EQ(still->speed, (Rational{1, 1}));
    EXPECT_FALSE(still->reversed);
    EXPECT_FALSE(still->link);
    // The left part keeps the clip's id.
    EXPECT_NE(after.clip(source), nullptr);

    EXPECT_EQ(engine.history().undo_steps().size(), 1u);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project(), project);
    ASSERT_EQ(engine.redo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project(), after);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project(), project);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreezeFrameLayouts,
    ::testing::Values(
        FreezeCase{"inside the clip", &Cut::x, 24, nullptr, {{0, 24}, {24, 12}, {36, 24}, {60, 48}, {212, 48}}, 24},
        FreezeCase{"at the clip start", &Cut::x, 0, nullptr, {{0, 12}, {12, 48}, {60, 48}, {212, 48}}, 0},
        FreezeCase{
            "at the clip end shows its last frame", &Cut::x, 48, nullptr, {{0, 48}, {48, 12}, {60, 48}, {212, 48}}, 47},
        FreezeCase{
            "at the end of the last clip", &Cut::z, 248, nullptr, {{0, 48}, {48, 48}, {200, 48}, {248, 12}}, 347},
        FreezeCase{"reversed clip",
                   &Cut::x,
                   10,
                   [](Project& p, Cut& c) {
                       p.set_clip_speed(c.x, {1, 1}, true).value();
                   },
                   {{0, 10}, {10, 12}, {22, 38}, {60, 48}, {212, 48}},
                   37},
        FreezeCase{"double speed",
                   &Cut::z,
                   210,
                   [](Project& p, Cut& c) {
                       p.set_clip_speed(c.z, {2, 1}, false).value();
                   },
                   {{0, 48}, {48, 48}, {200, 10}, {210, 12}, {222, 14}},
                   320},
        FreezeCase{"entrance animation inside the clip",
                   &Cut::x,
                   24,
                   [](Project& p, Cut& c) { p.timeline.clip(c.x)->animation_in = AnimationRef{"fade_in"}; },
                   {{0, 24}, {24, 12}, {36, 24}, {60, 48}, {212, 48}},
                   24},
        FreezeCase{"a clip alone in its link group",
                   &Cut::x,
                   24,
                   [](Project& p, Cut& c) { p.timeline.clip(c.x)->link = next_link_group().value(); },
                   {{0, 24}, {24, 12}, {36, 24}, {60, 48}, {212, 48}},
                   24}),
    label_name<FreezeCase>);

TEST(FreezeFrame, TheStillHoldsKeyframedValuesAsConstants) {
    Cut cut;
    Project project = unlinked(cut);
    project.set_param_keyframe(cut.z, ParamTarget{ParamTarget::Opacity{}}, at(200), ParamValue{0.0f}, Easing::linear())
        .value();
    project.set_param_keyframe(cut.z, ParamTarget{ParamTarget::Opacity{}}, at(240), ParamValue{1.0f}, Easing::linear())
        .value();
    Rig rig;
    Engine engine = rig.engine(project);
    auto outcome = engine.apply(cmd::FreezeFrame{cut.z, at(220), at(12)});
    ASSERT_TRUE(outcome) << outcome.error().message();
    const Clip* still = engine.project().clip(created_clip(outcome));
    const TransformSample held = project.clip(cut.z)->transform.sample(20);
    EXPECT_FLOAT_EQ(held.opacity, 0.5f);
    EXPECT_EQ(still->transform.sample(0), held);
    EXPECT_EQ(still->transform.sample(11), held);
}

TEST(FreezeFrame, RecordsItsStepsAsOneEntryAndGivesTheLinkBackOnUndo) {
    Cut cut;
    Project project = unlinked(cut);
    project.remove_transition(cut.x).value();
    const std::uint64_t group = next_link_group().value();
    project.timeline.clip(cut.x)->link = group;
    Rig rig;
    Engine engine = rig.engine(project);
    auto outcome = engine.apply(cmd::FreezeFrame{cut.x, at(24), at(12)});
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(undo_names(engine),
              std::vector<std::string>{"CompoundEntry[LinkRecord, SplitUndo, ShiftRecord, RemoveClipRecord]"});
    for (const auto& [id, clip] : engine.project().timeline.track(cut.video)->clips) {
        EXPECT_FALSE(clip.link) << to_string(id);
    }
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project().clip(cut.x)->link, group);
}

using FreezeRefusal = Refusal<cmd::FreezeFrame>;

class FreezeFrameRefusals : public ::testing::TestWithParam<FreezeRefusal> {};

TEST_P(FreezeFrameRefusals, ChangeNothing) { expect_refused_without_trace(GetParam()); }

const std::string kInvalidRange = "invalid time range (negative or zero duration where positive required)";

INSTANTIATE_TEST_SUITE_P(
    Cases, FreezeFrameRefusals,
    ::testing::Values(
        FreezeRefusal{"time at another rate",
                      [](Project&, Cut& c) { return cmd::FreezeFrame{c.z, at(210, {30, 1}), at(12)}; },
                      "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
        FreezeRefusal{"duration at another rate",
                      [](Project&, Cut& c) { return cmd::FreezeFrame{c.z, at(210), at(12, {25, 1})}; },
                      "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 25, den: 1 }"},
        FreezeRefusal{"no duration", [](Project&, Cut& c) { return cmd::FreezeFrame{c.z, at(210), at(0)}; },
                      kInvalidRange},
        FreezeRefusal{"unknown clip", [](Project&, Cut&) { return cmd::FreezeFrame{ClipId{7}, at(0), at(12)}; },
                      "unknown clip: ClipId#7"},
        FreezeRefusal{"before the clip", [](Project&, Cut& c) { return cmd::FreezeFrame{c.z, at(199), at(12)}; },
                      kInvalidRange},
        FreezeRefusal{"one tick past the clip", [](Project&, Cut& c) { return cmd::FreezeFrame{c.z, at(249), at(12)}; },
                      kInvalidRange},
        FreezeRefusal{"audio lane",
                      [](Project&, Cut& c) { return cmd::FreezeFrame{c.w, at(60), at(12)}; },
                      "invalid parameter: freeze frame requires a clip on a video track (clip ClipId#",
                      invalid([](const Cut& c) {
                          return "freeze frame requires a clip on a video track (clip " + to_string(c.w) + " is on " +
                                 to_string(c.audio) + ")";
                      })},
        FreezeRefusal{"locked lane",
                      [](Project& p, Cut& c) {
                          p.timeline.track(c.video)->locked = true;
                          return cmd::FreezeFrame{c.z, at(210), at(12)};
                      },
                      "invalid parameter: source video track TrackId#",
                      invalid([](const Cut& c) {
                          return "source video track " + to_string(c.video) + " is locked";
                      })},
        // Video lanes refuse generated clips; only a damaged document holds one there.
        FreezeRefusal{"generated clip",
                      [](Project& p, Cut& c) {
                          p.timeline.clip(c.z)->content = ClipSource{Generator{Generator::SolidColor{}}};
                          return cmd::FreezeFrame{c.z, at(210), at(12)};
                      },
                      "invalid parameter: freeze frame requires a media-backed clip"},
        FreezeRefusal{"a still segment",
                      [](Project& p, Cut& c) {
                          p.timeline.clip(c.z)->freeze_frame = true;
                          return cmd::FreezeFrame{c.z, at(210), at(12)};
                      },
                      "invalid parameter: clip ClipId#",
                      invalid([](const Cut& c) {
                          return "clip " + to_string(c.z) + " is already a freeze frame";
                      })},
        FreezeRefusal{"media missing from the pool",
                      [](Project& p, Cut& c) {
                          p.media_pool.erase(c.film);
                          return cmd::FreezeFrame{c.z, at(210), at(12)};
                      },
                      "unknown media: MediaId#",
                      [](const Cut& c) { return "unknown media: " + to_string(c.film); }},
        FreezeRefusal{"still image",
                      [](Project& p, Cut& c) {
                          p.media_pool.at(c.film).is_image = true;
                          return cmd::FreezeFrame{c.z, at(210), at(12)};
                      },
                      "invalid parameter: clip ClipId#",
                      invalid([](const Cut& c) {
                          return "clip " + to_string(c.z) + " does not reference video media";
                      })},
        FreezeRefusal{"sound only",
                      [](Project& p, Cut& c) {
                          p.media_pool.at(c.film).width = 0;
                          return cmd::FreezeFrame{c.z, at(210), at(12)};
                      },
                      "invalid parameter: clip ClipId#",
                      invalid([](const Cut& c) {
                          return "clip " + to_string(c.z) + " does not reference video media";
                      })},
        FreezeRefusal{"entrance animation at the start",
                      [](Project& p, Cut& c) {
                          p.timeline.clip(c.z)->animation_in = AnimationRef{"fade_in"};
                          return cmd::FreezeFrame{c.z, at(200), at(12)};
                      },
                      "invalid parameter: cannot freeze at a clip start with an active entrance/combo animation"},
        FreezeRefusal{"exit animation at the end",
                      [](Project& p, Cut& c) {
                          p.timeline.clip(c.z)->animation_out = AnimationRef{"fade_out"};
                          return cmd::FreezeFrame{c.z, at(248), at(12)};
                      },
                      "invalid parameter: cannot freeze at a clip end with an active exit/combo animation"},
        FreezeRefusal{"combo animation at the end",
                      [](Project& p, Cut& c) {
                          p.timeline.clip(c.z)->animation_combo = AnimationRef{"pulse"};
                          return cmd::FreezeFrame{c.z, at(248), at(12)};
                      },
                      "invalid parameter: cannot freeze at a clip end with an active exit/combo animation"},
        FreezeRefusal{"overlapping clips on the lane",
                      [](Project& p, Cut& c) {
                          p.timeline.clip(c.z)->timeline.start = at(90);
                          return cmd::FreezeFrame{c.x, at(24), at(12)};
                      },
                      "clip overlaps an existing clip on TrackId#",
                      [](const Cut& c) { return "clip overlaps an existing clip on " + to_string(c.video); }},
        FreezeRefusal{"the end would overflow",
                      [](Project& p, Cut& c) {
                          p.timeline.clip(c.z)->timeline.start = at(std::numeric_limits<std::int64_t>::max() - 60);
                          return cmd::FreezeFrame{c.z, at(std::numeric_limits<std::int64_t>::max() - 30),
                                                  at(24)};
                      },
                      "time arithmetic overflow"}),
    label_name<FreezeRefusal>);

TEST(FreezeFrame, RefusesToPullALinkGroupApart) {
    Cut cut;
    Rig rig;
    Engine engine = rig.engine(cut.project);
    auto linked = engine.apply(cmd::FreezeFrame{cut.y, at(60), at(12)});
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().message(), "invalid parameter: clip " + to_string(cut.y) + " is linked to " +
                                            to_string(cut.w) + "; unlink the group before freezing a frame");
    // x is not linked, but y would move away from w.
    auto later = engine.apply(cmd::FreezeFrame{cut.x, at(24), at(12)});
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error().message(), "invalid parameter: freezing would desynchronize linked clip " +
                                           to_string(cut.y) + "; unlink the group first");
    // Once unlinked it freezes.
    ASSERT_TRUE(engine.apply(cmd::UnlinkClips{{cut.y}}));
    EXPECT_TRUE(engine.apply(cmd::FreezeFrame{cut.y, at(60), at(12)}));
}

// Runs the edit with the clip id counter put back to an id already in use, then raises it again.
template <class Edit>
auto with_clip_counter_at(ClipId id, Edit&& edit) {
    core::IdCounter& counter = id_counter(IdCounterKind::Clip);
    const std::uint64_t next = counter.peek();
    core::testing::reset_counter(counter, id.value);
    auto result = edit();
    counter.raise(next - 1);
    return result;
}

// The still's id is already on the timeline, so the placement fails after the link, split and
// shift steps: they are undone newest first and the placement's error is returned.
TEST(FreezeFrame, AFailedPlacementUndoesTheStepsBeforeIt) {
    Cut cut;
    Project project = unlinked(cut);
    project.timeline.clip(cut.x)->link = next_link_group().value();
    Rig rig;
    Engine engine = rig.engine(project);
    const Observed before(engine);
    // The still takes w's id; the split's right part the next, free one.
    auto outcome = with_clip_counter_at(cut.w, [&] { return engine.apply(cmd::FreezeFrame{cut.x, at(24), at(12)}); });
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message(), "clip id " + to_string(cut.w) + " already exists on the timeline");
    EXPECT_EQ(Observed(engine), before);
}

// The split's right part would take z's id: the split fails and the link step is undone.
TEST(FreezeFrame, AFailedSplitUndoesTheLinkStep) {
    Cut cut;
    Project project = unlinked(cut);
    project.timeline.clip(cut.x)->link = next_link_group().value();
    Rig rig;
    Engine engine = rig.engine(project);
    const Observed before(engine);
    auto outcome = with_clip_counter_at(cut.y, [&] { return engine.apply(cmd::FreezeFrame{cut.x, at(24), at(12)}); });
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().message().starts_with("clip id " + to_string(cut.z))) << outcome.error().message();
    EXPECT_EQ(Observed(engine), before);
}

}  // namespace
}  // namespace morvane::engine
