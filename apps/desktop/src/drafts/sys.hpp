// The few system calls the draft store makes, each answering with an errno instead of throwing,
// each mutating one through the seams' file system. Nothing here follows a final symbolic link.
#pragma once

#include "drafts/draft_io_error.hpp"
#include "drafts/seams.hpp"
#include "morvane/core/unique_fd.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace morvane::desktop::drafts::sys {

using std::filesystem::path;

// The status of the path itself (lstat), or the errno.
std::expected<struct stat, int> own_status(const path& target);

inline bool is_link(const struct stat& st) { return S_ISLNK(st.st_mode); }
inline bool is_directory(const struct stat& st) { return S_ISDIR(st.st_mode); }
inline bool is_regular(const struct stat& st) { return S_ISREG(st.st_mode); }

// Every link resolved, or the errno.
std::expected<path, int> canonical(const path& target);

// Opens an existing file for reading without following a final link and without waiting on a
// FIFO or device, so the caller can refuse whatever fstat shows is not a regular file.
std::expected<core::UniqueFd, int> open_for_reading(const path& target);

// One `read` retried while interrupted: the byte count, 0 at the end, or the errno.
std::expected<std::size_t, int> read_some(int fd, char* buffer, std::size_t size);

// Mutating calls: 0 or the errno.
int make_directory(const Seams& seams, const path& target);
int rename(const Seams& seams, const path& from, const path& to);
std::expected<core::UniqueFd, int> create_new_file(const Seams& seams, const path& target);
// Retries interrupted writes; a write that accepts nothing fails with a WriteZero error.
std::expected<void, DraftIoError> write_all(const Seams& seams, int fd, std::string_view bytes, const path& target);
int sync(const Seams& seams, int fd, const path& target);
// Closes the file (nothing when already closed); a failed close can mean lost data.
int close(const Seams& seams, core::UniqueFd& file);
// Flushes the folder's entries, such as a name just renamed into it, to stable storage.
int sync_directory(const Seams& seams, const path& dir);
int remove_file(const path& target);
int remove_empty_directory(const path& target);
// Removes a directory with everything inside it, never descending through a link.
std::expected<void, int> remove_tree(const Seams& seams, const path& target);

// The same refusal steps for a file of the store that must be a plain file when present.
enum class Presence { Present, Missing };
struct OwnFileTexts {
    std::string_view inspect_action;
    std::string link_refusal;
    std::string directory_refusal;
};
std::expected<Presence, DraftIoError> inspect_own_file(const path& target, const OwnFileTexts& texts);

// Lower-case hexadecimal without leading zeros.
std::string hex(std::uint64_t value);

// A warning with named fields appended as key="value".
void warn(std::string_view target, std::string_view message,
          std::initializer_list<std::pair<std::string_view, std::string>> fields);

}  // namespace morvane::desktop::drafts::sys
