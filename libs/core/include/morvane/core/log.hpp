// Logging facade: one named spdlog logger per target ("morvane_desktop::preview_worker"),
// levels chosen by the MORVANE_LOG filter ("info,morvane_engine=debug"), console only.
#pragma once

#include <spdlog/spdlog.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::core {

// A parsed filter: a default level plus per-target levels. A directive for "a::b" applies to
// the target "a::b" and every target below it ("a::b::c"); the longest match wins.
class LogFilter {
public:
    static LogFilter parse(std::string_view spec);

    spdlog::level::level_enum level_for(std::string_view target) const;

private:
    spdlog::level::level_enum default_level_ = spdlog::level::info;
    std::vector<std::pair<std::string, spdlog::level::level_enum>> directives_;
};

// Installs the filter read from MORVANE_LOG (default "info"). Safe to call more than once;
// loggers created earlier take the new levels.
void init_logging();
void init_logging(std::string_view filter_spec);

// The logger of a target, created on first use with the level the filter gives it. Any thread.
std::shared_ptr<spdlog::logger> logger(std::string_view target);

}  // namespace morvane::core
