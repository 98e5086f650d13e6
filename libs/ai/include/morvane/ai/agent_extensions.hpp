// The agent folder's rules, skills and prompt commands, read afresh for every prompt and never
// written, with the three skills the program carries. Nothing here stops a prompt: what cannot
// be used is skipped, with a warning where the user can act on it.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/ai/system_prompt.hpp"
#include "morvane/ai/tool_spec.hpp"

namespace morvane::ai {

inline constexpr std::size_t kExtensionFileCap = 65536;
inline constexpr std::size_t kRulesSizeCap = 4096;

struct ExtensionFile {
    std::string name;  // the file's stem
    std::string text;
    bool operator==(const ExtensionFile&) const = default;
};

struct SkillParseError {
    std::string message;
    bool operator==(const SkillParseError&) const = default;
};

struct AgentExtensions {
    std::vector<ExtensionFile> rules;     // by name
    std::vector<Skill> skills;            // the user's own, by id
    std::vector<ExtensionFile> commands;  // by name, trimmed
    std::vector<std::string> warnings;    // in the order they arose
};

struct JoinedRules {
    std::string text;
    bool truncated = false;
};

struct BuiltinSkill {
    std::string_view id;
    std::string_view text;
};
extern const std::span<const BuiltinSkill> kBuiltinSkills;

std::expected<Skill, SkillParseError> parse_skill(std::string_view id, std::string_view text);

// The file's text, or nothing: missing files silently, too large, unreadable or not UTF-8 ones
// with a warning. Only a regular file is ever opened for reading, and never more than one byte
// past the cap is read, so a file that grows meanwhile stays bounded.
std::optional<std::string> read_extension_file(const std::filesystem::path& path, std::vector<std::string>& warnings);
// The folder's regular ".md" files in listing order; an unlistable folder gives none.
std::vector<ExtensionFile> read_markdown_folder(const std::filesystem::path& folder,
                                                std::vector<std::string>& warnings);
AgentExtensions load_agent_extensions(const std::filesystem::path& agent_folder);

JoinedRules join_rules(std::span<const ExtensionFile> entries);
// A row of the built-in table parsed; a row that does not parse is a broken build and aborts.
Skill parse_builtin_skill(const BuiltinSkill& row);
// The user's skills plus every built-in one no user skill replaces, by id.
std::vector<Skill> with_builtin_skills(std::vector<Skill> user_skills);
// The text to send instead of a "/command arguments" prompt, or nothing to send it as typed.
std::optional<std::string> expand_command(std::string_view prompt, std::span<const ExtensionFile> commands);

ToolSpec read_skill_tool_spec();
// The answer to a read_skill call with these arguments.
std::string read_skill_result(const nlohmann::json& arguments, std::span<const Skill> skills);

bool is_host_tool_name(std::string_view name);
// The text before the first "_", or the whole name.
std::string_view tool_namespace(std::string_view name);

}  // namespace morvane::ai
