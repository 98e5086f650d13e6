// Moving one cache folder to a new place: every check runs before anything moves, a rename is
// tried first and a copy through a hidden folder beside the destination serves across volumes.
// The only copy of the data is never deleted. Cache-maintenance worker thread, under the shared
// layout's write lock.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "morvane/core/atomic_file.hpp"
#include "morvane/storage/cache_ops.hpp"
#include "morvane/storage/storage_error.hpp"

namespace morvane::storage {

struct RelocationPlan {
    std::filesystem::path source;
    std::filesystem::path destination;
};

// Records the new folder once the data sits at the destination; a failure message undoes the move.
using PersistStep = std::function<std::expected<void, std::string>()>;

std::expected<RelocationPlan, StorageError> plan_relocation(const std::filesystem::path& source,
                                                            const std::filesystem::path& destination);

// `fs` carries the renames, copies and folder creation, so tests can make them fail.
std::expected<RelocationOutcome, StorageError> relocate_cache_dir(const std::filesystem::path& source,
                                                                  const std::filesystem::path& destination,
                                                                  const CancelFlag& cancel, const PersistStep& persist,
                                                                  core::FileSystem& fs = core::FileSystem::real());

// The copy fallback: the tree is copied into a hidden folder beside the destination, which is
// then renamed into place. The source is never touched.
std::expected<void, StorageError> copy_cache_dir(const std::filesystem::path& source,
                                                 const std::filesystem::path& destination, const CancelFlag& cancel,
                                                 core::FileSystem& fs = core::FileSystem::real());

std::expected<void, StorageError> rollback_rename(const std::filesystem::path& moved, const std::filesystem::path& old,
                                                  core::FileSystem& fs = core::FileSystem::real());

std::expected<void, StorageError> ensure_destination_absent(const std::filesystem::path& path);

// The canonical form of a path that may not exist yet (its existing ancestor resolved).
std::expected<std::filesystem::path, StorageError> canonical_destination(const std::filesystem::path& path);

// A new ".morvane-storage-relocation-<pid>-<n>.tmp" folder in `parent`; 128 attempts.
std::expected<std::filesystem::path, StorageError> create_relocation_temp_dir(
    const std::filesystem::path& parent, core::FileSystem& fs = core::FileSystem::real());

// Recreates a link with the same stored target text.
std::expected<void, StorageError> copy_symlink(const std::filesystem::path& link, const std::filesystem::path& new_path,
                                               bool is_directory_link);

bool is_cross_device(const std::error_code& error);

}  // namespace morvane::storage
