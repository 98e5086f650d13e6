#include "morvane/core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace morvane::core {
namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

std::error_code check(int result) { return result == 0 ? std::error_code{} : last_error(); }

FileStatus status_of(const struct stat& st) {
    FileStatus status;
    if (S_ISREG(st.st_mode)) {
        status.type = FileStatus::Type::regular;
    } else if (S_ISDIR(st.st_mode)) {
        status.type = FileStatus::Type::directory;
    } else if (S_ISLNK(st.st_mode)) {
        status.type = FileStatus::Type::symlink;
    }
    status.permissions = static_cast<unsigned>(st.st_mode) & 07777u;
    status.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return status;
}

class FileCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "morvane.file"; }
    std::string message(int value) const override {
        switch (static_cast<FileErrc>(value)) {
            case FileErrc::write_zero:
                return "failed to write whole buffer";
            case FileErrc::not_regular_file:
                return "not a regular file";
        }
        return "unknown file error";
    }
};

}  // namespace

const std::error_category& file_category() noexcept {
    static const FileCategory category;
    return category;
}

std::error_code make_error_code(FileErrc e) noexcept { return {static_cast<int>(e), file_category()}; }

std::expected<std::optional<FileStatus>, std::error_code> FileSystem::inspect(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return std::unexpected(last_error());
    }
    return status_of(st);
}

std::expected<int, std::error_code> FileSystem::create_exclusive(const fs::path& path, unsigned mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
    if (fd < 0) {
        return std::unexpected(last_error());
    }
    return fd;
}

std::error_code FileSystem::write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return last_error();
        }
        if (written == 0) {
            return FileErrc::write_zero;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code FileSystem::set_permissions(int fd, unsigned mode) { return check(::fchmod(fd, static_cast<mode_t>(mode))); }

std::error_code FileSystem::sync(int fd) { return check(::fsync(fd)); }

std::error_code FileSystem::close(int fd) { return check(::close(fd)); }

std::error_code FileSystem::rename(const fs::path& from, const fs::path& to) {
    return check(::rename(from.c_str(), to.c_str()));
}

std::error_code FileSystem::make_directory(const fs::path& path, unsigned mode) {
    return check(::mkdir(path.c_str(), static_cast<mode_t>(mode)));
}

std::error_code FileSystem::remove_file(const fs::path& path) { return check(::unlink(path.c_str())); }

std::error_code FileSystem::remove_directory(const fs::path& path) { return check(::rmdir(path.c_str())); }

std::error_code FileSystem::copy_file(const fs::path& from, const fs::path& to) {
    // O_NONBLOCK keeps a FIFO swapped in after the caller's inspection from blocking the open.
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) {
        return last_error();
    }
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        auto error = last_error();
        ::close(in);
        return error;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return FileErrc::not_regular_file;
    }
    auto out = create_exclusive(to, static_cast<unsigned>(st.st_mode) & 07777u);
    if (!out) {
        ::close(in);
        return out.error();
    }
    std::error_code error;
    std::vector<char> buffer(1 << 20);
    while (!error) {
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = last_error();
        } else if (got == 0) {
            break;
        } else {
            error = write_all(*out, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        }
    }
    ::close(in);
    if (auto closed = close(*out); !error) {
        error = closed;
    }
    if (error) {
        ::unlink(to.c_str());
    }
    return error;
}

FileSystem& FileSystem::real() {
    static FileSystem instance;
    return instance;
}

std::string sibling_name(const SiblingNaming& naming, std::string_view purpose) {
    std::uint64_t n = naming.counter->fetch_add(1, std::memory_order_relaxed);
    std::string name = naming.stem;
    name.append(purpose);
    name += '-';
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(n);
    return name;
}

bool ReplaceError::destination_unchanged() const {
    return stage != ReplaceStage::install_destination_absent && stage != ReplaceStage::install_rollback_failed;
}

std::string ReplaceError::message() const {
    auto with = [](std::string text, const std::error_code& e) { return text + ": " + e.message(); };
    std::string text;
    switch (stage) {
        case ReplaceStage::inspect_destination:
            text = with("could not inspect the destination", error);
            break;
        case ReplaceStage::destination_is_symlink:
            text = "refusing to write through a symbolic link";
            break;
        case ReplaceStage::destination_not_regular:
            text = "destination is not a regular file";
            break;
        case ReplaceStage::no_parent:
            text = "destination has no parent directory";
            break;
        case ReplaceStage::no_file_name:
            text = "destination has no file name";
            break;
        case ReplaceStage::create_temp:
            text = with("could not create a temporary file", error);
            break;
        case ReplaceStage::temp_exhausted:
            text = "could not allocate a unique temporary file";
            break;
        case ReplaceStage::write_temp:
            text = with("could not write the temporary file", error);
            break;
        case ReplaceStage::preserve_permissions:
            text = with("could not preserve file permissions", error);
            break;
        case ReplaceStage::sync_temp:
            text = with("could not sync the temporary file", error);
            break;
        case ReplaceStage::install_destination_absent:
            text = with("could not atomically install the new file", rename_error);
            break;
        case ReplaceStage::install_inspect_failed:
            text = with("could not atomically install the new file", rename_error) +
                   "; could not inspect the destination: " + error.message();
            break;
        case ReplaceStage::backup_create_failed:
        case ReplaceStage::backup_exhausted:
        case ReplaceStage::move_to_backup_failed:
            text = "atomic replacement failed (" + rename_error.message() + "); keeping a backup also failed" +
                   (stage == ReplaceStage::backup_exhausted ? std::string() : ": " + error.message()) +
                   "; the existing file was left in place";
            break;
        case ReplaceStage::install_restored:
            text = with("could not install the new file after the backup", error) + "; the original file was restored";
            break;
        case ReplaceStage::install_rollback_failed:
            text = with("could not install the new file after the backup", error) +
                   "; restoring the original failed: " + rollback_error.message() + "; the original was kept at " +
                   backup_path.string();
            break;
    }
    if (temp_cleanup_error) {
        text += "; temporary-file cleanup also failed for " + temp_path.string() + ": " +
                temp_cleanup_error->message() + "; the temporary file may remain";
    }
    return text;
}

namespace {

// One replacement in progress: the destination, its siblings and the seam they go through.
class Replacement {
public:
    Replacement(const fs::path& destination, const ReplaceOptions& options)
        : destination_(destination), options_(options),
          fs_(options.fs != nullptr ? *options.fs : FileSystem::real()) {}

    std::expected<void, ReplaceError> run(std::string_view bytes) {
        auto existing = inspect_destination();
        if (!existing) {
            return std::unexpected(existing.error());
        }
        if (destination_.empty() || destination_ == destination_.root_path()) {
            return fail(ReplaceStage::no_parent);
        }
        if (!destination_.has_filename()) {
            return fail(ReplaceStage::no_file_name);
        }
        parent_ = destination_.parent_path().empty() ? fs::path(".") : destination_.parent_path();

        int fd = -1;
        if (auto created = create_temp(); !created) {
            return std::unexpected(created.error());
        } else {
            fd = *created;
        }
        ReplaceStage stage = ReplaceStage::write_temp;
        std::error_code error = fs_.write_all(fd, bytes);
        if (!error && *existing) {
            stage = ReplaceStage::preserve_permissions;
            error = fs_.set_permissions(fd, (*existing)->permissions);
        }
        if (!error) {
            stage = ReplaceStage::sync_temp;
            error = fs_.sync(fd);
        }
        std::error_code closed = fs_.close(fd);
        if (!error && closed) {
            stage = ReplaceStage::write_temp;
            error = closed;
        }
        if (error) {
            return discard_temp(fail(stage, error));
        }
        // A link may have been put at the destination while the file was written.
        if (auto again = inspect_destination(); !again) {
            return discard_temp(std::unexpected(again.error()));
        }
        std::error_code renamed = fs_.rename(temp_, destination_);
        if (!renamed) {
            sync_parent();
            return {};
        }
        return recover(renamed);
    }

private:
    std::unexpected<ReplaceError> fail(ReplaceStage stage, std::error_code error = {}) {
        ReplaceError e;
        e.stage = stage;
        e.error = error;
        e.temp_path = temp_;
        return std::unexpected(std::move(e));
    }

    std::expected<std::optional<FileStatus>, ReplaceError> inspect_destination() {
        auto status = fs_.inspect(destination_);
        if (!status) {
            return fail(ReplaceStage::inspect_destination, status.error());
        }
        if (*status && (*status)->type == FileStatus::Type::symlink) {
            return fail(ReplaceStage::destination_is_symlink);
        }
        if (*status && (*status)->type != FileStatus::Type::regular) {
            return fail(ReplaceStage::destination_not_regular);
        }
        return *status;
    }

    fs::path next_sibling(std::string_view purpose) const { return parent_ / sibling_name(options_.naming, purpose); }

    std::expected<int, ReplaceError> create_temp() {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            fs::path candidate = next_sibling("tmp");
            auto fd = fs_.create_exclusive(candidate, options_.new_file_mode);
            if (fd) {
                temp_ = candidate;
                return *fd;
            }
            if (fd.error() != std::errc::file_exists) {
                return fail(ReplaceStage::create_temp, fd.error());
            }
        }
        return fail(ReplaceStage::temp_exhausted, std::make_error_code(std::errc::file_exists));
    }

    std::unexpected<ReplaceError> discard_temp(std::unexpected<ReplaceError> failure) {
        std::error_code removed = fs_.remove_file(temp_);
        if (removed && removed != std::errc::no_such_file_or_directory) {
            failure.error().temp_cleanup_error = removed;
        }
        failure.error().temp_path = temp_;
        return failure;
    }

    void sync_parent() {
        int dir = ::open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

    // The direct rename failed: when a previous file exists, move it aside, install the new one
    // and put the previous one back if the install still fails.
    std::expected<void, ReplaceError> recover(std::error_code rename_error) {
        auto failure = [&](ReplaceStage stage, std::error_code error = {}) {
            auto f = fail(stage, error);
            f.error().rename_error = rename_error;
            return f;
        };
        auto status = fs_.inspect(destination_);
        if (!status) {
            return discard_temp(failure(ReplaceStage::install_inspect_failed, status.error()));
        }
        if (!*status) {
            return discard_temp(failure(ReplaceStage::install_destination_absent));
        }
        auto backup = claim_backup();
        if (!backup) {
            return discard_temp(failure(backup.error().first, backup.error().second));
        }
        const bool in_directory = options_.backup == BackupKind::directory_holding_original;
        const fs::path kept = in_directory ? *backup / "original" : *backup;
        if (auto moved = fs_.rename(destination_, kept)) {
            auto f = failure(ReplaceStage::move_to_backup_failed, moved);
            if (in_directory) {
                discard_backup_dir(f, *backup);
            }
            return discard_temp(std::move(f));
        }
        std::error_code installed = fs_.rename(temp_, destination_);
        if (!installed) {
            sync_parent();
            fs_.remove_file(kept);
            if (in_directory) {
                fs_.remove_directory(*backup);
            }
            return {};
        }
        if (auto restored = fs_.rename(kept, destination_)) {
            auto f = failure(ReplaceStage::install_rollback_failed, installed);
            f.error().rollback_error = restored;
            f.error().backup_path = *backup;
            return discard_temp(std::move(f));
        }
        auto f = failure(ReplaceStage::install_restored, installed);
        if (in_directory) {
            discard_backup_dir(f, *backup);
        }
        return discard_temp(std::move(f));
    }

    // A free backup name: a renamed file needs a name nothing holds, a holding directory is created.
    std::expected<fs::path, std::pair<ReplaceStage, std::error_code>> claim_backup() {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            fs::path candidate = next_sibling("backup");
            if (options_.backup == BackupKind::directory_holding_original) {
                std::error_code made = fs_.make_directory(candidate, 0700);
                if (!made) {
                    return candidate;
                }
                if (made != std::errc::file_exists) {
                    return std::unexpected(std::pair{ReplaceStage::backup_create_failed, made});
                }
            } else {
                auto status = fs_.inspect(candidate);
                if (!status) {
                    return std::unexpected(std::pair{ReplaceStage::backup_create_failed, status.error()});
                }
                if (!*status) {
                    return candidate;
                }
            }
        }
        return std::unexpected(std::pair{ReplaceStage::backup_exhausted, std::make_error_code(std::errc::file_exists)});
    }

    void discard_backup_dir(std::unexpected<ReplaceError>& failure, const fs::path& dir) {
        std::error_code removed = fs_.remove_directory(dir);
        if (removed && removed != std::errc::no_such_file_or_directory) {
            failure.error().backup_cleanup_error = removed;
            failure.error().backup_path = dir;
        }
    }

    static constexpr int kAttempts = 128;

    fs::path destination_;
    const ReplaceOptions& options_;
    FileSystem& fs_;
    fs::path parent_;
    fs::path temp_;
};

}  // namespace

std::expected<void, ReplaceError> replace_file(const fs::path& destination, std::string_view bytes,
                                               const ReplaceOptions& options) {
    return Replacement(destination, options).run(bytes);
}

}  // namespace morvane::core
