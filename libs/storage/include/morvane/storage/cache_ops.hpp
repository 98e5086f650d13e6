// Measuring, clearing and removing cache folders on disk. None of these follows a link inside a
// tree, and none reads anything but directories: a FIFO or device in a cache is refused, never
// opened. Cache-maintenance worker thread; `cancel` may be set from any thread.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <optional>

#include "morvane/core/atomic_file.hpp"
#include "morvane/storage/storage_error.hpp"

namespace morvane::storage {

using CancelFlag = std::atomic<bool>;

// Adds one entry's size and one file; `UsageOverflow` when either sum would pass 64 bits.
std::expected<void, StorageError> add_file(StorageUsage& usage, const core::FileStatus& entry);

// The entry's own status, nothing when absent, else `Io` with `step`.
std::expected<std::optional<core::FileStatus>, StorageError> inspect_path(const std::filesystem::path& path,
                                                                          const char* step);

// Removes one non-directory entry; a link is removed, never its target.
std::error_code remove_link_entry(const std::filesystem::path& path, core::FileStatus::Type type);

// Sums the files below a cache folder; an absent folder is empty.
std::expected<StorageUsage, StorageError> measure_cache_dir(const std::filesystem::path& root,
                                                            const CancelFlag& cancel);

// Empties a cache folder and keeps it (creating it when absent); returns what was removed.
std::expected<StorageUsage, StorageError> clear_cache_dir(const std::filesystem::path& root, const CancelFlag& cancel);

// Removes a whole tree, children before their folder. A missing path is success.
std::expected<void, StorageError> remove_cache_tree(const std::filesystem::path& path);

}  // namespace morvane::storage
