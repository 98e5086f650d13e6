// Support for the media-preview tests: the UI event loop as a queue the test thread runs (the
// toolkit's loop is not part of these tests), UI globals that record what deliveries write, log
// lines captured from a target, and small media made with the ffmpeg command line once per test
// binary.
#pragma once

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "morvane/core/log.hpp"
#include "morvane/core/testing/temp_home.hpp"
#include "ui_globals.hpp"
#include "ui_post.hpp"

namespace morvane::desktop::testing {

// Posted tasks wait until the test thread, standing in for the UI thread, runs them.
class RecordingUiLoop final : public UiPost {
public:
    std::expected<void, std::string> post(UiTask task) override {
        std::lock_guard lock(mutex_);
        if (closed_) return std::unexpected(std::string("event loop closed"));
        tasks_.push_back(std::move(task));
        return {};
    }
    // Runs every task queued so far, in order; the number run.
    std::size_t run_pending() {
        std::deque<UiTask> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(tasks_);
        }
        for (UiTask& task : batch) task();
        return batch.size();
    }
    // Runs the oldest queued task; false when none waits.
    bool run_one() {
        UiTask task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return false;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        return true;
    }
    std::size_t queued() const {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }

private:
    mutable std::mutex mutex_;
    std::deque<UiTask> tasks_;
    bool closed_ = false;
};

struct RecordingTiles final : MediaTilesGlobal {
    std::int32_t revision = 0;
    std::int32_t tiles_revision() const override { return revision; }
    void set_tiles_revision(std::int32_t value) override { revision = value; }
};

// The lines a log target writes while this lives.
class CapturedLog {
public:
    explicit CapturedLog(std::string_view target) : logger_(core::logger(target)) {
        sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(text_);
        sink_->set_pattern("%v");
        logger_->sinks().push_back(sink_);
    }
    ~CapturedLog() { std::erase(logger_->sinks(), sink_); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::size_t count(const std::string& needle) const {
        const std::string all = text();
        std::size_t n = 0;
        for (auto at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
        return n;
    }
    std::string text() const {
        sink_->flush();
        return text_.str();
    }

private:
    std::ostringstream text_;
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

// Files made once per test binary in a folder removed at exit.
inline const core::testing::TempDir& media_dir() {
    static const core::testing::TempDir dir("morvane-previews");
    return dir;
}

// `ffmpeg <arguments> <folder>/<name>`; empty (and a test failure) when ffmpeg fails.
inline std::string made_with_ffmpeg(const std::string& arguments, const std::string& name) {
    const std::string out = (media_dir().path() / name).string();
    if (std::filesystem::exists(out)) return out;
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + out + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << command;
        return {};
    }
    return out;
}

// A clip of one colour at 24 frames per second.
inline std::string colour_video(const std::string& colour, const std::string& size = "64x36", int seconds = 2) {
    return made_with_ffmpeg("-f lavfi -i color=c=" + colour + ":s=" + size + ":r=24:d=" + std::to_string(seconds) +
                                " -c:v libx264 -pix_fmt yuv420p",
                            colour + "_" + size + "_" + std::to_string(seconds) + ".mp4");
}

// A 440 Hz tone at full scale for the given seconds.
inline std::string tone(int seconds = 2) {
    return made_with_ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds) +
                                " -af volume=8 -c:a pcm_s16le",
                            "tone_" + std::to_string(seconds) + ".wav");
}

inline std::string still_picture(const std::string& colour, const std::string& size) {
    return made_with_ffmpeg("-f lavfi -i color=c=" + colour + ":s=" + size + " -frames:v 1",
                            colour + "_" + size + ".png");
}

}  // namespace morvane::desktop::testing
