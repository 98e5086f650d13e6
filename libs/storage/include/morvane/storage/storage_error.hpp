// The error of every storage check, cache move, measurement and removal, the usage tally they
// report, and the error of committing a changed shared layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "morvane/storage/cache_id.hpp"

namespace morvane::storage {

// Non-directory entries of a tree (files and links alike) and their sizes as inspected.
struct StorageUsage {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    bool operator==(const StorageUsage&) const = default;
};

struct RelocationOutcome {
    StorageUsage usage;               // the source, measured before the move
    bool used_copy_fallback = false;  // copied across volumes rather than renamed
    bool operator==(const RelocationOutcome&) const = default;
};

// A text of at most 256 bytes stays; a longer one keeps its first 253 bytes (fewer when that
// would split a character) followed by "...".
std::string truncate_for_display(std::string_view text);

class StorageError {
public:
    enum class Kind {
        Cancelled,
        NotAbsolute,
        DangerousPath,
        UnknownOverride,
        NoDiskPath,
        DuplicateOverride,
        OverlappingCaches,
        SymlinkRoot,
        NotDirectory,
        SourceMissing,
        DestinationExists,
        RelocationOverlap,
        UnsupportedFileType,
        UsageOverflow,
        TempDirExhausted,
        Io,
        PersistFailed,
        PersistAndRollbackFailed,
        TempCleanupFailed,
        OldCacheCleanupFailed,
    };

    // Variants without a payload.
    explicit StorageError(Kind kind) : kind_(kind) {}

    static StorageError not_absolute(std::string label);
    static StorageError dangerous_path(std::string reason);
    static StorageError no_disk_path(CacheId id);
    static StorageError duplicate_override(CacheId id);
    static StorageError overlapping_caches(CacheId first, CacheId second);
    static StorageError io(std::string step, std::error_code error);
    static StorageError persist_failed(std::string message);
    static StorageError persist_and_rollback_failed(std::string message, std::string rollback);
    static StorageError temp_cleanup_failed(std::string message, std::string cleanup);
    static StorageError old_cache_cleanup_failed(RelocationOutcome outcome, std::string message);

    Kind kind() const { return kind_; }
    // Label, reason, step name or first message, by variant.
    const std::string& text() const { return text_; }
    const std::string& second_text() const { return second_; }
    CacheId first_cache() const { return first_; }
    CacheId second_cache() const { return second_id_; }
    const std::error_code& os_error() const { return os_; }
    const RelocationOutcome& outcome() const { return outcome_; }

    std::string message() const;

private:
    Kind kind_;
    std::string text_;
    std::string second_;
    CacheId first_ = CacheId::preview_frames;
    CacheId second_id_ = CacheId::preview_frames;
    std::error_code os_;
    RelocationOutcome outcome_;
};

// The error of committing a relocated layout.
struct GenerationError {
    enum class Kind { stale, exhausted };
    Kind kind = Kind::stale;
    std::uint64_t expected = 0;
    std::uint64_t current = 0;
    std::string message() const;
};

}  // namespace morvane::storage
