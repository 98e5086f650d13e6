// Logging facade: one named spdlog logger per target ("morvane_desktop::preview_worker"),
// levels chosen by the MORVANE_LOG filter ("info,morvane_engine=debug"), console only.
#pragma once

#include <spdlog/formatter.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::core {

// A parsed filter: directives that are a bare level (every target) or "target=level" (that
// target and every target below it, "a::b" covers "a::b::c"); the longest matching target wins.
// A target no directive matches logs nothing.
// Any thread: it does not change once parsed.
class LogFilter {
public:
    // A value with any directive that does not parse is refused whole; `parse` then gives "info".
    static std::optional<LogFilter> try_parse(std::string_view spec);
    static LogFilter parse(std::string_view spec);

    spdlog::level::level_enum level_for(std::string_view target) const;
    // The most verbose level any directive lets through ("off" when none does).
    spdlog::level::level_enum most_verbose() const;

private:
    std::optional<spdlog::level::level_enum> default_level_;
    std::vector<std::pair<std::string, spdlog::level::level_enum>> directives_;
};

// Colour escape codes stay on unless NO_COLOR holds a non-empty value.
bool colour_wanted(const char* no_color_value);

// The line layout: "2025-03-01T09:15:02.123456Z  INFO morvane_desktop::session: message", time in
// UTC with six fractional digits, the level right-aligned in five upper-case characters.
std::unique_ptr<spdlog::formatter> make_line_formatter();

// Installs the filter read from MORVANE_LOG (unset: "info") and the console colour from NO_COLOR.
// Safe to call more than once; loggers created earlier take the new levels.
void init_logging();
void init_logging(std::string_view filter_spec);

// The filter in force. Any thread.
LogFilter current_log_filter();

// The logger of a target, created on first use with the level the filter gives it. Any thread.
std::shared_ptr<spdlog::logger> logger(std::string_view target);

}  // namespace morvane::core
