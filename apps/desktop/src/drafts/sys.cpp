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

// The errno a seam's error carries (its categories all hold errno values).
int errno_of(const std::error_code& error) { return error ? error.value() : 0; }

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

std::expected<core::UniqueFd, int> open_for_reading(const path& target) {
    const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(errno);
    }
    return core::UniqueFd(fd);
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
    return errno_of(seams.files().make_directory(target, 0777));
}

int rename(const Seams& seams, const path& from, const path& to) { return errno_of(seams.files().rename(from, to)); }

std::expected<core::UniqueFd, int> create_new_file(const Seams& seams, const path& target) {
    auto fd = seams.files().create_exclusive(target, 0666);
    if (!fd) {
        return std::unexpected(errno_of(fd.error()));
    }
    return core::UniqueFd(*fd);
}

std::expected<void, DraftIoError> write_all(const Seams& seams, int fd, std::string_view bytes, const path&) {
    const std::error_code error = seams.files().write_all(fd, bytes);
    if (error == core::FileErrc::write_zero) {
        return std::unexpected(DraftIoError(DraftIoError::Kind::WriteZero, "failed to write whole buffer"));
    }
    if (error) {
        return std::unexpected(DraftIoError::from_os(errno_of(error)));
    }
    return {};
}

int sync(const Seams& seams, int fd, const path&) { return errno_of(seams.files().sync(fd)); }

int close(const Seams& seams, core::UniqueFd& file) {
    if (file.get() < 0) {
        return 0;
    }
    return errno_of(seams.files().close(file.release()));
}

int sync_directory(const Seams& seams, const path& dir) { return errno_of(seams.files().sync_directory(dir)); }

int remove_file(const path& target) { return ::unlink(target.c_str()) == 0 ? 0 : errno; }

int remove_empty_directory(const path& target) { return ::rmdir(target.c_str()) == 0 ? 0 : errno; }

std::expected<void, int> remove_tree(const Seams& seams, const path& target) {
    if (int error = errno_of(seams.files().remove_tree(target))) {
        return std::unexpected(error);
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
        return std::unexpected(DraftIoError::refusal(DraftIoError::Kind::PermissionDenied, texts.link_refusal, target));
    }
    if (is_directory(*status)) {
        return std::unexpected(
            DraftIoError::refusal(DraftIoError::Kind::InvalidInput, texts.directory_refusal, target));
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
