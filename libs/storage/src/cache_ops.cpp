#include "morvane/storage/cache_ops.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <vector>

#include "fs_probe.hpp"
#include "morvane/storage/layout.hpp"

namespace morvane::storage {
namespace fs = std::filesystem;
using detail::check_cancel;
using detail::Status;
using detail::Type;

namespace {

// A cache operation's root: absent, or a real directory.
std::expected<bool, StorageError> inspect_root(const fs::path& root, const char* step) {
    auto status = inspect_path(root, step);
    if (!status) {
        return std::unexpected(status.error());
    }
    if (!*status) {
        return false;
    }
    if ((*status)->type == Type::symlink) {
        return std::unexpected(StorageError(StorageError::Kind::SymlinkRoot));
    }
    if ((*status)->type != Type::directory) {
        return std::unexpected(StorageError(StorageError::Kind::NotDirectory));
    }
    return true;
}

std::expected<void, StorageError> create_root(const fs::path& root, const char* create_step, const char* inspect_step) {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
        return std::unexpected(StorageError::io(create_step, ec));
    }
    auto exists = inspect_root(root, inspect_step);
    if (!exists) {
        return std::unexpected(exists.error());
    }
    if (!*exists) {
        return std::unexpected(StorageError(StorageError::Kind::NotDirectory));
    }
    return {};
}

// Only regular files, directories and links belong in a cache.
bool is_supported(Type type) { return type != Type::other; }

// The removal walk of a tree's contents. With a usage and a cancel flag (a clear) it counts
// what it removes, checks for cancellation and keeps the root. Removing an entry never opens it,
// so a FIFO, socket or device goes like any file: refusing one would leave a cache that no clear
// could ever empty.
struct RemovalWalk {
    StorageUsage* usage = nullptr;
    const CancelFlag* cancel = nullptr;
    bool keep_root = false;

    std::expected<void, StorageError> remove_entry(const fs::path& path, const Status& status, const char* step) const {
        if (usage != nullptr) {
            if (auto added = add_file(*usage, status); !added) {
                return added;
            }
        }
        if (auto e = remove_link_entry(path, status.type)) {
            return std::unexpected(StorageError::io(step, e));
        }
        return {};
    }

    std::expected<void, StorageError> run(const fs::path& root) const {
        struct Item {
            fs::path path;
            bool remove;
        };
        std::vector<Item> stack{{root, false}};
        while (!stack.empty()) {
            if (cancel != nullptr) {
                if (auto c = check_cancel(*cancel); !c) {
                    return c;
                }
            }
            Item item = std::move(stack.back());
            stack.pop_back();
            if (item.remove) {
                auto status = inspect_path(item.path, "inspect removal directory");
                if (!status) {
                    return std::unexpected(status.error());
                }
                if (!*status) {
                    continue;
                }
                if ((*status)->type == Type::directory) {
                    if (keep_root && item.path == root) {
                        continue;
                    }
                    if (::rmdir(item.path.c_str()) != 0) {
                        return std::unexpected(StorageError::io("remove cache directory", detail::errno_code()));
                    }
                } else if (auto removed = remove_entry(item.path, **status, "remove replaced cache entry"); !removed) {
                    return removed;
                }
                continue;
            }
            auto status = inspect_path(item.path, "inspect removal entry");
            if (!status) {
                return std::unexpected(status.error());
            }
            if (!*status) {
                continue;
            }
            if ((*status)->type != Type::directory) {
                if (auto removed = remove_entry(item.path, **status, "remove cache entry"); !removed) {
                    return removed;
                }
                continue;
            }
            stack.push_back({item.path, true});
            auto names = detail::list_directory(item.path, "read removal directory", "read removal entry");
            if (!names) {
                return std::unexpected(names.error());
            }
            for (const std::string& name : *names) {
                if (cancel != nullptr) {
                    if (auto c = check_cancel(*cancel); !c) {
                        return c;
                    }
                }
                stack.push_back({item.path / name, false});
            }
        }
        return {};
    }
};

}  // namespace

std::expected<void, StorageError> add_file(StorageUsage& usage, const core::FileStatus& entry) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    if (usage.bytes > kMax - entry.size || usage.files == kMax) {
        return std::unexpected(StorageError(StorageError::Kind::UsageOverflow));
    }
    usage.bytes += entry.size;
    usage.files += 1;
    return {};
}

std::expected<std::optional<core::FileStatus>, StorageError> inspect_path(const fs::path& path, const char* step) {
    auto status = detail::lstat_path(path);
    if (!status) {
        return std::unexpected(StorageError::io(step, status.error()));
    }
    return *status;
}

std::error_code remove_link_entry(const fs::path& path, core::FileStatus::Type) {
    // Here a link of either kind is one directory entry: unlink removes it and never its target.
    if (::unlink(path.c_str()) != 0) {
        return detail::errno_code();
    }
    return {};
}

std::expected<StorageUsage, StorageError> measure_cache_dir(const fs::path& root, const CancelFlag& cancel) {
    auto normal = validate_path(root, "measurement root", false);
    if (!normal) {
        return std::unexpected(normal.error());
    }
    if (auto c = check_cancel(cancel); !c) {
        return std::unexpected(c.error());
    }
    auto exists = inspect_root(*normal, "inspect measurement root");
    if (!exists) {
        return std::unexpected(exists.error());
    }
    StorageUsage usage;
    if (!*exists) {
        return usage;
    }
    std::vector<fs::path> stack{*normal};
    while (!stack.empty()) {
        if (auto c = check_cancel(cancel); !c) {
            return std::unexpected(c.error());
        }
        fs::path dir = std::move(stack.back());
        stack.pop_back();
        auto names = detail::list_directory(dir, "read cache directory", "read cache entry");
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::string& name : *names) {
            if (auto c = check_cancel(cancel); !c) {
                return std::unexpected(c.error());
            }
            auto status = inspect_path(dir / name, "inspect cache entry");
            if (!status) {
                return std::unexpected(status.error());
            }
            if (!*status) {
                continue;  // removed meanwhile
            }
            if ((*status)->type == Type::directory) {
                stack.push_back(dir / name);
            } else if (!is_supported((*status)->type)) {
                return std::unexpected(StorageError(StorageError::Kind::UnsupportedFileType));
            } else if (auto added = add_file(usage, **status); !added) {
                return std::unexpected(added.error());
            }
        }
    }
    return usage;
}

std::expected<void, StorageError> remove_cache_tree(const fs::path& path) {
    auto status = inspect_path(path, "inspect cleanup root");
    if (!status) {
        return std::unexpected(status.error());
    }
    if (!*status) {
        return {};
    }
    if ((*status)->type != Type::directory) {
        if (auto e = remove_link_entry(path, (*status)->type)) {
            return std::unexpected(StorageError::io("remove cleanup entry", e));
        }
        return {};
    }
    return RemovalWalk{}.run(path);
}

std::expected<StorageUsage, StorageError> clear_cache_dir(const fs::path& root, const CancelFlag& cancel) {
    auto normal = validate_path(root, "clear root", false);
    if (!normal) {
        return std::unexpected(normal.error());
    }
    if (auto safe = check_cache_folder_safe(*normal); !safe) {
        return std::unexpected(safe.error());
    }
    if (auto c = check_cancel(cancel); !c) {
        return std::unexpected(c.error());
    }
    auto exists = inspect_root(*normal, "inspect clear root");
    if (!exists) {
        return std::unexpected(exists.error());
    }
    if (!*exists) {
        if (auto created = create_root(*normal, "create cache root", "inspect created cache root"); !created) {
            return std::unexpected(created.error());
        }
        return StorageUsage{};
    }
    // A link above the root could lead into a protected folder.
    if (auto real = detail::canonical(*normal)) {
        if (auto safe = check_cache_folder_safe(*real); !safe) {
            return std::unexpected(safe.error());
        }
    }
    StorageUsage usage;
    if (auto removed = RemovalWalk{.usage = &usage, .cancel = &cancel, .keep_root = true}.run(*normal); !removed) {
        return std::unexpected(removed.error());
    }
    if (auto recreated = create_root(*normal, "recreate cache root", "inspect recreated cache root"); !recreated) {
        return std::unexpected(recreated.error());
    }
    return usage;
}

}  // namespace morvane::storage
