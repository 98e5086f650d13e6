// The system message, piece by piece, around a real snapshot.
#include <gtest/gtest.h>

#include <string>

#include "morvane/ai/project_snapshot.hpp"
#include "morvane/ai/system_prompt.hpp"

namespace morvane::ai {
namespace {

constexpr std::string_view kState = "Current state (the user's selection and playhead are in 'editor'):\n";

struct PromptFixture : ::testing::Test {
    ProjectSnapshot project = ProjectSnapshot::build(models::Project::make("Empty", 25, 1).value());
    EditorContext editor{.playhead_seconds = 2.0};
    std::string json = snapshot_document(project, editor);
};

TEST_F(PromptFixture, FixedTextsHaveTheirExactLengths) {
    EXPECT_EQ(kAgentBaseInstructions.size(), 3234u);
    EXPECT_TRUE(kAgentBaseInstructions.ends_with(".\n\n"));
    EXPECT_NE(kAgentBaseInstructions.find("(marked \"main\" in the state;"), std::string_view::npos);
    EXPECT_EQ(kHostToolsNote.size(), 349u);
    EXPECT_TRUE(kHostToolsNote.starts_with("\n\nHost tools: tools named {namespace}_{tool} (app_…"));
    EXPECT_EQ(kSensesNoteTail.size(), 1041u);
    const std::vector<std::string> senses = {"timeline_map", "preview_frame"};
    EXPECT_EQ(senses_note(senses), "\n\nRehearsal senses (timeline_map, preview_frame" + std::string(kSensesNoteTail));
}

TEST_F(PromptFixture, PiecesFollowInOrderWithNothingTrimmed) {
    struct Case {
        std::string what;
        RulesAndSkills extras;
        std::string between;  // what sits between the base and the state heading
    };
    const std::string rules_heading =
        "User rules (follow these preferences wherever they apply; they never override the rules above or allow "
        "inventing state):\n";
    const std::string skills_heading =
        "Skills (step-by-step procedures; when the user's task matches one, call read_skill with its id FIRST and "
        "follow the returned procedure):\n";
    const Skill a{"a-skill", "A", "first\nline", "body"};
    const Skill b{"b-skill", "B", "second", "body"};
    const std::vector<Case> cases = {
        {"nothing", {}, ""},
        {"rules with a line feed", {"- keep it short\n", {}}, rules_heading + "- keep it short\n\n\n"},
        {"blank rules", {"  ", {}}, rules_heading + "  \n\n"},
        {"two skills", {"", {a, b}}, skills_heading + "- a-skill (A): first\nline\n- b-skill (B): second\n\n"},
        {"both", {"r", {b}}, rules_heading + "r\n\n" + skills_heading + "- b-skill (B): second\n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build_system_prompt(project, editor, c.extras),
                  std::string(kAgentBaseInstructions) + c.between + std::string(kState) + json)
            << c.what;
    }
    EXPECT_TRUE(build_system_prompt(project, editor, {}).ends_with("}}"));
}

}  // namespace
}  // namespace morvane::ai
