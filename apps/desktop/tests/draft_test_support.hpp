// Shared pieces of the draft-store tests: a temporary data home the store's default root lives
// in, small file helpers, and a capture of one log target's lines.
#pragma once

#include "drafts/fs_ops.hpp"
#include "drafts/identity.hpp"
#include "morvane/core/log.hpp"
#include "morvane/core/testing/temp_home.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace morvane::desktop::drafts::testing {

namespace fs = std::filesystem;

using core::testing::read_file;
using core::testing::ScopedEnv;
using core::testing::TempDir;
using core::testing::write_file;

// The names inside a directory, sorted.
inline std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Collects what one log target writes while it lives.
class LogCapture {
public:
    explicit LogCapture(std::string_view target)
        : logger_(core::logger(target)), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        logger_->sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = logger_->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const { return sink_->last_formatted(); }
    bool contains(std::string_view text) const {
        auto all = lines();
        return std::any_of(all.begin(), all.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

// A test whose data home is a fresh temporary folder, so the store's default root lies in it.
class DraftStoreTest : public ::testing::Test {
protected:
    TempDir temp_{"morvane-drafts"};
    ScopedEnv data_home_{"XDG_DATA_HOME", (temp_.path() / "data").c_str()};

    fs::path root() const { return temp_.path() / "data" / "Morvane" / "projects"; }

    // A draft of the default root with a project file holding `bytes`.
    fs::path saved_draft(std::string_view bytes = "{}") {
        auto draft = create_draft(root());
        EXPECT_TRUE(draft.has_value()) << draft.error().message();
        write_file(draft->project_path, bytes);
        return draft->project_path;
    }
};

}  // namespace morvane::desktop::drafts::testing
