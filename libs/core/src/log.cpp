#include "morvane/core/log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace morvane::core {
namespace {

std::string trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    auto end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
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

bool target_matches(std::string_view target, std::string_view prefix) {
    if (!target.starts_with(prefix)) {
        return false;
    }
    return target.size() == prefix.size() || target.substr(prefix.size()).starts_with("::");
}

struct Registry {
    std::mutex mutex;
    LogFilter filter = LogFilter::parse("info");
    std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> loggers;
    spdlog::sink_ptr sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

LogFilter LogFilter::parse(std::string_view spec) {
    LogFilter filter;
    std::size_t pos = 0;
    while (pos <= spec.size()) {
        auto comma = spec.find(',', pos);
        auto part = trim(spec.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
        pos = comma == std::string_view::npos ? spec.size() + 1 : comma + 1;
        if (part.empty()) {
            continue;
        }
        auto eq = part.find('=');
        if (eq == std::string::npos) {
            if (auto level = parse_level(part)) {
                filter.default_level_ = *level;
            } else {
                // A bare target name turns that target fully on.
                filter.directives_.emplace_back(part, spdlog::level::trace);
            }
            continue;
        }
        auto target = trim(std::string_view(part).substr(0, eq));
        if (auto level = parse_level(trim(std::string_view(part).substr(eq + 1))); level && !target.empty()) {
            filter.directives_.emplace_back(target, *level);
        }
    }
    return filter;
}

spdlog::level::level_enum LogFilter::level_for(std::string_view target) const {
    std::size_t best_length = 0;
    auto level = default_level_;
    for (const auto& [prefix, directive_level] : directives_) {
        if (target_matches(target, prefix) && prefix.size() >= best_length) {
            best_length = prefix.size();
            level = directive_level;
        }
    }
    return level;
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
    const char* spec = std::getenv("MORVANE_LOG");
    init_logging(spec != nullptr ? spec : "info");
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
    log->set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%5l%$ %n: %v", spdlog::pattern_time_type::utc);
    reg.loggers.emplace(key, log);
    return log;
}

}  // namespace morvane::core
