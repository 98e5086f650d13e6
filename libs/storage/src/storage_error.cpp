#include "morvane/storage/storage_error.hpp"

namespace morvane::storage {

std::string truncate_for_display(std::string_view text) {
    if (text.size() <= 256) {
        return std::string(text);
    }
    std::size_t cut = 253;
    // Byte 253 must start a character, or the cut moves back to where that character starts.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "...";
}

StorageError StorageError::not_absolute(std::string label) {
    StorageError e(Kind::NotAbsolute);
    e.text_ = std::move(label);
    return e;
}

StorageError StorageError::dangerous_path(std::string reason) {
    StorageError e(Kind::DangerousPath);
    e.text_ = std::move(reason);
    return e;
}

StorageError StorageError::no_disk_path(CacheId id) {
    StorageError e(Kind::NoDiskPath);
    e.first_ = id;
    return e;
}

StorageError StorageError::duplicate_override(CacheId id) {
    StorageError e(Kind::DuplicateOverride);
    e.first_ = id;
    return e;
}

StorageError StorageError::overlapping_caches(CacheId first, CacheId second) {
    StorageError e(Kind::OverlappingCaches);
    e.first_ = first;
    e.second_id_ = second;
    return e;
}

StorageError StorageError::io(std::string step, std::error_code error) {
    StorageError e(Kind::Io);
    e.text_ = std::move(step);
    e.os_ = error;
    return e;
}

StorageError StorageError::persist_failed(std::string message) {
    StorageError e(Kind::PersistFailed);
    e.text_ = std::move(message);
    return e;
}

StorageError StorageError::persist_and_rollback_failed(std::string message, std::string rollback) {
    StorageError e(Kind::PersistAndRollbackFailed);
    e.text_ = std::move(message);
    e.second_ = std::move(rollback);
    return e;
}

StorageError StorageError::temp_cleanup_failed(std::string message, std::string cleanup) {
    StorageError e(Kind::TempCleanupFailed);
    e.text_ = std::move(message);
    e.second_ = std::move(cleanup);
    return e;
}

StorageError StorageError::old_cache_cleanup_failed(RelocationOutcome outcome, std::string message) {
    StorageError e(Kind::OldCacheCleanupFailed);
    e.outcome_ = outcome;
    e.text_ = std::move(message);
    return e;
}

std::string StorageError::message() const {
    const std::string first(first_.as_str());
    switch (kind_) {
        case Kind::Cancelled: return "storage operation cancelled";
        case Kind::NotAbsolute: return text_ + " must be absolute";
        case Kind::DangerousPath: return "dangerous storage path: " + text_;
        case Kind::UnknownOverride: return "unknown cache override";
        case Kind::NoDiskPath: return "cache " + first + " has no disk path";
        case Kind::DuplicateOverride: return "duplicate override for cache " + first;
        case Kind::OverlappingCaches:
            return "cache paths for " + first + " and " + std::string(second_id_.as_str()) + " must not overlap";
        case Kind::SymlinkRoot: return "operation root must not be a symbolic link";
        case Kind::NotDirectory: return "operation root must be a directory";
        case Kind::SourceMissing: return "relocation source does not exist";
        case Kind::DestinationExists: return "relocation destination already exists";
        case Kind::RelocationOverlap: return "relocation source and destination must not overlap";
        case Kind::UnsupportedFileType: return "copy fallback encountered an unsupported file type";
        case Kind::UsageOverflow: return "storage usage accounting overflowed";
        case Kind::TempDirExhausted: return "could not allocate a temporary relocation directory";
        case Kind::Io: return text_ + " failed: " + truncate_for_display(os_.message());
        case Kind::PersistFailed: return "persisting relocated cache failed: " + text_;
        case Kind::PersistAndRollbackFailed:
            return "persisting relocated cache failed: " + text_ + "; rollback failed: " + second_;
        case Kind::TempCleanupFailed: return text_ + "; temporary relocation cleanup failed: " + second_;
        case Kind::OldCacheCleanupFailed: return "relocation committed, but old cache cleanup failed: " + text_;
    }
    return {};
}

std::string GenerationError::message() const {
    if (kind == Kind::exhausted) {
        return "storage layout generation cannot advance";
    }
    return "stale storage layout generation: expected " + std::to_string(expected) + ", current " +
           std::to_string(current);
}

}  // namespace morvane::storage
