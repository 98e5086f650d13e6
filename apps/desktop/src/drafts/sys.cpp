#include "drafts/sys.hpp"

#include "morvane/core/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>

namespace morvane::desktop::drafts::sys {
namespace {

int injected_fault(const Seams& seams, std::string_view name, const path& target) {
    return seams.fault ? seams.fault(name, target) : 0;
}

}  // namespace

std::expected<struct stat, int> own_status(const path& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        return std::unexpected(errno);
    }
    return st;
}

std::expected<path, int> canonical(const path& target) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::unexpected(errno);
    }
    return path(resolved.get());
}

std::expected<UniqueFd, int> open_for_reading(const path& target) {
    const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(errno);
    }
    return UniqueFd(fd);
}

std::expected<std::size_t, int> read_some(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return std::unexpected(errno);
        }
    }
}

int make_directory(const Seams& seams, const path& target) {
    if (int fault = injected_fault(seams, call::kMakeDirectory, target)) {
        return fault;
    }
    return ::mkdir(target.c_str(), 0777) == 0 ? 0 : errno;
}

int rename(const Seams& seams, const path& from, const path& to) {
    if (int fault = injected_fault(seams, call::kRename, from)) {
        return fault;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::expected<UniqueFd, int> create_new_file(const Seams& seams, const path& target) {
    if (int fault = injected_fault(seams, call::kCreateFile, target)) {
        return std::unexpected(fault);
    }
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return std::unexpected(errno);
    }
    return UniqueFd(fd);
}

std::expected<void, DraftIoError> write_all(const Seams& seams, int fd, std::string_view bytes, const path& target) {
    if (int fault = injected_fault(seams, call::kWrite, target)) {
        return std::unexpected(DraftIoError::from_os(fault));
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(DraftIoError::from_os(errno));
        }
        if (written == 0) {
            return std::unexpected(DraftIoError(DraftIoError::Kind::WriteZero, "failed to write whole buffer"));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

int sync(const Seams& seams, int fd, const path& target) {
    if (int fault = injected_fault(seams, call::kSync, target)) {
        return fault;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

int remove_file(const path& target) { return ::unlink(target.c_str()) == 0 ? 0 : errno; }

int remove_empty_directory(const path& target) { return ::rmdir(target.c_str()) == 0 ? 0 : errno; }

std::expected<void, int> remove_tree(const Seams& seams, const path& target) {
    if (int fault = injected_fault(seams, call::kRemoveTree, target)) {
        return std::unexpected(fault);
    }
    std::error_code error;
    std::filesystem::remove_all(target, error);
    if (error) {
        return std::unexpected(error.value());
    }
    return {};
}

std::expected<Presence, DraftIoError> inspect_own_file(const path& target, const OwnFileTexts& texts) {
    auto status = own_status(target);
    if (!status) {
        if (status.error() == ENOENT) {
            return Presence::Missing;
        }
        return std::unexpected(DraftIoError::wrapped(texts.inspect_action, target, status.error()));
    }
    if (is_link(*status)) {
        return std::unexpected(
            DraftIoError::refusal(DraftIoError::Kind::PermissionDenied, texts.link_refusal, target));
    }
    if (is_directory(*status)) {
        return std::unexpected(DraftIoError::refusal(DraftIoError::Kind::InvalidInput, texts.directory_refusal, target));
    }
    return Presence::Present;
}

std::string hex(std::uint64_t value) {
    char buffer[17];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, result.ptr);
}

void warn(std::string_view target, std::string_view message,
          std::initializer_list<std::pair<std::string_view, std::string>> fields) {
    std::string text(message);
    for (const auto& [key, value] : fields) {
        text.append(" ").append(key).append("=\"").append(value).append("\"");
    }
    core::logger(target)->warn("{}", text);
}

}  // namespace morvane::desktop::drafts::sys
