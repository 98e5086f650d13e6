#include "morvane/core/atomic_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>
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
            case FileErrc::write_zero: return "failed to write whole buffer";
            case FileErrc::not_regular_file: return "not a regular file";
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

std::error_code FileSystem::set_permissions(int fd, unsigned mode) {
    return check(::fchmod(fd, static_cast<mode_t>(mode)));
}

std::error_code FileSystem::sync(int fd) { return check(::fsync(fd)); }

std::error_code FileSystem::close(int fd) { return check(::close(fd)); }

std::error_code FileSystem::sync_directory(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return last_error();
    }
    std::error_code error = check(::fsync(fd));
    if (::close(fd) != 0 && !error) {
        error = last_error();
    }
    return error;
}

std::error_code FileSystem::exchange(const fs::path& a, const fs::path& b) {
    return check(::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE));
}

std::expected<std::vector<std::string>, std::error_code> FileSystem::list_directory(const fs::path& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return std::unexpected(last_error());
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            break;
        }
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        return std::unexpected(std::error_code(error, std::generic_category()));
    }
    return names;
}

std::error_code FileSystem::remove_tree(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    return error;
}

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

std::atomic<std::uint64_t>& shared_sibling_counter() noexcept {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

std::string sibling_name(const SiblingNaming& naming, std::string_view purpose) {
    if (naming.make) {
        return naming.make(purpose);
    }
    std::atomic<std::uint64_t>& counter = naming.counter != nullptr ? *naming.counter : shared_sibling_counter();
    std::uint64_t n = counter.fetch_add(1, std::memory_order_relaxed);
    std::string name = naming.stem;
    name.append(purpose);
    name += '-';
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(n);
    return name;
}

bool process_running(long pid) noexcept {
    if (pid <= 0 || static_cast<pid_t>(pid) != pid) {
        return true;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

namespace {

// The decimal number at the front of `text`, which it consumes; nothing without a digit.
std::optional<std::uint64_t> take_number(std::string_view& text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

}  // namespace

std::vector<Leftover> dead_leftovers(const std::vector<std::string>& names, const SiblingNaming& naming,
                                     std::string_view purpose) {
    const std::string prefix = naming.stem + std::string(purpose) + "-";
    std::vector<Leftover> found;
    for (const std::string& name : names) {
        if (!name.starts_with(prefix)) {
            continue;
        }
        std::string_view rest = std::string_view(name).substr(prefix.size());
        auto pid = take_number(rest);
        if (!pid || !rest.starts_with('-')) {
            continue;
        }
        rest.remove_prefix(1);
        auto counter = take_number(rest);
        if (!counter || !rest.empty() || *pid > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) {
            continue;
        }
        const long writer = static_cast<long>(*pid);
        if (!process_running(writer)) {
            found.push_back(Leftover{name, writer, *counter});
        }
    }
    return found;
}

bool ReplaceError::destination_unchanged() const {
    return stage != ReplaceStage::install_destination_absent && stage != ReplaceStage::install_rollback_failed &&
           stage != ReplaceStage::sync_folder;
}

std::string ReplaceError::message() const {
    auto with = [](std::string text, const std::error_code& e) { return text + ": " + e.message(); };
    std::string text;
    switch (stage) {
        case ReplaceStage::inspect_destination: text = with("could not inspect the destination", error); break;
        case ReplaceStage::destination_is_symlink: text = "refusing to write through a symbolic link"; break;
        case ReplaceStage::destination_not_regular: text = "destination is not a regular file"; break;
        case ReplaceStage::no_parent: text = "destination has no parent directory"; break;
        case ReplaceStage::no_file_name: text = "destination has no file name"; break;
        case ReplaceStage::create_temp: text = with("could not create a temporary file", error); break;
        case ReplaceStage::temp_exhausted: text = "could not allocate a unique temporary file"; break;
        case ReplaceStage::write_temp: text = with("could not write the temporary file", error); break;
        case ReplaceStage::preserve_permissions: text = with("could not preserve file permissions", error); break;
        case ReplaceStage::sync_temp: text = with("could not sync the temporary file", error); break;
        case ReplaceStage::sync_folder: text = with("could not sync the folder of the new file", error); break;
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
    if (rollback_sync_error) {
        text += "; syncing the folder after the restore also failed: " + rollback_sync_error->message();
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
        : destination_(destination), options_(options), fs_(options.fs != nullptr ? *options.fs : FileSystem::real()) {}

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
        if (clear_leftovers(existing->has_value())) {
            existing = inspect_destination();
            if (!existing) {
                return std::unexpected(existing.error());
            }
        }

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
        if (auto installed = install(); !installed) {
            return discard_temp(std::unexpected(std::move(installed.error())));
        }
        return {};
    }

    // Installs an already written temporary file.
    std::expected<void, ReplaceError> install_existing(const fs::path& temp) {
        parent_ = destination_.parent_path().empty() ? fs::path(".") : destination_.parent_path();
        temp_ = temp;
        return install();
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

    // Clears the siblings that ended processes left beside the destination: their temporary
    // files go; when the destination is missing and exactly one such backup exists, a process was
    // killed between moving the previous file aside and installing its new one, and that file is
    // put back. Other backups go only when the naming ties them to this destination and it is
    // present. Best effort: what cannot be listed or removed stays for a later save. True when
    // a backup was put back.
    bool clear_leftovers(bool destination_present) {
        auto names = fs_.list_directory(parent_);
        if (!names) {
            return false;
        }
        const bool in_directory = options_.backup == BackupKind::directory_holding_original;
        for (const Leftover& temp : dead_leftovers(*names, options_.naming, "tmp")) {
            fs_.remove_file(parent_ / temp.name);
        }
        std::vector<Leftover> backups = dead_leftovers(*names, options_.naming, "backup");
        bool restored = false;
        if (!destination_present && backups.size() == 1) {
            const fs::path backup = parent_ / backups.front().name;
            const fs::path kept = in_directory ? backup / "original" : backup;
            auto status = fs_.inspect(kept);
            if (status && *status && (*status)->type == FileStatus::Type::regular && !fs_.rename(kept, destination_)) {
                fs_.sync_directory(parent_);
                restored = true;
                if (in_directory) {
                    fs_.remove_directory(backup);
                }
                backups.clear();
            }
        }
        for (const Leftover& backup : backups) {
            const fs::path path = parent_ / backup.name;
            if (in_directory) {
                if (options_.naming.stem_names_target && (destination_present || restored)) {
                    fs_.remove_file(path / "original");
                }
                fs_.remove_directory(path);  // only an empty one goes unless the line above emptied it
            } else if (options_.naming.stem_names_target && (destination_present || restored)) {
                fs_.remove_file(path);
            }
        }
        return restored;
    }

    // Renames the temporary file over the destination and syncs the folder; the temporary file
    // is the caller's to remove on failure.
    std::expected<void, ReplaceError> install() {
        std::error_code renamed = fs_.rename(temp_, destination_);
        if (!renamed) {
            if (auto synced = fs_.sync_directory(parent_)) {
                return fail(ReplaceStage::sync_folder, synced);
            }
            return {};
        }
        return recover(renamed);
    }

    std::error_code checked(FallbackStep step, const fs::path& kept) const {
        return options_.check ? options_.check(step, kept) : std::error_code{};
    }

    // The direct rename failed: when a previous file exists, move it aside, install the new one
    // and put the previous one back if the install still fails.
    std::expected<void, ReplaceError> recover(std::error_code rename_error) {
        auto failure = [&](ReplaceStage stage, std::error_code error = {}) {
            auto f = fail(stage, error);
            f.error().rename_error = rename_error;
            return f;
        };
        if (auto stopped = checked(FallbackStep::inspect_destination, {})) {
            return failure(ReplaceStage::install_inspect_failed, stopped);
        }
        auto status = fs_.inspect(destination_);
        if (!status) {
            return failure(ReplaceStage::install_inspect_failed, status.error());
        }
        if (!*status) {
            return failure(ReplaceStage::install_destination_absent);
        }
        auto backup = claim_backup();
        if (!backup) {
            auto f = failure(backup.error().stage, backup.error().error);
            f.error().backup_path = backup.error().candidate;
            return f;
        }
        const bool in_directory = options_.backup == BackupKind::directory_holding_original;
        const fs::path kept = in_directory ? *backup / "original" : *backup;
        std::error_code moved = checked(FallbackStep::move_aside, kept);
        if (!moved) {
            moved = fs_.rename(destination_, kept);
        }
        if (moved) {
            auto f = failure(ReplaceStage::move_to_backup_failed, moved);
            if (in_directory) {
                discard_backup_dir(f, *backup);
            }
            return f;
        }
        std::error_code installed = checked(FallbackStep::install, kept);
        if (!installed) {
            installed = fs_.rename(temp_, destination_);
        }
        if (!installed) {
            std::error_code synced = fs_.sync_directory(parent_);
            if (options_.remove_backup) {
                options_.remove_backup(kept);
            } else {
                fs_.remove_file(kept);
            }
            if (in_directory) {
                fs_.remove_directory(*backup);
            }
            if (synced) {
                return fail(ReplaceStage::sync_folder, synced);
            }
            return {};
        }
        std::error_code restored = checked(FallbackStep::restore, kept);
        if (!restored) {
            restored = fs_.rename(kept, destination_);
        }
        if (restored) {
            auto f = failure(ReplaceStage::install_rollback_failed, installed);
            f.error().rollback_error = restored;
            f.error().backup_path = *backup;
            return f;
        }
        auto f = failure(ReplaceStage::install_restored, installed);
        if (auto synced = fs_.sync_directory(parent_)) {
            f.error().rollback_sync_error = synced;
        }
        if (in_directory) {
            discard_backup_dir(f, *backup);
        }
        return f;
    }

    struct BackupFailure {
        ReplaceStage stage;
        std::error_code error;
        fs::path candidate;
    };

    // A free backup name: a renamed file needs a name nothing holds, a holding directory is created.
    std::expected<fs::path, BackupFailure> claim_backup() {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            fs::path candidate = next_sibling("backup");
            if (options_.backup == BackupKind::directory_holding_original) {
                std::error_code made = fs_.make_directory(candidate, 0700);
                if (!made) {
                    return candidate;
                }
                if (made != std::errc::file_exists) {
                    return std::unexpected(BackupFailure{ReplaceStage::backup_create_failed, made, candidate});
                }
            } else {
                auto status = fs_.inspect(candidate);
                if (!status) {
                    return std::unexpected(
                        BackupFailure{ReplaceStage::backup_create_failed, status.error(), candidate});
                }
                if (!*status) {
                    return candidate;
                }
            }
        }
        return std::unexpected(
            BackupFailure{ReplaceStage::backup_exhausted, std::make_error_code(std::errc::file_exists), {}});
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

std::expected<void, ReplaceError> install_file(const fs::path& temp, const fs::path& destination,
                                               const ReplaceOptions& options) {
    return Replacement(destination, options).install_existing(temp);
}

}  // namespace morvane::core
