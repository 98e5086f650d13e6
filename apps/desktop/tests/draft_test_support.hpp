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
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace morvane::desktop::drafts::testing {

namespace fs = std::filesystem;

using core::testing::read_file;
using core::testing::ScopedEnv;
using core::testing::TempDir;
using core::testing::write_file;

// The calls of the file-system seam a test can make fail, by name.
namespace call {
inline constexpr std::string_view kMakeDirectory = "mkdir";
inline constexpr std::string_view kCreateFile = "create";
inline constexpr std::string_view kWrite = "write";
inline constexpr std::string_view kSync = "sync";
inline constexpr std::string_view kClose = "close";
inline constexpr std::string_view kRename = "rename";
inline constexpr std::string_view kSyncDirectory = "sync-directory";
inline constexpr std::string_view kRemoveTree = "remove-tree";
}  // namespace call

// The real file system with faults a real disk will not produce on demand: `fault` is asked
// before each call with the call's name and its target (for a write, sync or close, the file the
// descriptor was created as; for a rename, its source) and answers an errno, or 0 to let the call run.
class FaultyFiles : public core::FileSystem {
public:
    using Fault = std::function<int(std::string_view call, const fs::path& target)>;
    explicit FaultyFiles(Fault fault) : fault_(std::move(fault)) {}

    std::expected<int, std::error_code> create_exclusive(const fs::path& path, unsigned mode) override {
        if (auto e = injected(call::kCreateFile, path)) return std::unexpected(e);
        auto fd = FileSystem::create_exclusive(path, mode);
        if (fd) files_[*fd] = path;
        return fd;
    }
    std::error_code write_all(int fd, std::string_view bytes) override {
        if (auto e = injected(call::kWrite, files_[fd])) return e;
        return FileSystem::write_all(fd, bytes);
    }
    std::error_code sync(int fd) override {
        if (auto e = injected(call::kSync, files_[fd])) return e;
        return FileSystem::sync(fd);
    }
    std::error_code close(int fd) override {
        const fs::path file = files_[fd];
        files_.erase(fd);
        std::error_code closed = FileSystem::close(fd);
        if (auto e = injected(call::kClose, file)) return e;
        return closed;
    }
    std::error_code rename(const fs::path& from, const fs::path& to) override {
        if (auto e = injected(call::kRename, from)) return e;
        return FileSystem::rename(from, to);
    }
    std::error_code sync_directory(const fs::path& path) override {
        if (auto e = injected(call::kSyncDirectory, path)) return e;
        return FileSystem::sync_directory(path);
    }
    std::error_code make_directory(const fs::path& path, unsigned mode) override {
        if (auto e = injected(call::kMakeDirectory, path)) return e;
        return FileSystem::make_directory(path, mode);
    }
    std::error_code remove_tree(const fs::path& path) override {
        if (auto e = injected(call::kRemoveTree, path)) return e;
        return FileSystem::remove_tree(path);
    }

private:
    std::error_code injected(std::string_view name, const fs::path& target) const {
        const int e = fault_(name, target);
        return e != 0 ? std::error_code(e, std::generic_category()) : std::error_code{};
    }

    Fault fault_;
    std::map<int, fs::path> files_;
};

// Seams whose file system is a FaultyFiles.
class FaultySeams {
public:
    explicit FaultySeams(FaultyFiles::Fault fault) : files_(std::move(fault)) { seams_.fs = &files_; }
    FaultySeams(const FaultySeams&) = delete;
    FaultySeams& operator=(const FaultySeams&) = delete;
    operator const Seams&() const { return seams_; }

private:
    FaultyFiles files_;
    Seams seams_;
};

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
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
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
