// Making drafts on disk: a new empty draft directory, and an outside project file copied into a
// new draft (never opened in place). On failure either leaves the store as it was.
#pragma once

#include "drafts/draft_io_error.hpp"
#include "drafts/seams.hpp"

#include <expected>
#include <filesystem>

namespace morvane::desktop::drafts {

using std::filesystem::path;

struct NewDraft {
    path project_path;  // root as passed in / id / "project.morvane"; not written yet
    path canonical_root;
    path canonical_dir;  // exists and is empty
};

// A new, empty draft directory under `root` (created with its parents when missing). Retries
// with a fresh id while the directory name is taken.
std::expected<NewDraft, DraftIoError> create_draft(const path& root, const Seams& seams = {});

// Copies the regular file `source` into a new draft of the default root, named after the file's
// stem, and returns the draft's project path. Links, directories, FIFOs and devices are refused
// before a draft is made; a failure later tombstones the unfinished draft.
std::expected<path, DraftIoError> import_project_file(const path& source, const Seams& seams = {});

// Tombstones an import's unfinished draft directory: true when moved, false when already gone.
std::expected<bool, DraftIoError> clean_failed_import(const path& canonical_root, const path& draft_dir,
                                                      const Seams& seams = {});

}  // namespace morvane::desktop::drafts
