// The draft store as the rest of the application sees it: create, list, delete and name drafts
// in the default root. Every operation re-derives the draft from the path it is handed and
// checks it again right before it commits.
#pragma once

#include "drafts/draft_io_error.hpp"
#include "drafts/seams.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::desktop::drafts {

using std::filesystem::path;
using Clock = std::chrono::system_clock;

struct DraftEntry {
    std::string name;            // from "meta.json", "Untitled project" without one
    path project_path;           // the root as passed in / id / "project.morvane"
    Clock::time_point modified;  // last write of the project file

    bool operator==(const DraftEntry&) const = default;
};

// A recent-project row of the home screen.
struct HomeRow {
    std::string age_label;
    std::string name;
    std::string path_text;  // lossy UTF-8, never shortened

    bool operator==(const HomeRow&) const = default;
};

// A new empty draft in the default root; the caller saves its project at the returned path.
std::expected<path, DraftIoError> create_in_default_root();

// The saved drafts of `root`, most recently modified first, ties by project path. A missing
// root lists nothing and is not created. Only real directories named by a canonical id and
// holding a regular "project.morvane" are listed.
std::expected<std::vector<DraftEntry>, DraftIoError> list_drafts(const path& root);
std::expected<std::vector<DraftEntry>, DraftIoError> list_in_default_root();
// The default root's drafts, or nothing (logged) when the listing fails. UI thread.
std::vector<DraftEntry> list_for_home();

// The listing order: a later modification first, equal times by project path ascending
// (component by component, bytewise).
bool sort_recent_first(const DraftEntry& a, const DraftEntry& b);

// "just now", "1 minute ago", "5 hours ago", "400 days ago": the age of `t` at `now`.
std::string relative_age_label(Clock::time_point t, Clock::time_point now);
std::string relative_age_label(Clock::time_point t);

HomeRow home_row(const DraftEntry& entry);

// Deletes the draft of `project` in the default root through a tombstone. A path whose draft is
// already gone succeeds quietly; a refusal or failure is logged and returned, and the draft is
// then left as it was unless the tombstone rename had already committed the deletion.
std::expected<void, DraftIoError> delete_draft(const path& project, const Seams& seams = {});

// Records the project's name after a save. A failure is logged only: it never fails the save.
void write_meta_in_default_root(const path& project, std::string_view name);

}  // namespace morvane::desktop::drafts
