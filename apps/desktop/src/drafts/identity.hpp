// Who a draft is: its id, the one form of its project path, and the inspections with which
// every draft operation refuses links, non-directories and folders that moved while it ran.
// The store takes no locks; it re-inspects right before every commit instead.
#pragma once

#include "drafts/draft_io_error.hpp"
#include "drafts/seams.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::desktop::drafts {

using std::filesystem::path;

inline constexpr std::string_view kProjectFileName = "project.morvane";
inline constexpr std::string_view kMetaFileName = "meta.json";
inline constexpr std::string_view kTombstonePrefix = ".morvane-delete-";

// The application-data folder joined with "projects", as composed (never canonicalised).
path default_root();

// Lower-case hexadecimal time, '-', lower-case hexadecimal counter, without leading zeros.
bool is_canonical_draft_id(std::string_view text);

// Milliseconds since the epoch and the next name-counter value. Uniqueness on disk is the
// creator's business (it retries while the directory exists). Any thread.
std::string make_draft_id();

// Draws the next value of the process-wide name counter. Any thread.
std::uint64_t next_name_counter();

// "pid-milliseconds-counter" in lower-case hexadecimal: the unique tail of every hidden name.
std::string unique_name_suffix();
// The process id of the writer of a hidden name `prefix` + unique tail + `suffix`; nothing when
// the name is not of that form.
std::optional<long> hidden_name_writer(std::string_view name, std::string_view prefix, std::string_view suffix);

// The draft id a project path names when it is exactly root/id/"project.morvane", byte for
// byte. Touches nothing on disk.
std::expected<std::string, DraftIoError> parse_project_path(const path& root, const path& project);
std::expected<std::string, DraftIoError> identify_in_default_root(const path& project);

// The canonical root, nothing when the root does not exist, or a refusal.
std::expected<std::optional<path>, DraftIoError> inspect_root(const path& root);
// The canonical root, creating the root and its parents when missing.
std::expected<path, DraftIoError> ensure_root(const path& root);
// The canonical draft directory, nothing when absent, or a refusal.
std::expected<std::optional<path>, DraftIoError> inspect_draft_dir(const path& canonical_root, std::string_view id);

enum class FilePresence { Present, Missing };
// "project.morvane" in the draft directory: present, missing, or refused (a link or directory).
std::expected<FilePresence, DraftIoError> inspect_project_file(const path& draft_dir);
// "meta.json" in the draft directory: fine when missing or a plain file.
std::expected<void, DraftIoError> inspect_meta_file(const path& draft_dir);

// Refuses when the root vanished or now resolves elsewhere than `canonical_root`.
std::expected<void, DraftIoError> verify_root_unchanged(const path& root, const path& canonical_root);

// Where the draft a project path names stands: its id, the canonical root and the canonical
// draft directory, each directory nothing when absent (no directory is looked for without a root).
struct DraftLocation {
    std::string id;
    std::optional<path> canonical_root;
    std::optional<path> draft_dir;
};
std::expected<DraftLocation, DraftIoError> locate_draft(const path& root, const path& project);

// The same for a draft that must exist: an absent root or directory is refused as not found.
struct ExistingDraft {
    std::string id;
    path canonical_root;
    path draft_dir;
};
std::expected<ExistingDraft, DraftIoError> locate_existing_draft(const path& root, const path& project);

// The re-inspection right before a commit: the root still resolves to `canonical_root` and the
// draft directory is still `earlier`. Nothing when the directory has gone; a different one is
// refused with `changed_text` (permission denied, showing `shown_path`).
std::expected<std::optional<path>, DraftIoError> recheck_draft_dir(const path& root, const path& canonical_root,
                                                                   std::string_view id, const path& earlier,
                                                                   std::string_view changed_text,
                                                                   const path& shown_path);

// The project path of a draft in the default root, checked twice.
std::expected<path, DraftIoError> resolve_in_default_root(std::string_view id);

// Moves the draft directory to a fresh tombstone in the root, then removes the tombstone. True
// when the draft was moved, false when it had already vanished. A failed removal of the
// tombstone is logged only: the draft is gone for every reader.
std::expected<bool, DraftIoError> tombstone_and_remove(const path& canonical_root, const path& draft_dir,
                                                       const Seams& seams = {});
std::expected<void, DraftIoError> clean_tombstone(const path& canonical_root, const path& tombstone,
                                                  const Seams& seams = {});

}  // namespace morvane::desktop::drafts
