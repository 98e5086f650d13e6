#include "drafts/fs_ops.hpp"

#include "drafts/identity.hpp"
#include "drafts/meta.hpp"
#include "drafts/sys.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <optional>

#include "morvane/core/utf8.hpp"

namespace morvane::desktop::drafts {
namespace {

using Kind = DraftIoError::Kind;

constexpr std::string_view kFsOpsLog = "morvane_desktop::drafts::fs_ops";
constexpr std::size_t kCopyBufferBytes = 8192;

std::unexpected<DraftIoError> refuse(Kind kind, std::string_view text, const path& target) {
    return std::unexpected(DraftIoError::refusal(kind, text, target));
}

// Checks the freshly made directory; on success the caller owns a draft.
std::expected<NewDraft, DraftIoError> confirm_new_draft(const path& root, const path& canonical_root,
                                                        const std::string& id, const path& created) {
    const path project = root / id / kProjectFileName;
    if (auto parsed = parse_project_path(root, project); !parsed) {
        return std::unexpected(parsed.error());
    }
    if (auto same = verify_root_unchanged(root, canonical_root); !same) {
        return std::unexpected(same.error());
    }
    auto dir = inspect_draft_dir(canonical_root, id);
    if (!dir) {
        return std::unexpected(dir.error());
    }
    if (!*dir) {
        return refuse(Kind::NotFound, "new draft directory disappeared", created);
    }
    return NewDraft{project, canonical_root, **dir};
}

// The name a draft imported from `source` gets: its stem, as UTF-8, bounded.
std::string import_name(const path& source) { return bound_name(core::lossy_utf8(source.stem().native())); }

// Streams the open source into the staged file and syncs it.
std::expected<void, DraftIoError> copy_and_sync(const Seams& seams, int from, TransactionalFile& staged) {
    std::array<char, kCopyBufferBytes> buffer{};
    for (;;) {
        auto got = sys::read_some(from, buffer.data(), buffer.size());
        if (!got) {
            return std::unexpected(DraftIoError::wrapped("copy imported project", staged.file_path, got.error()));
        }
        if (*got == 0) {
            break;
        }
        auto written =
            sys::write_all(seams, staged.file.get(), std::string_view(buffer.data(), *got), staged.file_path);
        if (!written) {
            return std::unexpected(DraftIoError::wrapped("copy imported project", staged.file_path, written.error()));
        }
    }
    const int synced = sys::sync(seams, staged.file.get(), staged.file_path);
    if (synced != 0) {
        return std::unexpected(DraftIoError::wrapped("sync imported project", staged.file_path, synced));
    }
    return {};
}

// Everything between the staged copy's creation and its publication.
std::expected<void, DraftIoError> stage_and_publish(const Seams& seams, int source_fd, const path& root,
                                                    const NewDraft& draft, const std::string& name,
                                                    TransactionalFile& staged) {
    auto copied = copy_and_sync(seams, source_fd, staged);
    const int closed = sys::close(seams, staged.file);
    if (!copied) {
        return copied;
    }
    if (closed != 0) {
        return std::unexpected(DraftIoError::wrapped("close imported project", staged.file_path, closed));
    }
    if (seams.before_recheck) {
        seams.before_recheck(commit::kImportPublication, draft.canonical_dir);
    }
    if (auto meta = write_meta(root, draft.project_path, name, seams); !meta) {
        return meta;
    }
    auto id = parse_project_path(root, draft.project_path);
    if (!id) {
        return std::unexpected(id.error());
    }
    auto dir = recheck_draft_dir(root, draft.canonical_root, *id, draft.canonical_dir,
                                 "new draft directory changed before publication", draft.canonical_dir);
    if (!dir) {
        return std::unexpected(dir.error());
    }
    if (!*dir) {
        return refuse(Kind::NotFound, "new draft directory disappeared before publication", draft.canonical_dir);
    }
    auto existing = inspect_project_file(**dir);
    if (!existing) {
        return std::unexpected(existing.error());
    }
    if (*existing == FilePresence::Present) {
        return refuse(Kind::AlreadyExists, "project destination unexpectedly exists", draft.project_path);
    }
    const path destination = **dir / kProjectFileName;
    if (int error = sys::rename(seams, staged.file_path, destination)) {
        return std::unexpected(DraftIoError::wrapped("publish imported project", destination, error));
    }
    if (int error = sys::sync_directory(seams, **dir)) {
        return std::unexpected(DraftIoError::wrapped("sync imported project folder", **dir, error));
    }
    return {};
}

void clean_up_import(const Seams& seams, const NewDraft& draft, const std::optional<path>& staged) {
    if (staged) {
        if (int error = sys::remove_file(*staged); error != 0 && error != ENOENT) {
            sys::warn(kFsOpsLog, "failed to remove a staged import file",
                      {{"path", message_path_text(*staged)}, {"error", DraftIoError::from_os(error).message()}});
        }
    }
    auto cleaned = clean_failed_import(draft.canonical_root, draft.canonical_dir, seams);
    if (!cleaned) {
        sys::warn(kFsOpsLog, "failed to clean draft after import failure",
                  {{"path", message_path_text(draft.canonical_dir)}, {"error", cleaned.error().message()}});
    } else if (!*cleaned) {
        sys::warn(kFsOpsLog, "failed import draft disappeared before cleanup",
                  {{"path", message_path_text(draft.canonical_dir)}});
    }
}

}  // namespace

std::expected<NewDraft, DraftIoError> create_draft(const path& root, const Seams& seams) {
    auto canonical_root = ensure_root(root);
    if (!canonical_root) {
        return std::unexpected(canonical_root.error());
    }
    for (;;) {
        const std::string id = make_draft_id();
        const path created = *canonical_root / id;
        const int made = sys::make_directory(seams, created);
        if (made == EEXIST) {
            continue;
        }
        if (made != 0) {
            return std::unexpected(DraftIoError::wrapped("create draft directory", created, made));
        }
        auto confirmed = confirm_new_draft(root, *canonical_root, id, created);
        if (!confirmed) {
            if (int error = sys::remove_empty_directory(created)) {
                sys::warn(kFsOpsLog, "failed to clean an uninitialized draft directory",
                          {{"path", message_path_text(created)}, {"error", DraftIoError::from_os(error).message()}});
            }
        }
        return confirmed;
    }
}

std::expected<path, DraftIoError> import_project_file(const path& source, const Seams& seams) {
    auto opened = sys::open_for_reading(source);
    if (!opened) {
        // The open refuses a final link itself; a link is no regular file.
        if (opened.error() == ELOOP) {
            return refuse(Kind::InvalidInput, "import source is not a regular file", source);
        }
        return std::unexpected(DraftIoError::wrapped("open import source", source, opened.error()));
    }
    struct stat st {};
    if (::fstat(opened->get(), &st) != 0) {
        return std::unexpected(DraftIoError::wrapped("inspect import source", source, errno));
    }
    if (!sys::is_regular(st)) {
        return refuse(Kind::InvalidInput, "import source is not a regular file", source);
    }
    const std::string name = import_name(source);
    const path root = default_root();
    auto draft = create_draft(root, seams);
    if (!draft) {
        return std::unexpected(draft.error());
    }
    auto staged = create_transactional_file(draft->canonical_dir, "project-import", seams);
    if (!staged) {
        clean_up_import(seams, *draft, std::nullopt);
        return std::unexpected(staged.error());
    }
    if (auto published = stage_and_publish(seams, opened->get(), root, *draft, name, *staged); !published) {
        clean_up_import(seams, *draft, staged->file_path);
        return std::unexpected(published.error());
    }
    return draft->project_path;
}

std::expected<bool, DraftIoError> clean_failed_import(const path& canonical_root, const path& draft_dir,
                                                      const Seams& seams) {
    if (draft_dir.parent_path() != canonical_root) {
        return refuse(Kind::PermissionDenied, "refusing cleanup outside the canonical draft root", draft_dir);
    }
    auto status = sys::own_status(draft_dir);
    if (!status) {
        if (status.error() == ENOENT) {
            return false;
        }
        return std::unexpected(DraftIoError::wrapped("inspect failed import draft", draft_dir, status.error()));
    }
    if (sys::is_link(*status) || !sys::is_directory(*status)) {
        return refuse(Kind::PermissionDenied, "failed import draft is no longer a real directory", draft_dir);
    }
    if (auto file = inspect_project_file(draft_dir); !file) {
        return std::unexpected(file.error());
    }
    return tombstone_and_remove(canonical_root, draft_dir, seams);
}

}  // namespace morvane::desktop::drafts
