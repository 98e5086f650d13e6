#include "morvane/storage/layout.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "fs_probe.hpp"
#include "morvane/core/known_folders.hpp"
#include "morvane/settings/folders.hpp"

namespace morvane::storage {
namespace fs = std::filesystem;

std::expected<fs::path, StorageError> validate_path(const fs::path& path, const std::string& label, bool allow_root) {
    if (path.empty()) {
        return std::unexpected(StorageError::dangerous_path("path is empty"));
    }
    if (!path.is_absolute()) {
        return std::unexpected(StorageError::not_absolute(label));
    }
    std::vector<fs::path> kept;
    for (const fs::path& part : path.relative_path()) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!kept.empty()) {
                kept.pop_back();
            }
            continue;
        }
        kept.push_back(part);
    }
    if (kept.empty() && !allow_root) {
        return std::unexpected(StorageError::dangerous_path("filesystem root is not allowed"));
    }
    fs::path result = path.root_path();
    for (const fs::path& part : kept) {
        result /= part;
    }
    return result;
}

bool paths_overlap(const fs::path& a, const fs::path& b) {
    auto ia = a.begin(), ib = b.begin();
    for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
        if (*ia != *ib) {
            return false;
        }
    }
    return true;
}

std::expected<void, StorageError> check_cache_folder_safe(const fs::path& folder) {
    struct Protected {
        std::optional<fs::path> path;
        const char* reason;
    };
    const Protected folders[] = {
        {core::home_dir(), "a cache folder must not be or contain the home folder"},
        {settings::config_path().parent_path(), "a cache folder must not be or contain the settings folder"},
        {core::app_data_dir() / "projects", "a cache folder must not be or contain the drafts folder"},
    };
    auto contains = [](const fs::path& outer, const fs::path& inner) {
        return std::distance(outer.begin(), outer.end()) <= std::distance(inner.begin(), inner.end()) &&
               paths_overlap(outer, inner);
    };
    for (const Protected& p : folders) {
        if (!p.path) {
            continue;
        }
        std::vector<fs::path> forms;
        if (auto lexical = validate_path(*p.path, "protected folder", true)) {
            forms.push_back(*lexical);
        }
        if (auto real = detail::canonical(*p.path)) {
            forms.push_back(*real);
        }
        for (const fs::path& form : forms) {
            if (contains(folder, form)) {
                return std::unexpected(StorageError::dangerous_path(p.reason));
            }
        }
    }
    return {};
}

std::expected<fs::path, StorageError> resolve_physical_dir(const fs::path& path) {
    auto current = validate_path(path, "resolved cache root", false);
    if (!current) {
        return current;
    }
    std::vector<fs::path> tail;
    fs::path at = *current;
    for (;;) {
        auto status = detail::lstat_path(at);
        if (!status) {
            if (status.error() == std::errc::not_a_directory) {
                return std::unexpected(StorageError(StorageError::Kind::NotDirectory));
            }
            return std::unexpected(StorageError::io("inspect cache layout path", status.error()));
        }
        if (!*status) {
            if (!at.has_filename() || at == at.root_path()) {
                return std::unexpected(StorageError::dangerous_path("cache root has no existing ancestor"));
            }
            tail.push_back(at.filename());
            at = at.parent_path();
            continue;
        }
        const auto type = (*status)->type;
        if (tail.empty()) {
            if (type == detail::Type::symlink) {
                return std::unexpected(StorageError(StorageError::Kind::SymlinkRoot));
            }
            if (type != detail::Type::directory) {
                return std::unexpected(StorageError(StorageError::Kind::NotDirectory));
            }
        } else if (type != detail::Type::directory && type != detail::Type::symlink) {
            return std::unexpected(StorageError(StorageError::Kind::NotDirectory));
        }
        break;
    }
    auto real = detail::canonical(at);
    if (!real) {
        return std::unexpected(StorageError::io("canonicalize cache layout ancestor", real.error()));
    }
    std::error_code ec;
    auto real_status = fs::status(*real, ec);
    if (ec) {
        return std::unexpected(StorageError::io("inspect canonical cache ancestor", ec));
    }
    if (!fs::is_directory(real_status)) {
        return std::unexpected(StorageError(StorageError::Kind::NotDirectory));
    }
    fs::path result = *real;
    for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
        result /= *it;
    }
    return validate_path(result, "physical cache root", false);
}

std::optional<fs::path> StorageLayout::cache_dir_for(CacheId id) const {
    const CacheSpec& spec = cache_spec(id);
    if (spec.kind != CacheKind::disk) {
        return std::nullopt;
    }
    if (auto it = overrides.find(id); it != overrides.end()) {
        return it->second;
    }
    return root / spec.folder;
}

std::expected<void, StorageError> StorageLayout::find_overlap(CacheId id, const fs::path& candidate) const {
    for (const CacheSpec& spec : cache_table()) {
        if (spec.id == id || spec.kind != CacheKind::disk) {
            continue;
        }
        if (paths_overlap(candidate, root / spec.folder)) {
            return std::unexpected(StorageError::overlapping_caches(id, spec.id));
        }
        if (auto it = overrides.find(spec.id); it != overrides.end() && paths_overlap(candidate, it->second)) {
            return std::unexpected(StorageError::overlapping_caches(id, spec.id));
        }
    }
    return {};
}

std::expected<std::optional<fs::path>, StorageError> StorageLayout::set_override(CacheId id, const fs::path& dir) {
    if (cache_spec(id).kind != CacheKind::disk) {
        return std::unexpected(StorageError::no_disk_path(id));
    }
    auto normal = validate_path(dir, "cache override", false);
    if (!normal) {
        return std::unexpected(normal.error());
    }
    if (auto safe = check_cache_folder_safe(*normal); !safe) {
        return std::unexpected(safe.error());
    }
    if (auto overlap = find_overlap(id, *normal); !overlap) {
        return std::unexpected(overlap.error());
    }
    std::optional<fs::path> previous;
    if (auto it = overrides.find(id); it != overrides.end()) {
        previous = std::move(it->second);
    }
    overrides[id] = std::move(*normal);
    return previous;
}

std::expected<StorageLayout, StorageError> StorageLayout::from_settings(const settings::StorageSettings& settings) {
    auto root = validate_path(settings.root.value_or(core::app_data_dir()), "storage root", false);
    if (!root) {
        return std::unexpected(root.error());
    }
    StorageLayout layout{.root = std::move(*root)};
    for (std::size_t i = 0; i < settings::kCachePathKeys.size(); ++i) {
        const auto& folder = settings.paths.*(settings::kCachePathKeys[i].second);
        if (!folder) {
            continue;
        }
        const CacheId id = *CacheId::parse(settings::kCachePathKeys[i].first);
        auto normal = validate_path(*folder, "cache override", false);
        if (!normal) {
            return std::unexpected(normal.error());
        }
        if (auto overlap = layout.find_overlap(id, *normal); !overlap) {
            return std::unexpected(overlap.error());
        }
        layout.overrides[id] = std::move(*normal);
    }
    for (const CacheSpec& spec : cache_table()) {
        if (auto dir = layout.cache_dir_for(spec.id)) {
            if (auto safe = check_cache_folder_safe(*dir); !safe) {
                return std::unexpected(safe.error());
            }
        }
    }
    return layout;
}

std::expected<void, StorageError> StorageLayout::validate() const {
    std::vector<std::pair<CacheId, fs::path>> resolved;
    for (const CacheSpec& spec : cache_table()) {
        if (spec.kind != CacheKind::disk) {
            continue;
        }
        auto dir = cache_dir_for(spec.id);
        if (!dir) {
            return std::unexpected(StorageError::dangerous_path("disk cache has no path"));
        }
        auto physical = resolve_physical_dir(*dir);
        if (!physical) {
            return std::unexpected(physical.error());
        }
        if (auto safe = check_cache_folder_safe(*physical); !safe) {
            return std::unexpected(safe.error());
        }
        resolved.emplace_back(spec.id, std::move(*physical));
    }
    for (std::size_t i = 0; i < resolved.size(); ++i) {
        for (std::size_t j = i + 1; j < resolved.size(); ++j) {
            if (paths_overlap(resolved[i].second, resolved[j].second)) {
                return std::unexpected(StorageError::overlapping_caches(resolved[i].first, resolved[j].first));
            }
        }
    }
    return {};
}

SharedStorageLayout::SharedStorageLayout(StorageLayout layout) : state_(std::make_shared<State>()) {
    state_->layout = std::move(layout);
}

SharedStorageLayout::ReadGuard SharedStorageLayout::read() const { return ReadGuard(state_->mutex, state_->layout); }

SharedStorageLayout::WriteGuard SharedStorageLayout::write() const { return WriteGuard(state_->mutex, state_->layout); }

std::optional<fs::path> SharedStorageLayout::cache_dir(CacheId id) const { return read()->cache_dir_for(id); }

StorageLayout SharedStorageLayout::snapshot() const { return *read(); }

std::expected<void, CommitError> SharedStorageLayout::commit(
    std::uint64_t planned_from, StorageLayout planned,
    const std::function<std::expected<void, StorageError>()>& move) const {
    WriteGuard guard = write();
    if (guard->generation != planned_from) {
        return std::unexpected(GenerationError{GenerationError::Kind::stale, planned_from, guard->generation});
    }
    if (guard->generation == std::numeric_limits<std::uint64_t>::max()) {
        return std::unexpected(GenerationError{GenerationError::Kind::exhausted, planned_from, guard->generation});
    }
    if (auto valid = planned.validate(); !valid) {
        return std::unexpected(valid.error());
    }
    if (auto moved = move(); !moved) {
        return std::unexpected(moved.error());
    }
    planned.generation = planned_from + 1;
    *guard = std::move(planned);
    return {};
}

}  // namespace morvane::storage
