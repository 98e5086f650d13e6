// Test support for checking log lines: the messages a target's logger receives while the capture
// lives, as "level message". Header only; for tests.
#pragma once

#include "morvane/core/log.hpp"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::core::testing {

class LogCapture {
public:
    // With a level, the target logs from that level on while the capture lives.
    explicit LogCapture(std::string_view target, std::optional<spdlog::level::level_enum> level = std::nullopt)
        : logger_(core::logger(target)),
          sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)),
          level_(logger_->level()) {
        sink_->set_pattern("%l %v");
        logger_->sinks().push_back(sink_);
        if (level) {
            logger_->set_level(*level);
        }
    }
    ~LogCapture() {
        std::erase(logger_->sinks(), sink_);
        logger_->set_level(level_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "error undo failed (...)" per line, oldest first.
    std::vector<std::string> lines() const {
        std::vector<std::string> lines = sink_->last_formatted();
        for (std::string& line : lines) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
        }
        return lines;
    }

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    spdlog::level::level_enum level_;
};

}  // namespace morvane::core::testing
