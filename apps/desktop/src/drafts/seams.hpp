// Where tests step into the draft store: to make a system call fail the way a full or read-only
// disk, a refused rename or a locked file would (faults a real file system will not produce on demand), and to
// change the store between a check and its commit, as another process could. A default-made
// value steps in nowhere, which is what every caller outside the tests passes.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace morvane::desktop::drafts {

// The mutating calls a fault can be injected into.
namespace call {
inline constexpr std::string_view kMakeDirectory = "mkdir";
inline constexpr std::string_view kCreateFile = "create";
inline constexpr std::string_view kWrite = "write";
inline constexpr std::string_view kSync = "sync";
inline constexpr std::string_view kRename = "rename";
inline constexpr std::string_view kRemoveTree = "remove-tree";
}  // namespace call

// The commits before whose re-inspection `before_recheck` runs.
namespace commit {
inline constexpr std::string_view kMetaPublication = "meta";
inline constexpr std::string_view kImportPublication = "import";
inline constexpr std::string_view kDeletion = "delete";
}  // namespace commit

struct Seams {
    // Asked before each mutating call with the call's name and its target; a non-zero errno
    // makes the call fail with it instead of running.
    std::function<int(std::string_view call, const std::filesystem::path& target)> fault;
    // Runs once a commit's content is ready, right before the checks that guard the commit.
    std::function<void(std::string_view commit, const std::filesystem::path& draft_dir)> before_recheck;
};

}  // namespace morvane::desktop::drafts
