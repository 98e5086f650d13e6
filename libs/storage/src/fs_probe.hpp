// Link-aware file-system probes shared by the layout checks, cache operations and relocation.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "morvane/core/atomic_file.hpp"
#include "morvane/storage/storage_error.hpp"

namespace morvane::storage::detail {

using Status = core::FileStatus;
using Type = core::FileStatus::Type;

std::error_code errno_code();

// `Cancelled` once another thread has set the flag.
std::expected<void, StorageError> check_cancel(const std::atomic<bool>& cancel);

// The path's own status (links not followed); nothing when absent.
std::expected<std::optional<Status>, std::error_code> lstat_path(const std::filesystem::path& path);

// The canonical path, following links.
std::expected<std::filesystem::path, std::error_code> canonical(const std::filesystem::path& path);

// The names in a directory, opened without following a link. Failing to open is `open_step`,
// failing to read an entry `entry_step`.
std::expected<std::vector<std::string>, StorageError> list_directory(const std::filesystem::path& dir,
                                                                     const char* open_step, const char* entry_step);

}  // namespace morvane::storage::detail
