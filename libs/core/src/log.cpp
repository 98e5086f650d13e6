#include "morvane/core/log.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace morvane::core {
namespace {

std::string_view trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

std::optional<spdlog::level::level_enum> parse_level(std::string_view text) {
    std::string lower;
    for (char c : text) {
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (lower == "trace") return spdlog::level::trace;
    if (lower == "debug") return spdlog::level::debug;
    if (lower == "info") return spdlog::level::info;
    if (lower == "warn" || lower == "warning") return spdlog::level::warn;
    if (lower == "error") return spdlog::level::err;
    if (lower == "off") return spdlog::level::off;
    return std::nullopt;
}

bool valid_target(std::string_view target) {
    return !target.empty() && std::ranges::all_of(target, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == ':' || c == '-' || c == '.';
    });
}

bool target_matches(std::string_view target, std::string_view prefix) {
    if (!target.starts_with(prefix)) {
        return false;
    }
    return target.size() == prefix.size() || target.substr(prefix.size()).starts_with("::");
}

// Upper-case level names, right-aligned in five characters; critical shows as ERROR.
class LevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        static constexpr std::array<std::string_view, 7> names = {"TRACE", "DEBUG", " INFO", " WARN",
                                                                  "ERROR", "ERROR", "  OFF"};
        auto name = names[static_cast<std::size_t>(msg.level)];
        dest.append(name.data(), name.data() + name.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

struct Registry {
    std::mutex mutex;
    LogFilter filter = LogFilter::parse("info");
    std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> loggers;
    std::shared_ptr<spdlog::sinks::stdout_color_sink_mt> sink = [] {
        auto console = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::always);
        console->set_formatter(make_line_formatter());
        return console;
    }();
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

std::optional<LogFilter> LogFilter::try_parse(std::string_view spec) {
    LogFilter filter;
    if (trim(spec).empty()) {
        return filter;
    }
    std::size_t pos = 0;
    while (pos <= spec.size()) {
        auto comma = spec.find(',', pos);
        auto part = trim(spec.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
        pos = comma == std::string_view::npos ? spec.size() + 1 : comma + 1;
        if (part.empty()) {
            continue;
        }
        auto eq = part.find('=');
        if (eq == std::string_view::npos) {
            if (auto level = parse_level(part)) {
                filter.default_level_ = *level;
            } else if (valid_target(part)) {
                // A bare target name turns that target fully on.
                filter.directives_.emplace_back(part, spdlog::level::trace);
            } else {
                return std::nullopt;
            }
            continue;
        }
        auto target = trim(part.substr(0, eq));
        auto level = parse_level(trim(part.substr(eq + 1)));
        if (!level || !valid_target(target)) {
            return std::nullopt;
        }
        filter.directives_.emplace_back(target, *level);
    }
    return filter;
}

LogFilter LogFilter::parse(std::string_view spec) {
    if (auto filter = try_parse(spec)) {
        return *std::move(filter);
    }
    LogFilter fallback;
    fallback.default_level_ = spdlog::level::info;
    return fallback;
}

spdlog::level::level_enum LogFilter::level_for(std::string_view target) const {
    std::optional<std::size_t> best_length;
    auto level = default_level_.value_or(spdlog::level::off);
    for (const auto& [prefix, directive_level] : directives_) {
        if (target_matches(target, prefix) && (!best_length || prefix.size() >= *best_length)) {
            best_length = prefix.size();
            level = directive_level;
        }
    }
    return level;
}

spdlog::level::level_enum LogFilter::most_verbose() const {
    auto level = default_level_.value_or(spdlog::level::off);
    for (const auto& directive : directives_) {
        level = std::min(level, directive.second);
    }
    return level;
}

bool colour_wanted(const char* no_color_value) { return no_color_value == nullptr || *no_color_value == '\0'; }

std::unique_ptr<spdlog::formatter> make_line_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
    formatter->add_flag<LevelFlag>('L');
    formatter->set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%L%$ %n: %v");
    return formatter;
}

void init_logging(std::string_view filter_spec) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.filter = LogFilter::parse(filter_spec);
    for (auto& [target, log] : reg.loggers) {
        log->set_level(reg.filter.level_for(target));
    }
}

void init_logging() {
    registry().sink->set_color_mode(colour_wanted(std::getenv("NO_COLOR")) ? spdlog::color_mode::always
                                                                           : spdlog::color_mode::never);
    const char* spec = std::getenv("MORVANE_LOG");
    init_logging(spec != nullptr ? spec : "info");
}

LogFilter current_log_filter() {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    return reg.filter;
}

std::shared_ptr<spdlog::logger> logger(std::string_view target) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto key = std::string(target);
    if (auto found = reg.loggers.find(key); found != reg.loggers.end()) {
        return found->second;
    }
    auto log = std::make_shared<spdlog::logger>(key, reg.sink);
    log->set_level(reg.filter.level_for(key));
    reg.loggers.emplace(key, log);
    return log;
}

}  // namespace morvane::core
