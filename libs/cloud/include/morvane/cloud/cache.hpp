// The one folder of files fetched from the network: keys turned into safe paths inside its root,
// files in use by projects kept, the rest trimmed to a byte quota, emptied or moved to a new root
// only while no download or import is running.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "morvane/cloud/cloud_error.hpp"

namespace morvane::core {
class FileSystem;
}

namespace morvane::cloud {

class DownloadCache;

namespace cache {

// The components of a valid key ("a\\b//./c" gives a, b, c); "invalid download cache key" else.
std::expected<std::vector<std::string>, CloudError> validate_key(std::string_view key);

// The target with ".part" appended to its last component.
std::filesystem::path part_path(const std::filesystem::path& target);

// The SHA-256 digest of a regular file's content as 64 lower-case hex digits.
std::expected<std::string, CloudError> sha256_file_hex(const std::filesystem::path& path);

struct Tree {
    std::vector<std::filesystem::path> files;        // everything but real directories, links included
    std::vector<std::filesystem::path> directories;  // real directories below the root
};
// Every entry below a real, absolute root, never following a link; unreadable parts are skipped.
Tree walk_tree(const std::filesystem::path& root);

}  // namespace cache

// One download or import in progress for a key; the cache's maintenance waits for it to end.
class DownloadOperation {
public:
    DownloadOperation(DownloadOperation&& other) noexcept;
    DownloadOperation& operator=(DownloadOperation&& other) noexcept;
    DownloadOperation(const DownloadOperation&) = delete;
    DownloadOperation& operator=(const DownloadOperation&) = delete;
    ~DownloadOperation();

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    friend class DownloadCache;
    DownloadOperation(DownloadCache& cache, std::filesystem::path path) : cache_(&cache), path_(std::move(path)) {}
    DownloadCache* cache_;
    std::filesystem::path path_;
};

// Maintenance running alone; new operations wait until it is dropped.
class ExclusiveAccess {
public:
    ExclusiveAccess(ExclusiveAccess&& other) noexcept : cache_(std::exchange(other.cache_, nullptr)) {}
    ExclusiveAccess& operator=(ExclusiveAccess&&) = delete;
    ExclusiveAccess(const ExclusiveAccess&) = delete;
    ExclusiveAccess& operator=(const ExclusiveAccess&) = delete;
    ~ExclusiveAccess();

private:
    friend class DownloadCache;
    explicit ExclusiveAccess(DownloadCache& cache) : cache_(&cache) {}
    DownloadCache* cache_;
};

// Counts of a clear; each saturates instead of wrapping.
struct ClearedDownloads {
    std::uint64_t removed_bytes = 0;
    std::uint64_t removed_files = 0;
    std::uint64_t protected_files = 0;
    bool operator==(const ClearedDownloads&) const = default;
};

class DownloadRootError {
public:
    enum class Kind {
        blocked,
        timed_out,
        not_absolute,
        filesystem_root,
        already_active,
        link,
        exists,
        inspection,
        outside_root,
        migration
    };
    DownloadRootError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}
    Kind kind() const noexcept { return kind_; }
    std::string message() const;

private:
    Kind kind_;
    std::string detail_;
};

// Moves the cache folder from the current root to the new one; a message on failure.
using RootMove = std::function<std::expected<void, std::string>(const std::filesystem::path& current,
                                                                const std::filesystem::path& next)>;

class DownloadCache {
public:
    // `maintenance_limit` bounds every wait of eviction, clear and root switch for operations to
    // end. No file-system access.
    DownloadCache(std::filesystem::path root, std::uint64_t quota_bytes,
                  std::chrono::steady_clock::duration maintenance_limit = std::chrono::seconds(30),
                  core::FileSystem* fs = nullptr);
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    std::filesystem::path root() const;
    // An absolute path with no parent: "/".
    static bool is_valid_root(const std::filesystem::path& path);

    void set_quota_bytes(std::uint64_t bytes) noexcept { quota_bytes_.store(bytes); }
    void block_eviction() noexcept { eviction_blocked_.store(true); }
    void unblock_eviction() noexcept { eviction_blocked_.store(false); }
    bool eviction_blocked() const noexcept { return eviction_blocked_.load(); }

    // Waits without limit while maintenance runs; creates the root and the key's folders.
    std::expected<DownloadOperation, CloudError> begin_operation(std::string_view key);
    std::expected<ExclusiveAccess, CloudError> begin_exclusive(std::chrono::steady_clock::duration limit);

    // Keeps a file inside the root (present or not yet) from eviction and clearing for good.
    std::expected<void, CloudError> protect(const std::filesystem::path& path);
    // The regular file at the key, made the most recently used; nothing creates folders.
    std::optional<std::filesystem::path> lookup(std::string_view key);
    // Deletes the least recently used unprotected files until the rest fit the quota; failures
    // are only logged.
    void evict_to_quota();
    std::expected<ClearedDownloads, CloudError> clear();
    // Points the cache at `next`, running `move` while nothing else touches the cache; root and
    // protected set change together, only after `move` succeeded.
    std::expected<void, DownloadRootError> switch_root(const std::filesystem::path& next, const RootMove& move);

private:
    friend class DownloadOperation;
    friend class ExclusiveAccess;
    void end_operation() noexcept;
    void end_exclusive() noexcept;
    std::expected<std::filesystem::path, CloudError> resolve_key(std::string_view key);

    mutable std::shared_mutex protected_mutex_;
    std::unordered_set<std::string> protected_;
    mutable std::shared_mutex root_mutex_;
    std::filesystem::path root_;
    std::atomic<std::uint64_t> quota_bytes_;
    std::mutex operations_mutex_;
    std::uint64_t active_ = 0;
    bool exclusive_ = false;
    std::condition_variable operations_changed_;
    std::atomic<bool> eviction_blocked_{false};
    std::chrono::steady_clock::duration maintenance_limit_;
    core::FileSystem* fs_;
};

}  // namespace morvane::cloud
