#include "fs_probe.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace morvane::storage::detail {

std::error_code errno_code() { return {errno, std::generic_category()}; }

std::expected<void, StorageError> check_cancel(const std::atomic<bool>& cancel) {
    if (cancel.load(std::memory_order_relaxed)) {
        return std::unexpected(StorageError(StorageError::Kind::Cancelled));
    }
    return {};
}

std::expected<std::optional<Status>, std::error_code> lstat_path(const std::filesystem::path& path) {
    return core::FileSystem::real().inspect(path);
}

std::expected<std::filesystem::path, std::error_code> canonical(const std::filesystem::path& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::unexpected(errno_code());
    }
    std::filesystem::path result(resolved);
    std::free(resolved);
    return result;
}

std::expected<std::vector<std::string>, StorageError> list_directory(const std::filesystem::path& dir,
                                                                     const char* open_step, const char* entry_step) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(StorageError::io(open_step, errno_code()));
    }
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) {
        auto error = errno_code();
        ::close(fd);
        return std::unexpected(StorageError::io(open_step, error));
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            if (errno != 0) {
                auto error = errno_code();
                ::closedir(stream);
                return std::unexpected(StorageError::io(entry_step, error));
            }
            break;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(stream);
    return names;
}

}  // namespace morvane::storage::detail
