// Where each disk cache lives: one movable cache root plus per-cache folder overrides, checked so
// that no two caches overlap and no cache folder holds the user's own files, and the one shared
// copy of that layout through which every thread looks cache folders up.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <variant>

#include "morvane/settings/settings.hpp"
#include "morvane/storage/cache_id.hpp"
#include "morvane/storage/storage_error.hpp"

namespace morvane::storage {

// The lexically normalised absolute path ("." dropped, ".." applied, never above the root).
// Fails with "path is empty", `NotAbsolute` with `label`, or, unless `allow_root`, "filesystem
// root is not allowed". Touches nothing on disk.
std::expected<std::filesystem::path, StorageError> validate_path(const std::filesystem::path& path,
                                                                 const std::string& label, bool allow_root);

// Equal, or one lies below the other, compared component by component.
bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b);

// Refuses a cache folder that is, or contains, the home folder, the settings folder or the
// drafts folder: clearing a cache deletes everything in it.
std::expected<void, StorageError> check_cache_folder_safe(const std::filesystem::path& folder);

// Where a cache folder really lies, through linked ancestors, even before it exists. The folder
// itself must not be a link.
std::expected<std::filesystem::path, StorageError> resolve_physical_dir(const std::filesystem::path& path);

struct StorageLayout {
    std::filesystem::path root;
    std::map<CacheId, std::filesystem::path> overrides;  // disk caches only
    std::uint64_t generation = 0;

    // From the settings' storage table; the application-data folder when no root is set.
    static std::expected<StorageLayout, StorageError> from_settings(const settings::StorageSettings& settings);

    // None for a memory cache; the override, else the root joined with the default folder.
    std::optional<std::filesystem::path> cache_dir_for(CacheId id) const;
    std::optional<std::filesystem::path> cache_dir(CacheId id) const { return cache_dir_for(id); }

    // Compares `candidate` with every other disk cache's default folder and override as written.
    std::expected<void, StorageError> find_overlap(CacheId id, const std::filesystem::path& candidate) const;

    // Sets an override and returns the one it replaces; the layout changes only on success.
    std::expected<std::optional<std::filesystem::path>, StorageError> set_override(CacheId id,
                                                                                   const std::filesystem::path& dir);

    // Resolves every disk cache's folder on disk and refuses overlaps that show only through links.
    std::expected<void, StorageError> validate() const;

    bool operator==(const StorageLayout&) const = default;
};

using CommitError = std::variant<GenerationError, StorageError>;

// The process's one layout behind a reader-writer lock. Readers hold the lock only for a lookup
// or a copy; only a relocation's commit takes the write lock, for the whole move.
// Any thread.
class SharedStorageLayout {
public:
    explicit SharedStorageLayout(StorageLayout layout);

    class ReadGuard {
    public:
        const StorageLayout& operator*() const { return *layout_; }
        const StorageLayout* operator->() const { return layout_; }

    private:
        friend class SharedStorageLayout;
        ReadGuard(std::shared_mutex& m, const StorageLayout& l) : lock_(m), layout_(&l) {}
        std::shared_lock<std::shared_mutex> lock_;
        const StorageLayout* layout_;
    };

    class WriteGuard {
    public:
        StorageLayout& operator*() const { return *layout_; }
        StorageLayout* operator->() const { return layout_; }

    private:
        friend class SharedStorageLayout;
        WriteGuard(std::shared_mutex& m, StorageLayout& l) : lock_(m), layout_(&l) {}
        std::unique_lock<std::shared_mutex> lock_;
        StorageLayout* layout_;
    };

    ReadGuard read() const;
    WriteGuard write() const;
    std::optional<std::filesystem::path> cache_dir(CacheId id) const;
    StorageLayout snapshot() const;

    // Under the write lock: refuses a plan made from another generation, validates it, runs
    // `move` and stores the plan with the next generation. Any failure leaves the layout as it was.
    std::expected<void, CommitError> commit(std::uint64_t planned_from, StorageLayout planned,
                                            const std::function<std::expected<void, StorageError>()>& move) const;

private:
    struct State {
        mutable std::shared_mutex mutex;
        StorageLayout layout;
    };
    std::shared_ptr<State> state_;
};

}  // namespace morvane::storage
