#include "edit_test_support.hpp"
#include "morvane/core/json_parse.hpp"
#include "preview_worker/agent_bridge.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
using desktop::testing::EditHarness;
using desktop::testing::LogCapture;
using models::TrackKind;

PlanStep step(std::string_view tool, std::string_view arguments, std::optional<PlanBinding> binding = std::nullopt) {
    auto value = core::json::parse(arguments);
    EXPECT_TRUE(value.has_value()) << arguments;
    auto command = ai::WireCommand::from_tool_call(tool, value ? std::move(*value) : ai::Value());
    EXPECT_TRUE(command.has_value()) << tool << ": " << command.error();
    return PlanStep{binding, command ? std::move(*command) : ai::WireCommand{}};
}

class AgentPlans : public ::testing::Test, public EditHarness {
protected:
    TextResult apply(AgentPlan plan) {
        auto [reply, answer] = core::reply_channel<TextResult>();
        dispatch(c::ApplyAgentPlan{std::move(reply), std::make_shared<const AgentPlan>(std::move(plan))});
        auto result = answer.recv();
        EXPECT_TRUE(result.has_value()) << "the plan is always answered";
        return result.value_or(std::unexpected(std::string("no answer")));
    }
    PlanStep marker(std::string_view name) {
        return step("add_marker", std::string(R"({"at": 0.5, "name": ")") + std::string(name) + "\"}");
    }
    static PlanStep bad_step() { return step("remove_clip", R"({"clip": 999999})"); }
    std::size_t undo_steps() const { return engine.history().undo_steps().size(); }
};

TEST(AgentPlanMessage, SaysWhereThePlanStoppedAndWhatStays) {
    struct Case {
        std::size_t applied, phases, step, steps;
        std::string text;
    };
    const Case cases[] = {
        {0, 1, 1, 3, "step 2/3: no such clip \u2014 nothing was applied"},
        {1, 2, 0, 2, "phase 2/2 step 1/2: no such clip \u2014 phase 1 of 2 was applied and stays undoable"},
        {2, 3, 0, 4, "phase 3/3 step 1/4: no such clip \u2014 phases 1\u20132 of 3 were applied and stay undoable"},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(agent_bridge::failure_message(row.applied, row.phases, row.step, row.steps, "no such clip"),
                  row.text);
    }
}

TEST_F(AgentPlans, AnEmptyPlanSucceedsAndPublishesOnce) {
    LogCapture log("morvane_desktop::preview_worker::agent_bridge");
    EXPECT_TRUE(apply(AgentPlan{}).has_value());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"info agent plan applied steps=0 phases=0"}));
    EXPECT_EQ(published(), 1u);
}

TEST_F(AgentPlans, AStepReachesTheObjectAnEarlierStepCreated) {
    AgentPlan plan;
    plan.phases.push_back(
        {step("add_track", R"({"kind": "text", "name": "Titles"})", PlanBinding{PlanBinding::Kind::Track, 7}),
         step("add_generated",
              R"({"track": 7, "generator": {"type": "text", "content": "End"}, "start": 1, "duration": 1})")});
    const std::size_t before = undo_steps();
    ASSERT_TRUE(apply(std::move(plan)).has_value());
    const models::Track* titles = nullptr;
    for (const auto& [track_id, track] : engine.project().timeline.tracks) {
        if (track.name == "Titles") {
            titles = &track;
        }
    }
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->clips.size(), 1u) << "the clip landed on the lane the plan made";
    EXPECT_EQ(undo_steps(), before + 1) << "a phase is one undo step";
}

TEST_F(AgentPlans, AFailingStepUndoesItsPhaseAndKeepsTheOnesBefore) {
    const std::string untouched = text();
    auto one_phase = apply(AgentPlan{{{marker("a"), bad_step(), marker("c")}}});
    ASSERT_FALSE(one_phase.has_value());
    EXPECT_TRUE(one_phase.error().starts_with("step 2/3: ")) << one_phase.error();
    EXPECT_TRUE(one_phase.error().ends_with(" \u2014 nothing was applied")) << one_phase.error();
    EXPECT_EQ(text(), untouched) << "the first step is undone";

    const std::size_t before = undo_steps();
    const std::size_t published_before = published();
    auto third = apply(AgentPlan{{{marker("a")}, {marker("b")}, {bad_step(), marker("c"), marker("d"), marker("e")}}});
    ASSERT_FALSE(third.has_value());
    EXPECT_TRUE(third.error().starts_with("phase 3/3 step 1/4: ")) << third.error();
    EXPECT_TRUE(third.error().ends_with(" \u2014 phases 1\u20132 of 3 were applied and stay undoable"));
    EXPECT_EQ(engine.project().timeline.markers.size(), 2u);
    EXPECT_EQ(undo_steps(), before + 2);
    EXPECT_EQ(published(), published_before + 3) << "after each applied step and once after the rollback";

    auto second = apply(AgentPlan{{{marker("x")}, {bad_step()}}});
    ASSERT_FALSE(second.has_value());
    EXPECT_TRUE(second.error().ends_with(" \u2014 phase 1 of 2 was applied and stays undoable"));
}

TEST_F(AgentPlans, ALaneEmptiedByAPhaseGoesAtItsEndOnce) {
    const models::TrackId v2 = lane();
    const auto a = clip(v2, 0, 10);
    const auto b = clip(v2, 20, 10);
    const auto keep = lane(TrackKind::Audio);
    clip(keep, 0, 10);
    const std::string remove_a = R"({"clip": )" + id(a) + "}";
    const std::string remove_b = R"({"clip": )" + id(b) + "}";
    ASSERT_TRUE(apply(AgentPlan{{{step("remove_clip", remove_a), step("ripple_delete", remove_b)}}}).has_value());
    EXPECT_EQ(engine.project().timeline.track(v2), nullptr);
    EXPECT_NE(engine.project().timeline.track(keep), nullptr);
    dispatch(c::Undo{});
    ASSERT_NE(engine.project().timeline.track(v2), nullptr);
    EXPECT_EQ(starts(v2), (std::vector<std::int64_t>{0, 20}));
}

}  // namespace
