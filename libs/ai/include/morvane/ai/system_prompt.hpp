// The system message every assistant run begins with: who the model is and how the tools
// behave, the user's rules and skills, then the project snapshot. Nothing inserted is trimmed or
// escaped.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::ai {

struct ProjectSnapshot;
struct EditorContext;

// A named procedure the model fetches with read_skill before a task it covers.
struct Skill {
    std::string id;
    std::string name;
    std::string description;
    std::string body;
    bool operator==(const Skill&) const = default;
};

struct RulesAndSkills {
    std::string rules;          // the joined rule files
    std::vector<Skill> skills;  // by id
};

extern const std::string_view kAgentBaseInstructions;
// Appended after the prompt when host tools are offered.
extern const std::string_view kHostToolsNote;
// What follows the list of sense tools in the senses note.
extern const std::string_view kSensesNoteTail;

std::string build_system_prompt(const ProjectSnapshot& project, const EditorContext& editor,
                                const RulesAndSkills& extras);
// "\n\nRehearsal senses (" + the offered sense tools joined by ", " + the tail.
std::string senses_note(std::span<const std::string> sense_tools);

}  // namespace morvane::ai
