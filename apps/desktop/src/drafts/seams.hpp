// Where tests step into the draft store: the file system every mutating call goes through (the
// one core seam, so a test can make a call fail the way a full or read-only disk, a refused
// rename or a locked file would), and a hook to change the store between a check and its commit,
// as another process could. A default-made value steps in nowhere, which is what every caller
// outside the tests passes.
#pragma once

#include "morvane/core/atomic_file.hpp"

#include <filesystem>
#include <functional>
#include <string_view>

namespace morvane::desktop::drafts {

// The commits before whose re-inspection `before_recheck` runs.
namespace commit {
inline constexpr std::string_view kMetaPublication = "meta";
inline constexpr std::string_view kImportPublication = "import";
inline constexpr std::string_view kDeletion = "delete";
}  // namespace commit

struct Seams {
    // The file system of every mutating call; the real one when null.
    core::FileSystem* fs = nullptr;
    // Runs once a commit's content is ready, right before the checks that guard the commit.
    std::function<void(std::string_view commit, const std::filesystem::path& draft_dir)> before_recheck;

    core::FileSystem& files() const { return fs != nullptr ? *fs : core::FileSystem::real(); }
};

}  // namespace morvane::desktop::drafts
