// The agent folder read from real temporary folders, the skill format, the rules cap and the
// command and tool-name rules.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "morvane/ai/agent_extensions.hpp"
#include "morvane/ai/project_snapshot.hpp"

namespace morvane::ai {
namespace {

namespace fs = std::filesystem;

struct AgentFolder : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("agent_ext_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root / "rules");
        fs::create_directories(root / "skills");
        fs::create_directories(root / "commands");
    }
    void TearDown() override { fs::remove_all(root); }
    static void write(const fs::path& path, std::string_view text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST(SkillFormat, ParsesOrNamesTheFirstFault) {
    struct Case {
        std::string text;
        std::string result;  // "name|description|body" or the error
    };
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBF\xEF\xBB\xBF---\nname: A\ndescription: d\n---\nbody", "A|d|body"},
        {"---name: A\ndescription: d\n---\nbody", "A|d|body"},
        {"---\r\nname: \"A\"\r\ndescription: 'd'\r\n# note\r\nother\r\n---\r\n\r\nbody\r\n", "A|d|body"},
        {"---\nname: \"'A'\"\ndescription: a: b\nname: B\n---x", "B|a: b|x"},
        {"---\nname: A\ndescription: d\n---\n\n\n", "skill body is empty"},
        {"name: A\n", "missing frontmatter (expected leading ---)"},
        {"--", "missing frontmatter (expected leading ---)"},
        {"---\nname: A\ndescription: d\n", "unterminated frontmatter (missing closing ---)"},
        {"---\nname:\ndescription: d\n---\nb", "frontmatter is missing 'name'"},
        {"---\ndescription: d\n---\nb", "frontmatter is missing 'name'"},
        {"---\nname: A\n---\nb", "frontmatter is missing 'description'"},
    };
    for (const auto& c : cases) {
        const auto skill = parse_skill("id", c.text);
        const std::string got =
            skill ? skill->name + "|" + skill->description + "|" + skill->body : skill.error().message;
        EXPECT_EQ(got, c.result) << c.text;
    }
}

TEST(SkillFormat, BuiltInSkillsAreListedByIdAndAUserSkillReplacesOne) {
    ASSERT_EQ(kBuiltinSkills.size(), 3u);
    EXPECT_EQ(kBuiltinSkills[0].text.size(), 1705u);
    EXPECT_EQ(kBuiltinSkills[1].text.size(), 1324u);
    EXPECT_EQ(kBuiltinSkills[2].text.size(), 1429u);
    for (const auto& row : kBuiltinSkills) EXPECT_TRUE(row.text.ends_with("\r\n"));
    const auto builtins = with_builtin_skills({});
    ASSERT_EQ(builtins.size(), 3u);
    EXPECT_EQ(builtins[0].id, "highlights-reel");
    EXPECT_EQ(builtins[1].id, "podcast-cleanup");
    EXPECT_EQ(builtins[2].id, "social-media-cut");
    EXPECT_EQ(builtins[2].name, "Social media cut");
    EXPECT_TRUE(builtins[2].body.starts_with("# Social media cut\r\n\r\nGoal:"));

    const auto mixed = with_builtin_skills({Skill{"social-media-cut", "Mine", "m", "b"}, Skill{"a", "A", "a", "b"}});
    ASSERT_EQ(mixed.size(), 4u);
    EXPECT_EQ(mixed[0].id, "a");
    EXPECT_EQ(mixed[3].name, "Mine");
}

TEST(SkillFormatDeathTest, AMalformedBuiltInStopsTheProgram) {
    EXPECT_DEATH(
        parse_builtin_skill({"broken", "---\nname: B\n---\nx"}),
        "bundled SKILL.md files are well-formed: SkillParseError\\(\"frontmatter is missing 'description'\"\\)");
}

TEST(SkillFormat, ReadSkillSpecAndResults) {
    const auto spec = read_skill_tool_spec();
    EXPECT_EQ(spec.name, "read_skill");
    EXPECT_EQ(
        dump_compact(spec.parameters),
        R"({"properties":{"id":{"description":"The skill id, exactly as listed in the system prompt.","type":"string"}},"required":["id"],"type":"object"})");
    const std::vector<Skill> skills = {{"a", "A", "d", "do it"}, {"b", "B", "d", "x"}};
    EXPECT_EQ(read_skill_result({{"id", "a"}}, skills), "# A (a)\n\ndo it");
    EXPECT_EQ(read_skill_result({{"id", 3}}, skills), "rejected: unknown skill ''; available skills: a, b");
    EXPECT_EQ(read_skill_result(nlohmann::json::object(), skills),
              "rejected: unknown skill ''; available skills: a, b");
}

TEST(Commands, ExpandOnlyKnownCommands) {
    const std::vector<ExtensionFile> commands = {
        {"cut", "Cut it $ARGUMENTS now"}, {"plain", "Do this"}, {"blank", "$ARGUMENTS"}};
    struct Case {
        std::string prompt;
        std::optional<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"/", std::nullopt},
        {"/ x", std::nullopt},
        {"cut fast", std::nullopt},
        {"/unknown", std::nullopt},
        {"/cut fast", "Cut it fast now"},
        {"/cut", "Cut it  now"},
        {"/plain  fast ", "Do this\n\nfast"},
        {"/plain", "Do this"},
        {"/plain\xE2\x80\x83"
         "fast",
         "Do this\n\nfast"},
        {"/blank", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_command(c.prompt, commands), c.sent) << c.prompt;
}

TEST(Commands, HostToolNames) {
    for (std::string_view name : {"app_state", "media_timeline_map", "analysis_x_1"})
        EXPECT_TRUE(is_host_tool_name(name)) << name;
    for (std::string_view name : {"app_", "App_state", "apps_state", "app-state", "app_State", "app", ""})
        EXPECT_FALSE(is_host_tool_name(name)) << name;
    EXPECT_EQ(tool_namespace("media_timeline_map"), "media");
    EXPECT_EQ(tool_namespace("plain"), "plain");
    EXPECT_EQ(tool_namespace(""), "");
}

TEST(Rules, JoinKeepsTheCapOnACharacterBoundary) {
    const auto joined = join_rules(std::vector<ExtensionFile>{{"a", "  one \n"}, {"blank", " \n\t"}, {"b", "two"}});
    EXPECT_EQ(joined.text, "[a]\none\n\n[b]\ntwo");
    EXPECT_FALSE(joined.truncated);

    const std::string head = "[r]\n";
    const auto exact = join_rules(std::vector<ExtensionFile>{{"r", std::string(4096 - head.size(), 'x')}});
    EXPECT_EQ(exact.text.size(), 4096u);
    EXPECT_FALSE(exact.truncated);

    const std::string marker = "\n[\xE2\x80\xA6rules truncated at the size cap]";
    ASSERT_EQ(marker.size(), 37u);
    const auto over = join_rules(std::vector<ExtensionFile>{{"r", std::string(4097 - head.size(), 'x')}});
    EXPECT_TRUE(over.truncated);
    EXPECT_EQ(over.text, head + std::string(4096 - head.size(), 'x') + marker);

    // A three-byte character straddling the cap is dropped whole.
    const auto split =
        join_rules(std::vector<ExtensionFile>{{"r", std::string(4095 - head.size(), 'x') + "\xE2\x82\xAC"}});
    EXPECT_EQ(split.text, head + std::string(4095 - head.size(), 'x') + marker);
}

TEST_F(AgentFolder, ReadsRulesSkillsAndCommandsWithWarnings) {
    write(root / "rules" / "b.md", "rule b");
    write(root / "rules" / "a.md", "rule a");
    write(root / "rules" / "notes.txt", "ignored");
    write(root / "rules" / "big.md", std::string(65537, 'x'));
    write(root / "rules" / "cap.md", std::string(65536, 'y'));
    write(root / "rules" / "bad.md", "\xff\xfe");
    write(root / "elsewhere.md", "linked rule");
    fs::create_symlink(root / "elsewhere.md", root / "rules" / "link.md");
    write(root / "rules" / "caf\xe9.md", "latin-1 name");
    ASSERT_EQ(::mkfifo((root / "rules" / "pipe.md").c_str(), 0600), 0);

    write(root / "skills" / "good" / "SKILL.md", "---\nname: Good\ndescription: d\n---\nsteps");
    write(root / "skills" / "broken" / "SKILL.md", "---\nname: B\n---\nsteps");
    fs::create_directories(root / "skills" / "empty");
    write(root / "skills" / "loose.md", "not a skill");
    write(root / "skills" / "\xff" / "SKILL.md", "---\nname: Odd\ndescription: d\n---\nx");
    ASSERT_EQ(::mkfifo((root / "skills" / "empty" / "SKILL.md").c_str(), 0600), 0);

    write(root / "commands" / "cut.md", "\n  Cut $ARGUMENTS \n");

    const auto ext = load_agent_extensions(root);
    std::vector<std::string> rule_names;
    for (const auto& r : ext.rules) rule_names.push_back(r.name);
    EXPECT_EQ(rule_names, (std::vector<std::string>{"a", "b", "caf\xef\xbf\xbd", "cap", "link"}));
    EXPECT_EQ(ext.rules[3].text.size(), 65536u);
    EXPECT_EQ(ext.rules[4].text, "linked rule");

    ASSERT_EQ(ext.skills.size(), 2u);
    EXPECT_EQ(ext.skills[0].id, "good");
    EXPECT_EQ(ext.skills[1].id, "\xef\xbf\xbd");
    ASSERT_EQ(ext.commands.size(), 1u);
    EXPECT_EQ(ext.commands[0].text, "Cut $ARGUMENTS");

    const auto has = [&](const std::string& warning) {
        return std::ranges::find(ext.warnings, warning) != ext.warnings.end();
    };
    EXPECT_TRUE(has((root / "rules" / "big.md").string() + " skipped: larger than 64 KB"));
    EXPECT_TRUE(has((root / "rules" / "bad.md").string() + " skipped: not valid UTF-8"));
    EXPECT_TRUE(has("skill 'broken' skipped: frontmatter is missing 'description' (" +
                    (root / "skills" / "broken" / "SKILL.md").string() + ")"));
    EXPECT_EQ(ext.warnings.size(), 3u) << ::testing::PrintToString(ext.warnings);
}

TEST_F(AgentFolder, AMissingFolderGivesNothing) {
    const auto ext = load_agent_extensions(root / "absent");
    EXPECT_TRUE(ext.rules.empty() && ext.skills.empty() && ext.commands.empty() && ext.warnings.empty());
}

}  // namespace
}  // namespace morvane::ai
