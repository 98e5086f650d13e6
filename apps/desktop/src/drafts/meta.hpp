// The draft's small metadata file "meta.json", which carries its display name so that listings
// need not open project files. Reading is bounded and never fails; writing goes through a
// hidden sibling and an atomic rename, with a rollback backup when that rename is refused.
#pragma once

#include "drafts/draft_io_error.hpp"
#include "drafts/identity.hpp"
#include "drafts/seams.hpp"
#include "morvane/core/unique_fd.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace morvane::desktop::drafts {

struct DraftMeta {
    std::string name;
};

inline constexpr std::string_view kDefaultDraftName = "Untitled project";
inline constexpr std::size_t kMaxDraftNameBytes = 512;
inline constexpr std::size_t kMaxMetaBytes = 8192;

// The name recorded in the draft directory's "meta.json", or "Untitled project" when there is
// no usable one. Anything but a regular file is never opened past a non-blocking open, so a
// FIFO in its place cannot stall a listing. Any thread.
std::string read_draft_name(const path& draft_dir);

// Records `name` for the draft of `project` in `root`. Refused before anything is written when
// the draft fails its checks; checked again right before the new file is published.
std::expected<void, DraftIoError> write_meta(const path& root, const path& project, std::string_view name,
                                             const Seams& seams = {});

// The text cut to at most 512 bytes without splitting a character.
std::string bound_name(std::string_view text);

// The compact JSON form of the record: {"name":"..."}, no trailing newline.
std::expected<std::string, DraftIoError> encode_meta(const DraftMeta& meta);

// A new hidden file "." purpose "-" unique suffix ".tmp" in `dir`, open for writing.
struct TransactionalFile {
    path file_path;
    core::UniqueFd file;
};
std::expected<TransactionalFile, DraftIoError> create_transactional_file(const path& dir, std::string_view purpose,
                                                                         const Seams& seams = {});

// Renames the temporary file over the destination; when that rename is refused, moves the
// existing destination to a backup, publishes, and puts the backup back if publishing fails.
std::expected<void, DraftIoError> publish_meta(const path& temporary, const path& destination, const Seams& seams = {});

// Present, missing, or refused (a link or a directory), with `label` naming the path in refusals.
std::expected<FilePresence, DraftIoError> inspect_meta_path(const path& target, std::string_view label);
// Success when nothing exists at the path.
std::expected<void, DraftIoError> ensure_meta_absent(const path& target, std::string_view label);
// A free ".meta-backup-" name beside the destination.
std::expected<path, DraftIoError> allocate_meta_backup(const path& destination);

}  // namespace morvane::desktop::drafts
