// Undo and redo stacks, their depth, history groups, group rollback and the failures that clear
// the history.
#include <set>

#include "engine_support.hpp"

namespace morvane::engine {
namespace {

using namespace testing;

EditCommand rename(std::string name) { return cmd::SetProjectName{std::move(name)}; }

struct HistoryTest : StudioEngine {
    const std::string& name() const { return engine.project().name; }
    TrackId lane_named(std::string_view wanted) const {
        for (const auto& [id, track] : engine.project().timeline.tracks) {
            if (track.name == wanted) {
                return id;
            }
        }
        return TrackId{};
    }
};

TEST_F(HistoryTest, DepthZeroKeepsOneStep) {
    Engine shallow = rig.engine(studio.project, 0);
    EXPECT_EQ(shallow.history().depth(), 1u);
    ASSERT_TRUE(shallow.apply(rename("one")));
    ASSERT_TRUE(shallow.apply(rename("two")));
    ASSERT_EQ(shallow.undo(), HistoryStep::Applied);
    EXPECT_EQ(shallow.project().name, "one");
    EXPECT_EQ(shallow.undo(), HistoryStep::None);
    ASSERT_EQ(shallow.redo(), HistoryStep::Applied);
    EXPECT_EQ(shallow.project().name, "two");
    EXPECT_EQ(shallow.redo(), HistoryStep::None);
}

TEST_F(HistoryTest, EachStackHoldsAtMostDepthSteps) {
    Engine bounded = rig.engine(studio.project, 3);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(bounded.apply(rename("n" + std::to_string(i))));
    }
    EXPECT_EQ(bounded.history().undo_steps().size(), 3u);
    while (bounded.undo() == HistoryStep::Applied) {
    }
    EXPECT_EQ(bounded.project().name, "n1");
    EXPECT_EQ(bounded.history().redo_steps().size(), 3u);
}

TEST_F(HistoryTest, UndoOnAnEmptyStackChangesNothing) {
    EXPECT_EQ(engine.undo(), HistoryStep::None);
    EXPECT_EQ(engine.redo(), HistoryStep::None);
    EXPECT_EQ(engine.revision(), 0u);
    EXPECT_TRUE(engine.is_saved());
}

TEST_F(HistoryTest, ANewEditEmptiesTheRedoStackButAnEditIntoAGroupWaitsForItsEnd) {
    apply(rename("one"));
    apply(rename("two"));
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    ASSERT_EQ(engine.history().redo_steps().size(), 1u);

    engine.begin_history_group();
    apply(rename("grouped"));
    EXPECT_EQ(engine.history().redo_steps().size(), 1u);
    engine.end_history_group();
    EXPECT_TRUE(engine.history().redo_steps().empty());
    EXPECT_EQ(undo_names(engine), (std::vector<std::string>{"ProjectNameRecord", "ProjectNameRecord"}));
}

TEST_F(HistoryTest, EndingAnEmptyGroupKeepsTheRedoStackAndAGroupOfOneIsThatEntry) {
    apply(rename("one"));
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    engine.begin_history_group();
    engine.end_history_group();
    EXPECT_EQ(engine.history().redo_steps().size(), 1u);
    EXPECT_FALSE(engine.history().group_open());

    engine.begin_history_group();
    apply(cmd::SetTrackName{studio.video, "Renamed"});
    engine.end_history_group();
    EXPECT_EQ(undo_names(engine), std::vector<std::string>{"TrackNameRecord"});
}

TEST_F(HistoryTest, AGroupIsOneStepUndoneNewestFirstAndRedoneOldestFirst) {
    const Project before = engine.project();
    engine.begin_history_group();
    apply(cmd::SplitClip{studio.c, at(224)});
    const ClipId right = engine.project().timeline.track(studio.video)->clips.rbegin()->first;
    apply(cmd::MoveClip{right, studio.overlay, at(300)});  // needs the split before it
    apply(cmd::SetTrackName{studio.overlay, "Cut"});
    engine.end_history_group();
    const Project after = engine.project();
    EXPECT_EQ(undo_names(engine),
              std::vector<std::string>{"CompoundEntry[SplitUndo, MoveClipRecord, TrackNameRecord]"});
    EXPECT_EQ(engine.revision(), 3u);

    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project() == before);
    EXPECT_EQ(redo_names(engine),
              std::vector<std::string>{"CompoundEntry[TrackNameRecord, MoveClipRecord, SplitRedo]"});
    ASSERT_EQ(engine.redo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project() == after);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project() == before);
    EXPECT_EQ(engine.revision(), 6u);
}

TEST_F(HistoryTest, AGroupCountsAsOneStepAgainstTheDepth) {
    Engine shallow = rig.engine(studio.project, 1);
    shallow.begin_history_group();
    ASSERT_TRUE(shallow.apply(rename("one")));
    ASSERT_TRUE(shallow.apply(rename("two")));
    shallow.end_history_group();
    ASSERT_EQ(shallow.undo(), HistoryStep::Applied);
    EXPECT_EQ(shallow.project().name, "studio");
}

TEST_F(HistoryTest, NestedBeginsJoinTheOpenGroupAndTheFirstEndClosesIt) {
    engine.begin_history_group();
    engine.begin_history_group();
    apply(rename("inner"));
    engine.end_history_group();
    EXPECT_FALSE(engine.history().group_open());
    apply(rename("outer"));
    engine.end_history_group();
    EXPECT_EQ(undo_names(engine), (std::vector<std::string>{"ProjectNameRecord", "ProjectNameRecord"}));
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(name(), "inner");
}

TEST_F(HistoryTest, RollbackRestoresTheProjectOnceAndLeavesTheStacksAlone) {
    apply(rename("kept"));
    apply(rename("undone"));
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    const Project before = engine.project();
    const Observed stacks(engine);

    engine.begin_history_group();
    apply(cmd::RemoveClip{studio.c});
    apply(cmd::AddMarker{at(50), "Gone", std::nullopt});
    ASSERT_TRUE(engine.rollback_history_group());

    EXPECT_TRUE(engine.project() == before);
    EXPECT_FALSE(engine.history().group_open());
    EXPECT_EQ(undo_names(engine), stacks.undo);
    EXPECT_EQ(redo_names(engine), stacks.redo);
    EXPECT_EQ(engine.revision(), stacks.revision + 3);  // two edits, one rollback
}

TEST_F(HistoryTest, RollbackWithoutAGroupOrOfAnEmptyGroupChangesNothing) {
    EXPECT_TRUE(engine.rollback_history_group());
    engine.begin_history_group();
    EXPECT_TRUE(engine.rollback_history_group());
    EXPECT_EQ(engine.revision(), 0u);
    EXPECT_FALSE(engine.history().group_open());
}

TEST_F(HistoryTest, UndoWhileAGroupIsOpenTakesTheLastRecordedStepAndKeepsTheGroup) {
    apply(rename("recorded"));
    engine.begin_history_group();
    apply(cmd::SetTrackName{studio.video, "Grouped"});
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(name(), "studio");
    ASSERT_TRUE(engine.history().group_open());
    EXPECT_EQ(engine.history().group()->size(), 1u);
    EXPECT_EQ(engine.project().timeline.track(studio.video)->name, "Grouped");
}

TEST_F(HistoryTest, AFailedUndoClearsTheWholeHistoryAndSaysSo) {
    LogCapture log("morvane_engine::engine");
    auto added = engine.apply(cmd::AddClip{studio.overlay, studio.film, span(0, 24), at(300)});
    ASSERT_TRUE(added);
    const ClipId clip = std::get<ClipId>(added->change()->target);
    apply(rename("on the redo stack"));
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    // Removed inside a group: the recorded step that removes the clip no longer matches.
    engine.begin_history_group();
    apply(cmd::RemoveClip{clip});
    const std::uint64_t revision = engine.revision();

    const auto undone = engine.undo();
    ASSERT_FALSE(undone);
    EXPECT_EQ(undone.error(),
              (HistoryFailure{HistoryFailure::Operation::Undo, ModelError(ModelError::UnknownClip{clip})}));
    const std::string failure =
        "undo failed (unknown clip: " + to_string(clip) + "); clearing history to avoid corruption";
    EXPECT_EQ(undone.error().message(), failure);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"error " + failure});
    EXPECT_TRUE(engine.history().undo_steps().empty());
    EXPECT_TRUE(engine.history().redo_steps().empty());
    EXPECT_FALSE(engine.history().group_open());
    EXPECT_EQ(engine.revision(), revision + 1);
    EXPECT_FALSE(engine.is_saved());
}

TEST_F(HistoryTest, AFailedRedoClearsTheHistoryToo) {
    LogCapture log("morvane_engine::engine");
    apply(cmd::SetTrackName{studio.overlay, "Renamed"});
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    engine.begin_history_group();
    apply(cmd::RemoveTrack{studio.overlay});  // into the group: the redo stack survives

    const auto redone = engine.redo();
    ASSERT_FALSE(redone);
    const std::string failure =
        "redo failed (unknown track: " + to_string(studio.overlay) + "); clearing history to avoid corruption";
    EXPECT_EQ(redone.error().operation, HistoryFailure::Operation::Redo);
    EXPECT_EQ(redone.error().message(), failure);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"error " + failure});
    EXPECT_TRUE(engine.history().redo_steps().empty());
    EXPECT_FALSE(engine.history().group_open());
}

TEST_F(HistoryTest, AFailedRollbackStopsAtTheFailingEntryAndKeepsTheStacks) {
    LogCapture log("morvane_engine::engine");
    apply(cmd::AddTrack{TrackKind::Video, "Temporary", false, {}});
    const TrackId temporary = lane_named("Temporary");
    engine.begin_history_group();
    apply(rename("grouped"));
    apply(cmd::AddClip{temporary, studio.film, span(0, 24), at(0)});
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);  // takes the track and its new clip away
    const std::uint64_t revision = engine.revision();

    const auto rolled_back = engine.rollback_history_group();
    ASSERT_FALSE(rolled_back);
    EXPECT_EQ(rolled_back.error().operation, HistoryFailure::Operation::Rollback);
    EXPECT_EQ(rolled_back.error().message(), "history group rollback failed; state may be partial");
    EXPECT_TRUE(rolled_back.error().error.message().starts_with("unknown clip: ")) << rolled_back.error().error;
    EXPECT_EQ(log.lines(), std::vector<std::string>{"error history group rollback failed; state may be partial"});
    EXPECT_EQ(name(), "grouped");  // the entry before the failing one was never applied
    EXPECT_EQ(redo_names(engine), std::vector<std::string>{"RestoreTrackRecord"});
    EXPECT_EQ(engine.revision(), revision + 1);
}

TEST_F(HistoryTest, ACompoundThatFailsHalfWayPutsBackWhatItApplied) {
    LogCapture log("morvane_engine::engine");
    engine.begin_history_group();
    apply(cmd::AddTrack{TrackKind::Video, "Temporary", false, {}});
    const TrackId temporary = lane_named("Temporary");
    apply(rename("grouped"));
    engine.end_history_group();
    // Removed inside an open group, so the recorded compound can no longer remove the track.
    engine.begin_history_group();
    apply(cmd::RemoveTrack{temporary});

    const auto undone = engine.undo();
    ASSERT_FALSE(undone);
    EXPECT_EQ(undone.error().error.message(), "unknown track: " + to_string(temporary));
    EXPECT_EQ(name(), "grouped");  // the rename was undone, then redone when the track step failed
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("error undo failed (unknown track: "));
}

// An entry that notes its application and fails when told to; its inverse is named with a
// prime. Stands in for a history that no longer matches the project in two places at once.
class ScriptedEntry final : public UndoEntry {
public:
    ScriptedEntry(std::vector<std::string>& trace, std::string label, std::set<std::string> failing)
        : trace_(trace), label_(std::move(label)), failing_(std::move(failing)) {}
    std::string_view name() const noexcept override { return "ScriptedEntry"; }
    std::expected<UndoEntryPtr, EngineError> apply(ApplyContext&) override {
        trace_.push_back(label_);
        if (failing_.contains(label_)) {
            return std::unexpected(EngineError::unsupported(label_));
        }
        return std::make_unique<ScriptedEntry>(trace_, label_ + "'", failing_);
    }

private:
    std::vector<std::string>& trace_;
    std::string label_;
    std::set<std::string> failing_;
};

TEST_F(HistoryTest, ACompoundWhoseRollbackFailsStopsThereAndSaysSo) {
    LogCapture log("morvane_engine::action");
    std::vector<std::string> trace;
    const std::set<std::string> failing = {"m1", "m3'"};
    std::vector<UndoEntryPtr> members;
    for (const std::string label : {"m1", "m2", "m3", "m4"}) {
        members.push_back(std::make_unique<ScriptedEntry>(trace, label, failing));
    }
    Project project = studio.project;
    std::optional<std::filesystem::path> path;
    History history(10);
    ApplyContext context{project, path, history};

    auto applied = apply_entry(std::make_unique<CompoundEntry>(std::move(members)), context);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().message(), "unsupported on this build: m1");
    // Newest first; the rollback undoes m2 and stops at m3, so m4 stays applied.
    EXPECT_EQ(trace, (std::vector<std::string>{"m4", "m3", "m2", "m1", "m2'", "m3'"}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "error compound rollback failed after a partial apply; state may be inconsistent"});
}

TEST_F(HistoryTest, SettingTheRulesIsNotUndoable) {
    apply(rename("edited"));
    engine.set_project_rules(engine.project().metadata.agent_rules);
    EXPECT_EQ(engine.revision(), 1u);
    engine.set_project_rules("Keep cuts short");
    EXPECT_EQ(engine.revision(), 2u);
    EXPECT_EQ(engine.history().undo_steps().size(), 1u);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(name(), "studio");
    EXPECT_EQ(engine.project().metadata.agent_rules, "Keep cuts short");
}

}  // namespace
}  // namespace morvane::engine
