#include "morvane/ai/agent_extensions.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "morvane/core/log.hpp"
#include "morvane/core/unicode_space.hpp"
#include "morvane/core/unique_fd.hpp"
#include "morvane/core/utf8.hpp"

namespace morvane::ai {

namespace {

constexpr BuiltinSkill kBuiltinTable[] = {
    {"social-media-cut",
     "---\r\n"
     "name: Social media cut\r\n"
     "description: Turn the current edit into a short vertical 9:16 cut with a hook, captions-style title, and tight "
     "pacing.\r\n"
     "---\r\n"
     "\r\n"
     "# Social media cut\r\n"
     "\r\n"
     "Goal: a short (15 to 60 s) vertical clip that works muted and hooks in the\r\n"
     "first 2 seconds.\r\n"
     "\r\n"
     "1. Call `describe_project` and note the main-track clips, total duration,\r\n"
     "   and any music lanes.\r\n"
     "2. Set the canvas vertical: `set_canvas` with aspect `9:16`. Keep the\r\n"
     "   background dark unless the user asked otherwise.\r\n"
     "3. Pick the strongest moment (the user's selection if any, otherwise the\r\n"
     "   start of the longest main-track clip) and cut the timeline down around\r\n"
     "   it: `trim_clip` / `split_clip` + `remove_clip` until the total is\r\n"
     "   inside the target length. Prefer removing whole weak sections over\r\n"
     "   shaving every clip.\r\n"
     "4. Reframe for vertical: for each kept main-track clip, `set_clip_transform`\r\n"
     "   with a scale that fills the 9:16 frame (media is usually 16:9, so scale\r\n"
     "   up about 1.8 to 2.4 and keep position centered unless the subject is\r\n"
     "   off-center).\r\n"
     "5. Add a hook title in the first 2 seconds: `add_generated` with a short,\r\n"
     "   punchy text (ask the user if no obvious hook exists) on a text track,\r\n"
     "   duration about 2.5 s, then `set_clip_animation` with a pop or bounce `in`\r\n"
     "   animation.\r\n"
     "6. Tighten the pacing: if any kept clip runs longer than about 6 s without a\r\n"
     "   cut, split it and either remove the slack or speed the middle up with\r\n"
     "   `set_clip_speed` (1.5 to 2x).\r\n"
     "7. If there is music, keep it under speech: `set_clip_audio` with volume\r\n"
     "   about 0.4 on the music clip, fades of 0.3 s in and out.\r\n"
     "8. Finish with `describe_project` and report the final duration and what\r\n"
     "   was cut.\r\n"},
    {"podcast-cleanup",
     "---\r\n"
     "name: Podcast cleanup\r\n"
     "description: Clean up a recorded conversation: denoise voices, level volumes, duck music, and add gentle "
     "fades.\r\n"
     "---\r\n"
     "\r\n"
     "# Podcast cleanup\r\n"
     "\r\n"
     "Goal: a talk recording that sounds clean and even, without changing its\r\n"
     "content.\r\n"
     "\r\n"
     "1. Call `describe_project`. Identify voice clips (clips on audio lanes, or\r\n"
     "   media clips whose audio carries the conversation) and any music clips.\r\n"
     "2. Tag roles so later steps and the UI know what is what:\r\n"
     "   `set_audio_role` with `voiceover` on each voice clip and `music` on\r\n"
     "   music clips.\r\n"
     "3. Denoise every voice clip: `set_denoise` with `denoise: true`. Do not\r\n"
     "   denoise music; it smears.\r\n"
     "4. Level the conversation: voice clips should sit at volume 1.0; if one\r\n"
     "   speaker's clip is noticeably hot or quiet the user will say so. Adjust\r\n"
     "   only named clips with `set_clip_audio` (e.g. volume 0.8), never guess.\r\n"
     "5. Duck music under speech: on each music clip that overlaps voice, set\r\n"
     "   `set_clip_audio` volume to ~0.25 and add 0.5 s fades in and out.\r\n"
     "6. Trim dead air at the ends: if the first or last clip starts or ends\r\n"
     "   with obvious silence the user mentioned, `trim_clip` it tight, then add\r\n"
     "   a 0.3 s fade in on the first audible clip and a 0.5 s fade out on the\r\n"
     "   last (`set_clip_audio`).\r\n"
     "7. Report what changed per clip in one short list.\r\n"},
    {"highlights-reel",
     "---\r\n"
     "name: Highlights reel\r\n"
     "description: Build a fast montage from the timeline's best moments with markers, crossfades, and an end "
     "title.\r\n"
     "---\r\n"
     "\r\n"
     "# Highlights reel\r\n"
     "\r\n"
     "Goal: a montage of short punchy moments from the material already on the\r\n"
     "timeline.\r\n"
     "\r\n"
     "1. Call `describe_project`. If the user marked moments (markers exist),\r\n"
     "   those are the highlights; otherwise ask which moments to keep or use\r\n"
     "   their selection.\r\n"
     "2. For each highlight, isolate a 2 to 5 s segment: `split_clip` at both edges\r\n"
     "   of the moment, then `remove_clip` on everything between highlights and\r\n"
     "   close gaps track by track with `shift_clips` (or use `ripple_delete`\r\n"
     "   on the clips being dropped so later clips close up automatically).\r\n"
     "3. Keep the reel moving: no kept segment should exceed about 5 s; split and\r\n"
     "   drop the middle of anything longer.\r\n"
     "4. Add crossfades between neighboring segments on the main track:\r\n"
     "   `add_transition` with a crossfade after each clip except the last,\r\n"
     "   then `set_transition` to 0.4 s.\r\n"
     "5. Optional energy pass: speed up flat-feeling segments with\r\n"
     "   `set_clip_speed` at 1.25 to 1.5x; never speed up speech the viewer must\r\n"
     "   follow.\r\n"
     "6. End card: `add_generated` text (the user's title, or the project name)\r\n"
     "   on a text track over the last 2 s, with a fade `in` animation\r\n"
     "   (`set_clip_animation`).\r\n"
     "7. Finish with `describe_project` and report the reel's final duration and\r\n"
     "   the segments kept.\r\n"},
};

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kTruncationMarker = "\n[\xE2\x80\xA6rules truncated at the size cap]";

std::string_view trim(std::string_view text) { return core::trim_unicode_space(text); }

std::string_view strip_quotes(std::string_view value) {
    while (!value.empty() && value.front() == '"') value.remove_prefix(1);
    while (!value.empty() && value.back() == '"') value.remove_suffix(1);
    while (!value.empty() && value.front() == '\'') value.remove_prefix(1);
    while (!value.empty() && value.back() == '\'') value.remove_suffix(1);
    return value;
}

// The code point of one valid UTF-8 sequence.
char32_t code_point(std::string_view seq) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(seq[i])); };
    if (seq.size() == 1) return byte(0);
    char32_t cp = byte(0) & (0x7Fu >> seq.size());
    for (std::size_t i = 1; i < seq.size(); ++i) cp = (cp << 6) | (byte(i) & 0x3Fu);
    return cp;
}

std::string path_text(const std::filesystem::path& path) { return core::lossy_utf8(path.native()); }

template <class T>
void sort_by(std::vector<T>& list, std::string T::*key) {
    std::ranges::stable_sort(list, {}, [key](const T& item) -> const std::string& { return item.*key; });
}

}  // namespace

const std::span<const BuiltinSkill> kBuiltinSkills{kBuiltinTable};

std::expected<Skill, SkillParseError> parse_skill(std::string_view id, std::string_view text) {
    while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    if (!text.starts_with("---")) return std::unexpected(SkillParseError{"missing frontmatter (expected leading ---)"});
    const std::string_view after = text.substr(3);
    const auto close = after.find("\n---");
    if (close == std::string_view::npos)
        return std::unexpected(SkillParseError{"unterminated frontmatter (missing closing ---)"});
    std::string_view front = after.substr(0, close);
    const std::string_view body = trim(after.substr(close + 4));
    std::string name;
    std::string description;
    while (!front.empty()) {
        const auto end = front.find('\n');
        std::string_view line = front.substr(0, end);
        front = end == std::string_view::npos ? std::string_view{} : front.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trim(line);
        if (line.empty() || line.starts_with('#')) continue;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, colon));
        const std::string_view value = strip_quotes(trim(line.substr(colon + 1)));
        if (key == "name")
            name = value;
        else if (key == "description")
            description = value;
    }
    if (name.empty()) return std::unexpected(SkillParseError{"frontmatter is missing 'name'"});
    if (description.empty()) return std::unexpected(SkillParseError{"frontmatter is missing 'description'"});
    if (body.empty()) return std::unexpected(SkillParseError{"skill body is empty"});
    return Skill{std::string(id), std::move(name), std::move(description), std::string(body)};
}

std::optional<std::string> read_extension_file(const std::filesystem::path& path, std::vector<std::string>& warnings) {
    // Opened without blocking and kept only when it is a regular file: a FIFO, socket or device
    // counts as missing.
    auto fd = core::open_regular_file(path.native());
    if (!fd) return std::nullopt;
    struct stat info {};
    if (::fstat(fd->get(), &info) != 0) return std::nullopt;
    const auto too_large = [&] {
        warnings.push_back(path_text(path) + " skipped: larger than " + std::to_string(kExtensionFileCap / 1024) +
                           " KB");
        return std::nullopt;
    };
    if (static_cast<std::uint64_t>(info.st_size) > kExtensionFileCap) return too_large();
    std::string text(kExtensionFileCap + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd->get(), text.data() + got, text.size() - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            warnings.push_back(path_text(path) + " skipped: " + core::read_error_text(errno));
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got > kExtensionFileCap) return too_large();
    text.resize(got);
    if (!core::is_valid_utf8(text)) {
        warnings.push_back(path_text(path) + " skipped: not valid UTF-8");
        return std::nullopt;
    }
    return text;
}

std::vector<ExtensionFile> read_markdown_folder(const std::filesystem::path& folder,
                                                std::vector<std::string>& warnings) {
    std::vector<ExtensionFile> files;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return files;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        const auto& path = it->path();
        if (path.extension().native() != ".md") continue;
        std::error_code type_error;
        if (!std::filesystem::is_regular_file(path, type_error)) continue;
        if (auto text = read_extension_file(path, warnings))
            files.push_back({core::lossy_utf8(path.stem().native()), std::move(*text)});
    }
    return files;
}

AgentExtensions load_agent_extensions(const std::filesystem::path& agent_folder) {
    AgentExtensions out;
    out.rules = read_markdown_folder(agent_folder / "rules", out.warnings);
    sort_by(out.rules, &ExtensionFile::name);
    std::error_code error;
    std::filesystem::directory_iterator it(agent_folder / "skills", error);
    if (!error) {
        for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
            if (error) break;
            std::error_code type_error;
            if (!it->is_directory(type_error)) continue;
            const std::string id = core::lossy_utf8(it->path().filename().native());
            const auto file = it->path() / "SKILL.md";
            const auto text = read_extension_file(file, out.warnings);
            if (!text) continue;
            auto skill = parse_skill(id, *text);
            if (skill)
                out.skills.push_back(std::move(*skill));
            else
                out.warnings.push_back("skill '" + id + "' skipped: " + skill.error().message + " (" + path_text(file) +
                                       ")");
        }
    }
    sort_by(out.skills, &Skill::id);
    out.commands = read_markdown_folder(agent_folder / "commands", out.warnings);
    for (auto& command : out.commands) command.text = std::string(trim(command.text));
    sort_by(out.commands, &ExtensionFile::name);
    return out;
}

JoinedRules join_rules(std::span<const ExtensionFile> entries) {
    JoinedRules out;
    for (const auto& entry : entries) {
        const std::string_view text = trim(entry.text);
        if (text.empty()) continue;
        if (!out.text.empty()) out.text += "\n\n";
        out.text += "[" + entry.name + "]\n";
        out.text += text;
    }
    if (out.text.size() > kRulesSizeCap) {
        out.text.resize(core::boundary_at_or_before(out.text, kRulesSizeCap));
        out.text += kTruncationMarker;
        out.truncated = true;
    }
    return out;
}

Skill parse_builtin_skill(const BuiltinSkill& row) {
    auto skill = parse_skill(row.id, row.text);
    if (!skill) {
        // The program's own texts: a failure here is a broken build, not a user's file.
        const std::string message =
            "bundled SKILL.md files are well-formed: SkillParseError(\"" + skill.error().message + "\")";
        core::logger("ai")->critical("{}", message);
        std::fprintf(stderr, "%s\n", message.c_str());
        std::abort();
    }
    return std::move(*skill);
}

std::vector<Skill> with_builtin_skills(std::vector<Skill> user_skills) {
    const std::size_t user_count = user_skills.size();
    for (const auto& row : kBuiltinSkills) {
        Skill skill = parse_builtin_skill(row);
        const bool replaced =
            std::any_of(user_skills.begin(), user_skills.begin() + static_cast<std::ptrdiff_t>(user_count),
                        [&](const Skill& user) { return user.id == skill.id; });
        if (!replaced) user_skills.push_back(std::move(skill));
    }
    sort_by(user_skills, &Skill::id);
    return user_skills;
}

std::optional<std::string> expand_command(std::string_view prompt, std::span<const ExtensionFile> commands) {
    if (!prompt.starts_with('/') || prompt.size() == 1) return std::nullopt;
    const std::string_view rest = prompt.substr(1);
    std::size_t name_end = rest.size();
    std::size_t args_begin = rest.size();
    for (std::size_t i = 0; i < rest.size();) {
        const bool ascii = static_cast<unsigned char>(rest[i]) < 0x80;
        const std::size_t valid = ascii ? 1 : core::utf8_sequence(rest.data() + i, rest.size() - i).length;
        const std::size_t length = valid == 0 ? 1 : valid;
        if (valid != 0 && core::is_unicode_white_space(code_point(rest.substr(i, valid)))) {
            name_end = i;
            args_begin = i + length;
            break;
        }
        i += length;
    }
    const std::string_view name = rest.substr(0, name_end);
    if (name.empty()) return std::nullopt;
    const std::string_view arguments = trim(rest.substr(args_begin));
    const auto command = std::ranges::find(commands, name, &ExtensionFile::name);
    if (command == commands.end()) return std::nullopt;
    std::string text = command->text;
    constexpr std::string_view kPlaceholder = "$ARGUMENTS";
    if (text.find(kPlaceholder) != std::string::npos) {
        std::string replaced;
        std::size_t from = 0;
        for (auto at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, from)) {
            replaced.append(text, from, at - from).append(arguments);
            from = at + kPlaceholder.size();
        }
        replaced.append(text, from);
        text = std::move(replaced);
    } else if (!arguments.empty()) {
        text.append("\n\n").append(arguments);
    }
    const std::string_view result = trim(text);
    if (result.empty()) return std::nullopt;
    return std::string(result);
}

ToolSpec read_skill_tool_spec() {
    return {
        "read_skill",
        "Fetch the full step-by-step procedure of a skill by id. The available skills (id, name, and what they're "
        "for) are listed in the system prompt. Call this before starting a task a skill covers, then follow the "
        "returned procedure.",
        nlohmann::json{
            {"type", "object"},
            {"properties",
             {{"id", {{"type", "string"}, {"description", "The skill id, exactly as listed in the system prompt."}}}}},
            {"required", {"id"}}}};
}

std::string read_skill_result(const nlohmann::json& arguments, std::span<const Skill> skills) {
    std::string id;
    if (arguments.is_object()) {
        const auto found = arguments.find("id");
        if (found != arguments.end() && found->is_string()) id = found->get<std::string>();
    }
    const auto skill = std::ranges::find(skills, id, &Skill::id);
    if (skill != skills.end()) return "# " + skill->name + " (" + skill->id + ")\n\n" + skill->body;
    std::string text = "rejected: unknown skill '" + id + "'; available skills: ";
    for (std::size_t i = 0; i < skills.size(); ++i) {
        if (i > 0) text += ", ";
        text += skills[i].id;
    }
    return text;
}

bool is_host_tool_name(std::string_view name) {
    const auto underscore = name.find('_');
    if (underscore == std::string_view::npos) return false;
    const std::string_view space = name.substr(0, underscore);
    constexpr std::string_view kSpaces[] = {"app", "job", "media", "system", "python", "project", "analysis"};
    if (std::ranges::find(kSpaces, space) == std::end(kSpaces)) return false;
    const std::string_view rest = name.substr(underscore + 1);
    return !rest.empty() && std::ranges::all_of(rest, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string_view tool_namespace(std::string_view name) { return name.substr(0, name.find('_')); }

}  // namespace morvane::ai
