#include "morvane/models/transitions.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace morvane::models {
namespace {

using namespace testing;

TEST(TransitionCatalog, IdsAndNamesInOrder) {
    std::vector<std::string> ids;
    for (const TransitionKind& kind : transitions::catalog()) {
        ids.emplace_back(kind.id);
        EXPECT_EQ(transitions::builtin(kind.id), &kind);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"crossfade", "dip_to_black", "dip_to_white", "wipe_left", "wipe_right",
                                             "wipe_up", "wipe_down", "slide"}));
    EXPECT_EQ(transitions::builtin("dip_to_white")->label, "Dip to White");
    EXPECT_EQ(transitions::builtin("Crossfade"), nullptr);
    EXPECT_EQ(transitions::builtin(""), nullptr);
}

// Video lane: 1 [0, 24), 2 [24, 48), 3 [48, 72), 4 [73, 90) one tick after 3. Abutting pairs on
// the audio lane (5, 6) and on the effect, filter and adjustment lanes (7 to 12).
struct TransitionTest : ::testing::Test {
    Project project = edit_project();

    void SetUp() override {
        place_media(project, kVideo, 1, 0, 24);
        place_media(project, kVideo, 2, 24, 24);
        place_media(project, kVideo, 3, 48, 24);
        place_media(project, kVideo, 4, 73, 17);
        place_media(project, kAudio, 5, 0, 10, 0, kSong);
        place_media(project, kAudio, 6, 10, 10, 0, kSong);
        const std::tuple<TrackId, Generator, std::uint64_t> layers[] = {
            {kEffect, Generator{Generator::Effect{}}, 7},
            {kFilter, Generator{Generator::Filter{}}, 9},
            {kAdjust, Generator{Generator::Adjustment{}}, 11},
        };
        for (const auto& [lane, generator, id] : layers) {
            place(project, lane, generated_clip(id, generator, 0, 10));
            place(project, lane, generated_clip(id + 1, generator, 10, 10));
        }
    }
    const std::vector<Transition>& video() const { return project.timeline.track(kVideo)->transitions; }
};

TEST_F(TransitionTest, Refusals) {
    Project with_one = project;
    ASSERT_TRUE(with_one.add_transition(ClipId{1}, "crossfade"));
    const char* none = "invalid parameter: clip has no transition at its right junction";
    expect_refusals(
        with_one,
        {
            {"unknown kind first", [](Project& p) { return p.add_transition(ClipId{99}, "fade"); },
             "invalid parameter: unknown transition 'fade'"},
            {"unknown clip", [](Project& p) { return p.add_transition(ClipId{99}, "crossfade"); },
             "unknown clip: ClipId#99"},
            {"audio lane", [](Project& p) { return p.add_transition(ClipId{5}, "crossfade"); },
             "invalid parameter: transitions aren't supported on Audio lanes"},
            {"effect lane", [](Project& p) { return p.add_transition(ClipId{7}, "slide"); },
             "invalid parameter: transitions aren't supported on Effect lanes"},
            {"filter lane", [](Project& p) { return p.add_transition(ClipId{9}, "slide"); },
             "invalid parameter: transitions aren't supported on Filter lanes"},
            {"adjustment lane", [](Project& p) { return p.add_transition(ClipId{11}, "slide"); },
             "invalid parameter: transitions aren't supported on Adjustment lanes"},
            {"one tick apart", [](Project& p) { return p.add_transition(ClipId{3}, "crossfade"); },
             "invalid parameter: clip has no abutting clip to its right"},
            {"last clip", [](Project& p) { return p.add_transition(ClipId{4}, "crossfade"); },
             "invalid parameter: clip has no abutting clip to its right"},
            {"remove unknown clip", [](Project& p) { return p.remove_transition(ClipId{99}); },
             "unknown clip: ClipId#99"},
            {"remove where none is", [](Project& p) { return p.remove_transition(ClipId{2}); }, none},
            {"set unknown clip", [](Project& p) { return p.set_transition(ClipId{99}, 5); }, "unknown clip: ClipId#99"},
            {"set where none is", [](Project& p) { return p.set_transition(ClipId{2}, 5); }, none},
        });
}

TEST_F(TransitionTest, AddReplaceSetAndRemove) {
    EXPECT_FALSE(project.any_transitions());
    ASSERT_TRUE(project.add_transition(ClipId{1}, "crossfade"));
    ASSERT_TRUE(project.add_transition(ClipId{2}, "slide"));
    EXPECT_TRUE(project.any_transitions());
    EXPECT_EQ(video(),
              (std::vector<Transition>{{ClipId{1}, ClipId{2}, "crossfade", 24}, {ClipId{2}, ClipId{3}, "slide", 24}}));

    const struct {
        std::int64_t given;
        std::int64_t stored;
    } durations[] = {{0, 1}, {-5, 1}, {1, 1}, {100, 100}, {100000, 100000}};
    for (const auto& d : durations) {
        ASSERT_TRUE(project.set_transition(ClipId{1}, d.given));
        EXPECT_EQ(video()[0].duration, d.stored);
    }
    // Re-adding at a junction changes the kind in place and resets the length.
    ASSERT_TRUE(project.add_transition(ClipId{1}, "wipe_left"));
    EXPECT_EQ(video(),
              (std::vector<Transition>{{ClipId{1}, ClipId{2}, "wipe_left", 24}, {ClipId{2}, ClipId{3}, "slide", 24}}));

    // Closing the gap makes the junction usable.
    ASSERT_TRUE(project.move_clip(ClipId{4}, kVideo, at(72)));
    ASSERT_TRUE(project.add_transition(ClipId{3}, "dip_to_black"));
    ASSERT_TRUE(project.remove_transition(ClipId{2}));
    EXPECT_EQ(video(), (std::vector<Transition>{{ClipId{1}, ClipId{2}, "wipe_left", 24},
                                                {ClipId{3}, ClipId{4}, "dip_to_black", 24}}));
    ASSERT_TRUE(project.add_transition(ClipId{2}, "slide"));
    EXPECT_EQ(video().back(), (Transition{ClipId{2}, ClipId{3}, "slide", 24}));
}

TEST_F(TransitionTest, PruneAfterEditsThatBreakJunctions) {
    ASSERT_TRUE(project.add_transition(ClipId{1}, "crossfade"));
    ASSERT_TRUE(project.add_transition(ClipId{2}, "crossfade"));
    const struct {
        const char* name;
        Edit edit;
        std::vector<std::uint64_t> kept;  // left clips whose transition survives
    } cases[] = {
        {"right clip removed",
         [](Project& p) {
             p.remove_clip(ClipId{2});
             return EditResult{};
         },
         {}},
        {"right clip one tick away", [](Project& p) { return p.move_clip(ClipId{3}, kVideo, at(49)); }, {1}},
        {"split of a left clip", [](Project& p) { return outcome(p.split_clip(ClipId{1}, at(12))); }, {2}},
        {"ripple delete keeps later junctions", [](Project& p) { return outcome(p.ripple_delete(ClipId{1})); }, {2}},
        {"trim that keeps the junction", [](Project& p) { return p.trim_clip(ClipId{1}, span(4, 20)); }, {1, 2}},
    };
    for (const auto& c : cases) {
        Project p = project;
        ASSERT_TRUE(p.any_transitions());
        const TransitionSnapshot snapshot = p.snapshot_transitions();
        ASSERT_TRUE(c.edit(p)) << c.name;
        const bool removed_any = c.kept.size() < 2;
        EXPECT_EQ(p.prune_transitions(), removed_any) << c.name;
        EXPECT_FALSE(p.prune_transitions()) << c.name;
        std::vector<std::uint64_t> kept;
        for (const Transition& t : p.timeline.track(kVideo)->transitions) kept.push_back(t.left.value);
        EXPECT_EQ(kept, c.kept) << c.name;
        p.restore_transitions(snapshot);
        EXPECT_EQ(p.timeline.track(kVideo)->transitions, project.timeline.track(kVideo)->transitions) << c.name;
    }
}

TEST_F(TransitionTest, SnapshotAndRestoreAcrossTrackRemoval) {
    place(project, kSticker, generated_clip(20, Generator{Generator::SolidColor{}}, 0, 10));
    place(project, kSticker, generated_clip(21, Generator{Generator::SolidColor{}}, 10, 10));
    ASSERT_TRUE(project.add_transition(ClipId{1}, "crossfade"));
    ASSERT_TRUE(project.add_transition(ClipId{20}, "wipe_up"));
    const TransitionSnapshot snapshot = project.snapshot_transitions();
    ASSERT_EQ(snapshot.size(), project.timeline.order.size());
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        EXPECT_EQ(snapshot[i].first, project.timeline.order[i]);
    }

    ASSERT_TRUE(project.remove_transition(ClipId{1}));
    project.timeline.track(kSticker)->transitions.clear();
    const Track sticker = *project.timeline.remove_track(kSticker);
    EXPECT_FALSE(project.any_transitions());
    project.restore_transitions(snapshot);
    EXPECT_EQ(video(), (std::vector<Transition>{{ClipId{1}, ClipId{2}, "crossfade", 24}}));
    EXPECT_FALSE(project.timeline.track(kSticker));
    ASSERT_TRUE(project.timeline.restore_track(sticker, 0));
    EXPECT_TRUE(project.timeline.track(kSticker)->transitions.empty());

    // Tracks the snapshot does not name keep their lists.
    ASSERT_TRUE(project.add_transition(ClipId{20}, "wipe_up"));
    project.restore_transitions({});
    EXPECT_EQ(project.timeline.track(kSticker)->transitions.size(), 1u);
}

}  // namespace
}  // namespace morvane::models
