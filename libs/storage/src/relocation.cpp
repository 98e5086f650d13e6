#include "morvane/storage/relocation.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "fs_probe.hpp"
#include "morvane/storage/layout.hpp"

namespace morvane::storage {
namespace fs = std::filesystem;
using detail::check_cancel;
using detail::Type;

namespace {

std::unexpected<StorageError> fail(StorageError::Kind kind) { return std::unexpected(StorageError(kind)); }

// A folder that is moved must be there as a real directory, not a link to one.
std::expected<void, StorageError> require_real_directory(const fs::path& path, const char* step) {
    auto status = inspect_path(path, step);
    if (!status) {
        return std::unexpected(status.error());
    }
    if (!*status) {
        return fail(StorageError::Kind::SourceMissing);
    }
    if ((*status)->type == Type::symlink) {
        return fail(StorageError::Kind::SymlinkRoot);
    }
    if ((*status)->type != Type::directory) {
        return fail(StorageError::Kind::NotDirectory);
    }
    return {};
}

// Source and destination must not overlap, compared through their canonical forms.
std::expected<void, StorageError> check_canonical_overlap(const fs::path& source_real, const fs::path& destination) {
    auto dest_real = canonical_destination(destination);
    if (!dest_real) {
        return std::unexpected(dest_real.error());
    }
    if (paths_overlap(source_real, *dest_real)) {
        return fail(StorageError::Kind::RelocationOverlap);
    }
    return {};
}

}  // namespace

bool is_cross_device(const std::error_code& error) { return error == std::errc::cross_device_link; }

std::expected<void, StorageError> ensure_destination_absent(const fs::path& path) {
    auto status = inspect_path(path, "inspect relocation destination");
    if (!status) {
        return std::unexpected(status.error());
    }
    if (!*status) {
        return {};
    }
    return fail((*status)->type == Type::symlink ? StorageError::Kind::SymlinkRoot
                                                 : StorageError::Kind::DestinationExists);
}

std::expected<fs::path, StorageError> canonical_destination(const fs::path& path) {
    std::vector<fs::path> names;
    fs::path current = path;
    for (;;) {
        auto real = detail::canonical(current);
        if (real) {
            fs::path result = *real;
            for (auto it = names.rbegin(); it != names.rend(); ++it) {
                result /= *it;
            }
            return validate_path(result, "canonical path", true);
        }
        if (real.error() != std::errc::no_such_file_or_directory) {
            return std::unexpected(StorageError::io("canonicalize relocation destination", real.error()));
        }
        if (!current.has_filename() || !current.has_parent_path() || current == current.root_path()) {
            return std::unexpected(StorageError::dangerous_path("path has no existing ancestor"));
        }
        names.push_back(current.filename());
        current = current.parent_path();
    }
}

std::expected<RelocationPlan, StorageError> plan_relocation(const fs::path& source, const fs::path& destination) {
    auto src = validate_path(source, "relocation source", false);
    if (!src) {
        return std::unexpected(src.error());
    }
    auto dst = validate_path(destination, "relocation destination", false);
    if (!dst) {
        return std::unexpected(dst.error());
    }
    if (paths_overlap(*src, *dst)) {
        return fail(StorageError::Kind::RelocationOverlap);
    }
    if (auto folder = require_real_directory(*src, "inspect relocation source"); !folder) {
        return std::unexpected(folder.error());
    }
    if (auto absent = ensure_destination_absent(*dst); !absent) {
        return std::unexpected(absent.error());
    }
    auto src_real = detail::canonical(*src);
    if (!src_real) {
        return std::unexpected(StorageError::io("canonicalize relocation source", src_real.error()));
    }
    // Moving a folder that holds the user's own files would carry them away with the cache.
    if (auto safe = check_cache_folder_safe(*src_real); !safe) {
        return std::unexpected(safe.error());
    }
    if (auto overlap = check_canonical_overlap(*src_real, *dst); !overlap) {
        return std::unexpected(overlap.error());
    }
    if (!dst->has_parent_path() || dst->parent_path() == *dst) {
        return std::unexpected(StorageError::dangerous_path("destination has no parent"));
    }
    const fs::path parent = dst->parent_path();
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
        return std::unexpected(StorageError::io("create relocation parent directory", ec));
    }
    auto parent_status = inspect_path(parent, "inspect relocation parent directory");
    if (!parent_status) {
        return std::unexpected(parent_status.error());
    }
    if (!*parent_status || (*parent_status)->type != Type::directory) {
        return fail(StorageError::Kind::NotDirectory);
    }
    if (auto overlap = check_canonical_overlap(*src_real, *dst); !overlap) {
        return std::unexpected(overlap.error());
    }
    if (auto absent = ensure_destination_absent(*dst); !absent) {
        return std::unexpected(absent.error());
    }
    return RelocationPlan{std::move(*src), std::move(*dst)};
}

std::expected<fs::path, StorageError> create_relocation_temp_dir(const fs::path& parent, core::FileSystem& files) {
    for (int attempt = 0; attempt < 128; ++attempt) {
        const std::uint64_t n = core::shared_sibling_counter().fetch_add(1, std::memory_order_relaxed);
        fs::path candidate =
            parent / (".morvane-storage-relocation-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
        std::error_code made = files.make_directory(candidate, 0700);
        if (!made) {
            return candidate;
        }
        if (made != std::errc::file_exists) {
            return std::unexpected(StorageError::io("create temporary relocation directory", made));
        }
    }
    return fail(StorageError::Kind::TempDirExhausted);
}

std::expected<void, StorageError> copy_symlink(const fs::path& link, const fs::path& new_path, bool is_directory_link) {
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n < 0) {
        return std::unexpected(StorageError::io("read cache symbolic link", detail::errno_code()));
    }
    target.resize(static_cast<std::size_t>(n));
    if (::symlink(target.c_str(), new_path.c_str()) != 0) {
        return std::unexpected(
            StorageError::io(is_directory_link ? "copy cache directory symbolic link" : "copy cache file symbolic link",
                             detail::errno_code()));
    }
    return {};
}

namespace {

std::expected<void, StorageError> copy_tree(const fs::path& source, const fs::path& temp, const CancelFlag& cancel,
                                            core::FileSystem& files) {
    std::vector<std::pair<fs::path, fs::path>> stack{{source, temp}};
    while (!stack.empty()) {
        auto [from, to] = std::move(stack.back());
        stack.pop_back();
        if (auto c = check_cancel(cancel); !c) {
            return c;
        }
        auto status = inspect_path(from, "inspect copy source directory");
        if (!status) {
            return std::unexpected(status.error());
        }
        if (!*status || (*status)->type != Type::directory) {
            return fail(StorageError::Kind::NotDirectory);
        }
        auto names = detail::list_directory(from, "read copy source", "read copy entry");
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::string& name : *names) {
            if (auto c = check_cancel(cancel); !c) {
                return c;
            }
            const fs::path entry = from / name;
            const fs::path target = to / name;
            auto entry_status = inspect_path(entry, "inspect copy entry");
            if (!entry_status) {
                return std::unexpected(entry_status.error());
            }
            if (!*entry_status) {
                continue;
            }
            switch ((*entry_status)->type) {
                case Type::symlink: {
                    std::error_code ec;
                    const bool dir_link = fs::is_directory(entry, ec);
                    if (auto copied = copy_symlink(entry, target, dir_link); !copied) {
                        return copied;
                    }
                    break;
                }
                case Type::directory:
                    if (auto e = files.make_directory(target, (*entry_status)->permissions)) {
                        return std::unexpected(StorageError::io("create copied directory", e));
                    }
                    stack.emplace_back(entry, target);
                    break;
                case Type::regular:
                    if (auto e = files.copy_file(entry, target)) {
                        return std::unexpected(StorageError::io("copy cache file", e));
                    }
                    break;
                case Type::other: return fail(StorageError::Kind::UnsupportedFileType);
            }
        }
    }
    return {};
}

}  // namespace

std::expected<void, StorageError> copy_cache_dir(const fs::path& source, const fs::path& destination,
                                                 const CancelFlag& cancel, core::FileSystem& files) {
    if (auto c = check_cancel(cancel); !c) {
        return c;
    }
    if (auto absent = ensure_destination_absent(destination); !absent) {
        return absent;
    }
    if (!destination.has_parent_path() || destination.parent_path() == destination) {
        return std::unexpected(StorageError::dangerous_path("destination has no parent"));
    }
    auto temp = create_relocation_temp_dir(destination.parent_path(), files);
    if (!temp) {
        return std::unexpected(temp.error());
    }
    auto result = copy_tree(source, *temp, cancel, files);
    if (result) {
        result = check_cancel(cancel);
    }
    if (result) {
        result = ensure_destination_absent(destination);
    }
    if (result) {
        if (auto e = files.rename(*temp, destination)) {
            result = std::unexpected(StorageError::io("install copied cache directory", e));
        }
    }
    if (result) {
        return {};
    }
    if (auto cleaned = remove_cache_tree(*temp); !cleaned) {
        return std::unexpected(StorageError::temp_cleanup_failed(truncate_for_display(result.error().message()),
                                                                 truncate_for_display(cleaned.error().message())));
    }
    return result;
}

std::expected<void, StorageError> rollback_rename(const fs::path& moved, const fs::path& old, core::FileSystem& files) {
    auto old_status = inspect_path(old, "inspect rollback source");
    if (!old_status) {
        return std::unexpected(old_status.error());
    }
    if (*old_status) {
        return fail(StorageError::Kind::DestinationExists);
    }
    if (auto folder = require_real_directory(moved, "inspect rollback destination"); !folder) {
        return folder;
    }
    if (auto e = files.rename(moved, old)) {
        return std::unexpected(StorageError::io("roll back cache rename", e));
    }
    return {};
}

std::expected<RelocationOutcome, StorageError> relocate_cache_dir(const fs::path& source, const fs::path& destination,
                                                                  const CancelFlag& cancel, const PersistStep& persist,
                                                                  core::FileSystem& files) {
    if (auto c = check_cancel(cancel); !c) {
        return std::unexpected(c.error());
    }
    auto plan = plan_relocation(source, destination);
    if (!plan) {
        return std::unexpected(plan.error());
    }
    if (auto c = check_cancel(cancel); !c) {
        return std::unexpected(c.error());
    }
    RelocationOutcome outcome;
    if (auto usage = measure_cache_dir(plan->source, cancel)) {
        outcome.usage = *usage;
    } else {
        return std::unexpected(usage.error());
    }
    if (auto c = check_cancel(cancel); !c) {
        return std::unexpected(c.error());
    }
    if (auto absent = ensure_destination_absent(plan->destination); !absent) {
        return std::unexpected(absent.error());
    }
    if (auto e = files.rename(plan->source, plan->destination)) {
        if (!is_cross_device(e)) {
            return std::unexpected(StorageError::io("rename cache directory", e));
        }
        if (auto copied = copy_cache_dir(plan->source, plan->destination, cancel, files); !copied) {
            return std::unexpected(copied.error());
        }
        outcome.used_copy_fallback = true;
    }

    std::expected<void, std::string> persisted;
    try {
        persisted = persist();
    } catch (...) {
        persisted = std::unexpected(std::string("persistence callback panicked"));
    }
    if (!persisted) {
        const std::string message = truncate_for_display(persisted.error());
        auto undone = outcome.used_copy_fallback ? remove_cache_tree(plan->destination)
                                                 : rollback_rename(plan->destination, plan->source, files);
        if (!undone) {
            return std::unexpected(
                StorageError::persist_and_rollback_failed(message, truncate_for_display(undone.error().message())));
        }
        return std::unexpected(StorageError::persist_failed(message));
    }
    if (outcome.used_copy_fallback) {
        if (auto removed = remove_cache_tree(plan->source); !removed) {
            return std::unexpected(
                StorageError::old_cache_cleanup_failed(outcome, truncate_for_display(removed.error().message())));
        }
    }
    return outcome;
}

}  // namespace morvane::storage
