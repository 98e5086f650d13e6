#include "drafts/api.hpp"

#include "drafts/fs_ops.hpp"
#include "drafts/identity.hpp"
#include "drafts/meta.hpp"
#include "drafts/sys.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "morvane/core/utf8.hpp"

namespace morvane::desktop::drafts {
namespace {

using Kind = DraftIoError::Kind;

constexpr std::string_view kApiLog = "morvane_desktop::drafts::api";

Clock::time_point modification_time(const struct stat& st) {
    const auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since));
}

// The listed form of one root entry, or nothing when the entry is no saved draft.
std::optional<DraftEntry> listed_draft(const path& root, const std::filesystem::directory_entry& entry) {
    const std::string file_name = entry.path().filename().native();
    if (!core::is_valid_utf8(file_name)) {
        return std::nullopt;
    }
    if (file_name.starts_with(kTombstonePrefix) || !is_canonical_draft_id(file_name)) {
        return std::nullopt;
    }
    std::error_code error;
    if (entry.symlink_status(error).type() != std::filesystem::file_type::directory || error) {
        return std::nullopt;
    }
    auto status = sys::own_status(entry.path());
    if (!status || sys::is_link(*status) || !sys::is_directory(*status)) {
        return std::nullopt;
    }
    // Only a regular project file counts: a FIFO or device in its place would stall whoever
    // opens the listed project.
    auto project_status = sys::own_status(entry.path() / kProjectFileName);
    if (!project_status || !sys::is_regular(*project_status)) {
        return std::nullopt;
    }
    return DraftEntry{read_draft_name(entry.path()), root / file_name / kProjectFileName,
                      modification_time(*project_status)};
}

}  // namespace

std::expected<path, DraftIoError> create_in_default_root() {
    auto draft = create_draft(default_root());
    if (!draft) {
        return std::unexpected(draft.error());
    }
    return std::move(draft->project_path);
}

std::expected<std::vector<DraftEntry>, DraftIoError> list_drafts(const path& root) {
    auto canonical_root = inspect_root(root);
    if (!canonical_root) {
        return std::unexpected(canonical_root.error());
    }
    if (!*canonical_root) {
        return std::vector<DraftEntry>{};
    }
    const path& c = **canonical_root;
    std::error_code error;
    std::filesystem::directory_iterator it(c, error);
    if (error) {
        return std::unexpected(DraftIoError::wrapped("read draft root", c, error.value()));
    }
    std::vector<DraftEntry> entries;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        if (auto entry = listed_draft(root, *it)) {
            entries.push_back(std::move(*entry));
        }
    }
    if (auto same = verify_root_unchanged(root, c); !same) {
        return std::unexpected(same.error());
    }
    std::stable_sort(entries.begin(), entries.end(), sort_recent_first);
    return entries;
}

std::expected<std::vector<DraftEntry>, DraftIoError> list_in_default_root() { return list_drafts(default_root()); }

std::vector<DraftEntry> list_for_home() {
    auto listed = list_in_default_root();
    if (!listed) {
        sys::warn(kApiLog, "draft listing failed", {{"error", listed.error().message()}});
        return {};
    }
    return std::move(*listed);
}

bool sort_recent_first(const DraftEntry& a, const DraftEntry& b) {
    if (a.modified != b.modified) {
        return a.modified > b.modified;
    }
    return a.project_path.compare(b.project_path) < 0;
}

std::string relative_age_label(Clock::time_point t, Clock::time_point now) {
    if (t > now) {
        return "just now";
    }
    const long long elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - t).count();
    if (elapsed < 60) {
        return "just now";
    }
    // Days are the largest unit: a year-old draft reads "365 days ago".
    const auto [n, unit] = elapsed < 3600    ? std::pair{elapsed / 60, "minute"}
                           : elapsed < 86400 ? std::pair{elapsed / 3600, "hour"}
                                             : std::pair{elapsed / 86400, "day"};
    return n == 1 ? std::string("1 ") + unit + " ago" : std::to_string(n) + " " + unit + "s ago";
}

std::string relative_age_label(Clock::time_point t) { return relative_age_label(t, Clock::now()); }

HomeRow home_row(const DraftEntry& entry) {
    return HomeRow{relative_age_label(entry.modified), entry.name, core::lossy_utf8(entry.project_path.native())};
}

namespace {

std::expected<void, DraftIoError> delete_in_root(const path& root, const path& project, const Seams& seams) {
    auto location = locate_draft(root, project);
    if (!location) {
        return std::unexpected(location.error());
    }
    if (!location->draft_dir) {
        return {};  // nothing to delete
    }
    const path& c = *location->canonical_root;
    if (auto file = inspect_project_file(*location->draft_dir); !file) {
        return std::unexpected(file.error());
    }
    if (seams.before_recheck) {
        seams.before_recheck(commit::kDeletion, *location->draft_dir);
    }
    auto second = recheck_draft_dir(root, c, location->id, *location->draft_dir,
                                    "draft directory changed before deletion", project);
    if (!second) {
        return std::unexpected(second.error());
    }
    if (!*second) {
        return {};
    }
    if (auto file = inspect_project_file(**second); !file) {
        return std::unexpected(file.error());
    }
    auto removed = tombstone_and_remove(c, **second, seams);
    if (!removed) {
        return std::unexpected(removed.error());
    }
    return {};
}

}  // namespace

std::expected<void, DraftIoError> delete_draft(const path& project, const Seams& seams) {
    auto deleted = delete_in_root(default_root(), project, seams);
    if (!deleted) {
        sys::warn(kApiLog, "draft deletion refused or failed",
                  {{"project", message_path_text(project)}, {"error", deleted.error().message()}});
    }
    return deleted;
}

void write_meta_in_default_root(const path& project, std::string_view name) {
    if (auto written = write_meta(default_root(), project, name); !written) {
        sys::warn(kApiLog, "draft meta write failed",
                  {{"project", message_path_text(project)}, {"error", written.error().message()}});
    }
}

}  // namespace morvane::desktop::drafts
