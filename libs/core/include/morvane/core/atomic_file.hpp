// Replacing a stored file so that a reader sees the old bytes or the new bytes, never a mixture:
// the new bytes go into a hidden sibling, are flushed to stable storage and renamed over the
// target; when that rename fails the old file is moved aside first and put back on failure.
// Siblings carry their writer's process id, so the next replacement of a target can clear what a
// process killed half-way left behind, and put back a file it had moved aside.
// The file-system calls go through a small seam so tests can make single calls fail.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace morvane::core {

// What an entry is, read without following a link at the path.
struct FileStatus {
    enum class Type { regular, directory, symlink, other };
    Type type = Type::other;
    unsigned permissions = 0;  // the mode's permission bits (07777)
    std::uint64_t size = 0;
};

// The file-system calls of atomic replacement and of cache moves. Every method has the real
// behaviour; a test derives from this class and overrides the one call it wants to fail.
// Any thread: the real calls keep no state.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The entry's own status, nothing when it does not exist.
    virtual std::expected<std::optional<FileStatus>, std::error_code> inspect(const std::filesystem::path& path);
    // Creates a new file for writing; fails with file_exists when any entry has the name.
    virtual std::expected<int, std::error_code> create_exclusive(const std::filesystem::path& path, unsigned mode);
    // Writes every byte, retrying interrupted writes.
    virtual std::error_code write_all(int fd, std::string_view bytes);
    virtual std::error_code set_permissions(int fd, unsigned mode);
    virtual std::error_code sync(int fd);
    // Flushes a folder's entries (the names renamed or created in it) to stable storage.
    virtual std::error_code sync_directory(const std::filesystem::path& path);
    virtual std::error_code close(int fd);
    // Renames, replacing an existing file at `to`.
    virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // Swaps two existing entries in one step; file systems without the call answer
    // not_supported or invalid_argument.
    virtual std::error_code exchange(const std::filesystem::path& a, const std::filesystem::path& b);
    // The names in a folder, "." and ".." left out.
    virtual std::expected<std::vector<std::string>, std::error_code> list_directory(const std::filesystem::path& path);
    // Creates one directory (no ancestors); file_exists when the name is taken.
    virtual std::error_code make_directory(const std::filesystem::path& path, unsigned mode);
    virtual std::error_code remove_file(const std::filesystem::path& path);
    virtual std::error_code remove_directory(const std::filesystem::path& path);
    // Removes an entry and, for a folder, everything inside it, never following a link.
    virtual std::error_code remove_tree(const std::filesystem::path& path);
    // Copies a regular file to a new file, never following a link and never opening anything
    // but a regular file (a FIFO or device is refused without being read).
    virtual std::error_code copy_file(const std::filesystem::path& from, const std::filesystem::path& to);

    // The process's real file system.
    static FileSystem& real();
};

// The error category of failures that have no operating-system error of their own.
enum class FileErrc {
    write_zero = 1,    // "failed to write whole buffer"
    not_regular_file,  // "not a regular file"
};
const std::error_category& file_category() noexcept;
std::error_code make_error_code(FileErrc e) noexcept;

// The one process-wide counter of hidden sibling names; a name kind whose names need their own
// sequence passes a counter of its own.
std::atomic<std::uint64_t>& shared_sibling_counter() noexcept;

// How hidden siblings are named: `stem`, the purpose, "-", the process id, "-" and the next value
// of `counter` (every candidate of every purpose takes a fresh value).
struct SiblingNaming {
    std::string stem;
    // Names of another form: the whole name of a candidate for a purpose (used instead of the
    // stem, the process id and the counter).
    std::function<std::string(std::string_view purpose)> make;
    std::atomic<std::uint64_t>* counter = &shared_sibling_counter();
    // The stem names one target (".config.toml.morvane-"), so a leftover of this naming can only
    // be that target's; otherwise the folder's targets share the names.
    bool stem_names_target = false;
};
std::string sibling_name(const SiblingNaming& naming, std::string_view purpose);

// Whether a process with this id is running (one that cannot be signalled still counts). Ids that
// cannot name a process count as running, so nothing of theirs is ever taken for a leftover.
bool process_running(long pid) noexcept;

// A sibling whose writing process has ended.
struct Leftover {
    std::string name;
    long pid = 0;
    std::uint64_t counter = 0;
};
// The entries of `names` made by `naming` for `purpose` whose writer is no longer running.
std::vector<Leftover> dead_leftovers(const std::vector<std::string>& names, const SiblingNaming& naming,
                                     std::string_view purpose);

// Where the previous file goes while the new one is installed after a failed direct rename.
enum class BackupKind {
    renamed_file,               // renamed to a free "backup" sibling
    directory_holding_original  // moved into a new "backup" sibling directory as "original"
};

// The points of the route after a failed direct rename at which a caller may check its own
// picture of the folder, which another process may have changed, and stop the route.
enum class FallbackStep {
    inspect_destination,  // before the destination is inspected
    move_aside,           // a backup name is claimed; before the destination is moved to it
    install,              // before the new file is renamed over the destination
    restore,              // before the previous file is put back
};

struct ReplaceOptions {
    SiblingNaming naming;
    BackupKind backup = BackupKind::renamed_file;
    // Mode of a file that did not exist before; an existing file keeps its own permission bits.
    unsigned new_file_mode = 0666;
    FileSystem* fs = nullptr;  // the real file system when null
    // Asked at each fallback step with the previous file's place in the backup (empty before one
    // is claimed); an error stops the step as if its own call had failed with it.
    std::function<std::error_code(FallbackStep step, const std::filesystem::path& kept)> check;
    // Removes the backup once the new file is installed, instead of a plain removal that ignores
    // failures.
    std::function<void(const std::filesystem::path& kept)> remove_backup;
};

// The step at which a replacement stopped; the error fields it fills are noted.
enum class ReplaceStage {
    inspect_destination,  // error
    destination_is_symlink,
    destination_not_regular,
    no_parent,
    no_file_name,
    create_temp,  // error
    temp_exhausted,
    write_temp,                  // error
    preserve_permissions,        // error
    sync_temp,                   // error
    sync_folder,                 // error: the new file is in place but its name may not be durable
    install_destination_absent,  // rename_error
    install_inspect_failed,      // rename_error, error (the inspection's)
    backup_create_failed,        // rename_error, error, backup_path (the candidate)
    backup_exhausted,            // rename_error
    move_to_backup_failed,       // rename_error, error
    install_restored,            // rename_error, error (the install after the backup)
    install_rollback_failed,     // rename_error, error, rollback_error, backup_path
};

struct ReplaceError {
    ReplaceStage stage = ReplaceStage::inspect_destination;
    std::error_code error;
    std::error_code rename_error;                         // the first, direct rename's failure
    std::error_code rollback_error;                       // putting the previous file back failed
    std::filesystem::path backup_path;                    // where the previous file was kept
    std::filesystem::path temp_path;                      // the temporary sibling, once created
    std::optional<std::error_code> temp_cleanup_error;    // removing the temporary file failed
    std::optional<std::error_code> backup_cleanup_error;  // removing an empty backup directory failed
    std::optional<std::error_code> rollback_sync_error;   // syncing the folder after the restore failed

    // Whether the previous file is still at the destination, untouched.
    bool destination_unchanged() const;
    // A plain description; callers with their own wording build it from the fields.
    std::string message() const;
};

// Replaces `destination` with exactly `bytes`. A destination that is a symbolic link or not a
// regular file is refused before anything is created. Before its own siblings are made, the
// siblings of ended processes are cleared: when the destination is missing and one such process
// left a backup of it, that backup is put back first. Success means the new bytes and the name
// are on stable storage. Any thread; two replacements of one destination each use their own
// siblings and the later rename wins.
std::expected<void, ReplaceError> replace_file(const std::filesystem::path& destination, std::string_view bytes,
                                               const ReplaceOptions& options);

// Installs `temp`, a file already written in full, synced and closed beside `destination`, over
// it: the rename, its fallback through a backup, the rollback and the folder sync of
// replace_file, without its checks of the destination or its leftover clearing. The temporary
// file is left to the caller when the install fails.
std::expected<void, ReplaceError> install_file(const std::filesystem::path& temp,
                                               const std::filesystem::path& destination, const ReplaceOptions& options);

}  // namespace morvane::core

template <>
struct std::is_error_code_enum<morvane::core::FileErrc> : std::true_type {};
