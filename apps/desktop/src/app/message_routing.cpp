#include "app/message_routing.hpp"

#include "morvane/core/log.hpp"

#include <QString>
#include <QtGlobal>

extern "C" {
#include <libavutil/log.h>
}

#include <array>
#include <cstdarg>
#include <cstdio>

namespace morvane::desktop {
namespace {

constexpr std::string_view kFfmpegTarget = "ffmpeg";

void qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    auto log = core::logger(qt_log_target(context.category != nullptr ? context.category : "default"));
    auto text = message.toStdString();
    switch (type) {
        case QtDebugMsg: log->debug("{}", text); break;
        case QtInfoMsg: log->info("{}", text); break;
        case QtWarningMsg: log->warn("{}", text); break;
        case QtCriticalMsg:
        case QtFatalMsg: log->error("{}", text); break;
    }
}

spdlog::level::level_enum from_av_level(int level) {
    if (level <= AV_LOG_ERROR) return spdlog::level::err;
    if (level <= AV_LOG_WARNING) return spdlog::level::warn;
    if (level <= AV_LOG_INFO) return spdlog::level::info;
    if (level <= AV_LOG_DEBUG) return spdlog::level::debug;
    return spdlog::level::trace;
}

int to_av_level(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace: return AV_LOG_TRACE;
        case spdlog::level::debug: return AV_LOG_DEBUG;
        case spdlog::level::info: return AV_LOG_INFO;
        case spdlog::level::warn: return AV_LOG_WARNING;
        case spdlog::level::err:
        case spdlog::level::critical: return AV_LOG_ERROR;
        default: return AV_LOG_QUIET;
    }
}

void ffmpeg_message(void* object, int level, const char* format, va_list args) {
    if (level > av_log_get_level()) {
        return;
    }
    std::array<char, 1024> line{};
    int print_prefix = 1;
    av_log_format_line2(object, level, format, args, line.data(), static_cast<int>(line.size()), &print_prefix);
    std::string_view text(line.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    if (!text.empty()) {
        core::logger(kFfmpegTarget)->log(from_av_level(level), "{}", text);
    }
}

}  // namespace

std::string qt_log_target(std::string_view category) {
    if (category.empty() || category == "default") {
        return "qt";
    }
    if (category.starts_with("qt.")) {
        category.remove_prefix(3);
    }
    std::string target = "qt::";
    for (char c : category) {
        c == '.' ? target += "::" : target += c;
    }
    return target;
}

void route_library_messages() {
    qInstallMessageHandler(&qt_message);
    // FFmpeg formats nothing the filter would drop.
    av_log_set_level(to_av_level(core::current_log_filter().level_for(kFfmpegTarget)));
    av_log_set_callback(&ffmpeg_message);
}

}  // namespace morvane::desktop
