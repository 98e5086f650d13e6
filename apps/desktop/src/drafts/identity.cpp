#include "drafts/identity.hpp"

#include "drafts/sys.hpp"

#include <unistd.h>

#include "morvane/core/known_folders.hpp"
#include "morvane/core/utf8.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>

namespace morvane::desktop::drafts {
namespace {

using Kind = DraftIoError::Kind;

constexpr std::string_view kIdentityLog = "morvane_desktop::drafts::identity";
constexpr std::string_view kNonCanonicalId = "draft id must be canonical lowercase hexadecimal time-sequence";
constexpr int kTombstoneAttempts = 128;

std::uint64_t milliseconds_since_epoch() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

bool is_hex_part(std::string_view part, std::size_t max_length) {
    if (part.empty() || part.size() > max_length) {
        return false;
    }
    if (part.size() > 1 && part.front() == '0') {
        return false;
    }
    for (char c : part) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::unexpected<DraftIoError> refuse(Kind kind, std::string_view text, const path& target) {
    return std::unexpected(DraftIoError::refusal(kind, text, target));
}

std::unexpected<DraftIoError> wrap(std::string_view action, const path& target, int errnum) {
    return std::unexpected(DraftIoError::wrapped(action, target, errnum));
}

}  // namespace

path default_root() { return core::app_data_dir() / "projects"; }

bool is_canonical_draft_id(std::string_view text) {
    if (text.size() < 3 || text.size() > 49) {
        return false;
    }
    const auto dash = text.find('-');
    if (dash == std::string_view::npos || text.find('-', dash + 1) != std::string_view::npos) {
        return false;
    }
    return is_hex_part(text.substr(0, dash), 32) && is_hex_part(text.substr(dash + 1), 16);
}

std::uint64_t next_name_counter() { return core::shared_sibling_counter().fetch_add(1, std::memory_order_relaxed); }

std::string make_draft_id() {
    const std::uint64_t ms = milliseconds_since_epoch();
    return sys::hex(ms) + "-" + sys::hex(next_name_counter());
}

std::string unique_name_suffix() {
    const auto pid = static_cast<std::uint64_t>(::getpid());
    const std::uint64_t ms = milliseconds_since_epoch();
    return sys::hex(pid) + "-" + sys::hex(ms) + "-" + sys::hex(next_name_counter());
}

std::optional<long> hidden_name_writer(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() < prefix.size() + suffix.size()) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    std::uint64_t numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), numbers[i], 16);
        if (error != std::errc() || end == rest.data()) {
            return std::nullopt;
        }
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        if (i < 2) {
            if (!rest.starts_with('-')) {
                return std::nullopt;
            }
            rest.remove_prefix(1);
        }
    }
    if (!rest.empty() || numbers[0] > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) {
        return std::nullopt;
    }
    return static_cast<long>(numbers[0]);
}

std::expected<std::string, DraftIoError> parse_project_path(const path& root, const path& project) {
    auto invalid = [&](std::string_view reason) {
        return std::unexpected(DraftIoError::invalid_project_path(project, reason));
    };
    if (project.filename().native() != kProjectFileName) {
        return invalid("filename must be exactly project.morvane");
    }
    const path draft_dir = project.parent_path();
    if (draft_dir.empty()) {
        return invalid("project path has no draft directory");
    }
    const std::string id = draft_dir.filename().native();
    if (id.empty()) {
        return invalid("project path has no draft id");
    }
    if (!core::is_valid_utf8(id)) {
        return invalid("draft id is not valid UTF-8");
    }
    if (!is_canonical_draft_id(id)) {
        return invalid(kNonCanonicalId);
    }
    // Native strings, not path equality: path equality folds "a//b" and trailing separators.
    if ((root / id / kProjectFileName).native() != project.native()) {
        return invalid("path must be exactly root/draft-id/project.morvane");
    }
    return id;
}

std::expected<std::string, DraftIoError> identify_in_default_root(const path& project) {
    return parse_project_path(default_root(), project);
}

namespace {

struct RealDirectoryTexts {
    std::string_view inspect_action;
    std::string_view link_refusal;
    std::string_view not_directory_refusal;
    std::string_view canonicalize_action;
    std::string_view reinspect_action;
    std::string_view not_real_refusal;
};

// The canonical form of a directory that is no link itself and still a real directory once
// resolved; nothing when absent. With `parent`, the resolved directory must lie directly in it.
std::expected<std::optional<path>, DraftIoError> inspect_real_directory(const path& dir,
                                                                        const RealDirectoryTexts& texts,
                                                                        const path* parent) {
    auto status = sys::own_status(dir);
    if (!status) {
        if (status.error() == ENOENT) {
            return std::optional<path>{};
        }
        return wrap(texts.inspect_action, dir, status.error());
    }
    if (sys::is_link(*status)) {
        return refuse(Kind::PermissionDenied, texts.link_refusal, dir);
    }
    if (!sys::is_directory(*status)) {
        return refuse(Kind::InvalidInput, texts.not_directory_refusal, dir);
    }
    auto canonical = sys::canonical(dir);
    if (!canonical) {
        return wrap(texts.canonicalize_action, dir, canonical.error());
    }
    if (parent != nullptr && canonical->parent_path() != *parent) {
        return refuse(Kind::PermissionDenied, "draft directory is not directly under the draft root", dir);
    }
    auto canonical_status = sys::own_status(*canonical);
    if (!canonical_status) {
        return wrap(texts.reinspect_action, *canonical, canonical_status.error());
    }
    if (sys::is_link(*canonical_status) || !sys::is_directory(*canonical_status)) {
        return refuse(Kind::PermissionDenied, texts.not_real_refusal, *canonical);
    }
    return std::optional<path>(*canonical);
}

}  // namespace

std::expected<std::optional<path>, DraftIoError> inspect_root(const path& root) {
    return inspect_real_directory(
        root,
        {"inspect draft root", "draft root must not be a symlink", "draft root is not a directory",
         "canonicalize draft root", "inspect canonical draft root", "canonical draft root is not a real directory"},
        nullptr);
}

std::expected<path, DraftIoError> ensure_root(const path& root) {
    auto found = inspect_root(root);
    if (!found) {
        return std::unexpected(found.error());
    }
    if (*found) {
        return **found;
    }
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error) {
        return wrap("create draft root", root, error.value());
    }
    auto created = inspect_root(root);
    if (!created) {
        return std::unexpected(created.error());
    }
    if (!*created) {
        return refuse(Kind::NotFound, "draft root disappeared after creation", root);
    }
    return **created;
}

std::expected<std::optional<path>, DraftIoError> inspect_draft_dir(const path& canonical_root, std::string_view id) {
    return inspect_real_directory(
        canonical_root / id,
        {"inspect draft directory", "draft directory must not be a symlink", "draft path is not a directory",
         "canonicalize draft directory", "reinspect canonical draft directory",
         "canonical draft directory is not a real directory"},
        &canonical_root);
}

std::expected<FilePresence, DraftIoError> inspect_project_file(const path& draft_dir) {
    auto presence = sys::inspect_own_file(draft_dir / kProjectFileName,
                                          {"inspect draft project file", "draft project file must not be a symlink",
                                           "draft project path is not a regular file"});
    if (!presence) {
        return std::unexpected(presence.error());
    }
    return *presence == sys::Presence::Present ? FilePresence::Present : FilePresence::Missing;
}

std::expected<void, DraftIoError> inspect_meta_file(const path& draft_dir) {
    auto presence = sys::inspect_own_file(draft_dir / kMetaFileName,
                                          {"inspect draft metadata file", "draft metadata file must not be a symlink",
                                           "draft metadata path is not a regular file"});
    if (!presence) {
        return std::unexpected(presence.error());
    }
    return {};
}

std::expected<void, DraftIoError> verify_root_unchanged(const path& root, const path& canonical_root) {
    auto found = inspect_root(root);
    if (!found) {
        return std::unexpected(found.error());
    }
    if (!*found) {
        return refuse(Kind::NotFound, "draft root disappeared during the operation", root);
    }
    if (**found != canonical_root) {
        return refuse(Kind::PermissionDenied, "draft root changed during the operation", root);
    }
    return {};
}

std::expected<DraftLocation, DraftIoError> locate_draft(const path& root, const path& project) {
    auto id = parse_project_path(root, project);
    if (!id) {
        return std::unexpected(id.error());
    }
    DraftLocation location{std::move(*id), {}, {}};
    auto canonical_root = inspect_root(root);
    if (!canonical_root) {
        return std::unexpected(canonical_root.error());
    }
    location.canonical_root = std::move(*canonical_root);
    if (!location.canonical_root) {
        return location;
    }
    auto dir = inspect_draft_dir(*location.canonical_root, location.id);
    if (!dir) {
        return std::unexpected(dir.error());
    }
    location.draft_dir = std::move(*dir);
    return location;
}

std::expected<ExistingDraft, DraftIoError> locate_existing_draft(const path& root, const path& project) {
    auto location = locate_draft(root, project);
    if (!location) {
        return std::unexpected(location.error());
    }
    if (!location->canonical_root) {
        return refuse(Kind::NotFound, "draft root does not exist", root);
    }
    if (!location->draft_dir) {
        return refuse(Kind::NotFound, "draft directory does not exist", project);
    }
    return ExistingDraft{std::move(location->id), std::move(*location->canonical_root),
                         std::move(*location->draft_dir)};
}

std::expected<std::optional<path>, DraftIoError> recheck_draft_dir(const path& root, const path& canonical_root,
                                                                   std::string_view id, const path& earlier,
                                                                   std::string_view changed_text,
                                                                   const path& shown_path) {
    if (auto same = verify_root_unchanged(root, canonical_root); !same) {
        return std::unexpected(same.error());
    }
    auto dir = inspect_draft_dir(canonical_root, id);
    if (dir && *dir && **dir != earlier) {
        return refuse(Kind::PermissionDenied, changed_text, shown_path);
    }
    return dir;
}

std::expected<path, DraftIoError> resolve_in_default_root(std::string_view id) {
    if (!is_canonical_draft_id(id)) {
        return std::unexpected(DraftIoError(Kind::InvalidInput, std::string(kNonCanonicalId)));
    }
    const path root = default_root();
    const path project = root / id / kProjectFileName;
    auto draft = locate_existing_draft(root, project);
    if (!draft) {
        return std::unexpected(draft.error());
    }
    auto require_project_file = [&](const path& dir,
                                    std::string_view missing_text) -> std::expected<void, DraftIoError> {
        auto file = inspect_project_file(dir);
        if (!file) {
            return std::unexpected(file.error());
        }
        if (*file == FilePresence::Missing) {
            return refuse(Kind::NotFound, missing_text, project);
        }
        return {};
    };
    if (auto file = require_project_file(draft->draft_dir, "draft project file does not exist"); !file) {
        return std::unexpected(file.error());
    }
    auto again = recheck_draft_dir(root, draft->canonical_root, id, draft->draft_dir,
                                   "draft directory changed during resolution", project);
    if (!again) {
        return std::unexpected(again.error());
    }
    if (!*again) {
        return refuse(Kind::NotFound, "draft directory disappeared during resolution", project);
    }
    if (auto file = require_project_file(**again, "draft project file disappeared during resolution"); !file) {
        return std::unexpected(file.error());
    }
    if (auto same = verify_root_unchanged(root, draft->canonical_root); !same) {
        return std::unexpected(same.error());
    }
    return project;
}

std::expected<bool, DraftIoError> tombstone_and_remove(const path& canonical_root, const path& draft_dir,
                                                       const Seams& seams) {
    if (draft_dir.parent_path() != canonical_root) {
        return refuse(Kind::PermissionDenied, "refusing to tombstone a directory outside the draft root", draft_dir);
    }
    auto status = sys::own_status(draft_dir);
    if (!status) {
        if (status.error() == ENOENT) {
            return false;
        }
        return wrap("inspect draft before tombstoning", draft_dir, status.error());
    }
    if (sys::is_link(*status) || !sys::is_directory(*status)) {
        return refuse(Kind::PermissionDenied, "draft changed before tombstoning", draft_dir);
    }
    for (int attempt = 0; attempt < kTombstoneAttempts; ++attempt) {
        const path tombstone = canonical_root / (std::string(kTombstonePrefix) + unique_name_suffix());
        auto occupied = sys::own_status(tombstone);
        if (occupied) {
            continue;
        }
        if (occupied.error() != ENOENT) {
            return wrap("inspect prospective draft tombstone", tombstone, occupied.error());
        }
        const int renamed = sys::rename(seams, draft_dir, tombstone);
        if (renamed == 0) {
            if (auto cleaned = clean_tombstone(canonical_root, tombstone, seams); !cleaned) {
                sys::warn(kIdentityLog, "draft deletion committed but tombstone cleanup failed",
                          {{"path", message_path_text(tombstone)}, {"error", cleaned.error().message()}});
            }
            return true;
        }
        if (renamed == ENOENT) {
            auto again = sys::own_status(draft_dir);
            if (!again && again.error() == ENOENT) {
                return false;
            }
        }
        return wrap("rename draft to tombstone", draft_dir, renamed);
    }
    return std::unexpected(DraftIoError(Kind::AlreadyExists, "could not allocate a unique draft tombstone"));
}

std::expected<void, DraftIoError> clean_tombstone(const path& canonical_root, const path& tombstone,
                                                  const Seams& seams) {
    if (tombstone.parent_path() != canonical_root) {
        return refuse(Kind::PermissionDenied, "refusing to clean a tombstone outside the draft root", tombstone);
    }
    auto status = sys::own_status(tombstone);
    if (!status) {
        return wrap("inspect draft tombstone", tombstone, status.error());
    }
    if (sys::is_link(*status) || !sys::is_directory(*status)) {
        return refuse(Kind::PermissionDenied, "draft tombstone is not a real directory", tombstone);
    }
    if (auto removed = sys::remove_tree(seams, tombstone); !removed) {
        return wrap("recursively remove draft tombstone", tombstone, removed.error());
    }
    return {};
}

}  // namespace morvane::desktop::drafts
