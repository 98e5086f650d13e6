#include "drafts/meta.hpp"

#include "drafts/sys.hpp"

#include "morvane/core/unicode_space.hpp"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace morvane::desktop::drafts {
namespace {

using Kind = DraftIoError::Kind;
using json = nlohmann::json;

constexpr std::string_view kMetaLog = "morvane_desktop::drafts::meta";
constexpr int kUniqueNameAttempts = 128;

// Accepts exactly one JSON object holding exactly one string member "name"; other members are
// skipped whatever they hold.
class NameReader : public nlohmann::json_sax<json> {
public:
    std::optional<std::string> name;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool string(string_t& text) override {
        if (expecting_name_) {
            expecting_name_ = false;
            name = std::move(text);
            return true;
        }
        return value();
    }
    bool start_object(std::size_t) override {
        if (depth_ == 0) {
            if (started_) {
                return false;
            }
            started_ = true;
        } else if (!value()) {
            return false;
        }
        ++depth_;
        return true;
    }
    bool key(string_t& text) override {
        if (depth_ == 1 && text == "name") {
            if (seen_name_) {
                return false;
            }
            seen_name_ = true;
            expecting_name_ = true;
        }
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (!value()) {
            return false;
        }
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Any value other than the name's string: refused at the top level or in place of the name.
    bool value() {
        if (depth_ == 0 && !started_) {
            return false;
        }
        return !std::exchange(expecting_name_, false);
    }

    int depth_ = 0;
    bool started_ = false;
    bool seen_name_ = false;
    bool expecting_name_ = false;
};

std::optional<std::string> parse_meta_name(std::string_view bytes) {
    NameReader reader;
    if (!json::sax_parse(bytes, &reader, json::input_format_t::json, true) || !reader.name) {
        return std::nullopt;
    }
    return std::move(reader.name);
}

std::unexpected<DraftIoError> refuse(Kind kind, std::string_view text, const path& target) {
    return std::unexpected(DraftIoError::refusal(kind, text, target));
}

std::string label_text(std::string_view label, std::string_view rest) { return std::string(label) + std::string(rest); }

}  // namespace

std::string bound_name(std::string_view text) {
    if (text.size() <= kMaxDraftNameBytes) {
        return std::string(text);
    }
    std::size_t cut = kMaxDraftNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut));
}

std::string read_draft_name(const path& draft_dir) {
    const std::string fallback(kDefaultDraftName);
    auto file = sys::open_for_reading(draft_dir / kMetaFileName);
    if (!file) {
        return fallback;
    }
    struct stat st {};
    if (::fstat(file->get(), &st) != 0 || !sys::is_regular(st) || st.st_size > static_cast<off_t>(kMaxMetaBytes)) {
        return fallback;
    }
    std::string bytes(kMaxMetaBytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        auto got = sys::read_some(file->get(), bytes.data() + filled, bytes.size() - filled);
        if (!got) {
            return fallback;
        }
        if (*got == 0) {
            break;
        }
        filled += *got;
    }
    if (filled > kMaxMetaBytes) {
        return fallback;
    }
    bytes.resize(filled);
    auto name = parse_meta_name(bytes);
    if (!name) {
        return fallback;
    }
    std::string bounded = bound_name(*name);
    return core::is_blank(bounded) ? fallback : bounded;
}

std::expected<std::string, DraftIoError> encode_meta(const DraftMeta& meta) {
    try {
        return json{{"name", bound_name(meta.name)}}.dump();
    } catch (const json::exception& error) {
        return std::unexpected(DraftIoError(Kind::InvalidData, error.what()));
    }
}

std::expected<TransactionalFile, DraftIoError> create_transactional_file(const path& dir, std::string_view purpose,
                                                                         const Seams& seams) {
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        const path candidate = dir / ("." + std::string(purpose) + "-" + unique_name_suffix() + ".tmp");
        auto file = sys::create_new_file(seams, candidate);
        if (file) {
            return TransactionalFile{candidate, std::move(*file)};
        }
        if (file.error() != EEXIST) {
            return std::unexpected(DraftIoError::wrapped("create transactional draft file", candidate, file.error()));
        }
    }
    return std::unexpected(DraftIoError(Kind::AlreadyExists, "could not allocate a unique transactional draft file"));
}

std::expected<FilePresence, DraftIoError> inspect_meta_path(const path& target, std::string_view label) {
    auto presence = sys::inspect_own_file(target, {"inspect metadata file", label_text(label, " must not be a symlink"),
                                                   label_text(label, " is not a regular file")});
    if (!presence) {
        return std::unexpected(presence.error());
    }
    return *presence == sys::Presence::Present ? FilePresence::Present : FilePresence::Missing;
}

std::expected<void, DraftIoError> ensure_meta_absent(const path& target, std::string_view label) {
    auto status = sys::own_status(target);
    if (status) {
        return refuse(Kind::AlreadyExists, label_text(label, " unexpectedly exists"), target);
    }
    if (status.error() != ENOENT) {
        return std::unexpected(DraftIoError::wrapped("inspect metadata path", target, status.error()));
    }
    return {};
}

std::expected<path, DraftIoError> allocate_meta_backup(const path& destination) {
    if (!destination.has_parent_path()) {
        return refuse(Kind::InvalidInput, "metadata destination has no parent directory", destination);
    }
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        const path candidate = destination.parent_path() / (".meta-backup-" + unique_name_suffix());
        auto status = sys::own_status(candidate);
        if (!status) {
            if (status.error() == ENOENT) {
                return candidate;
            }
            return std::unexpected(
                DraftIoError::wrapped("inspect prospective metadata rollback backup", candidate, status.error()));
        }
    }
    return std::unexpected(DraftIoError(Kind::AlreadyExists, "could not allocate a unique metadata rollback backup"));
}

namespace {

constexpr std::string_view kTemporaryLabel = "metadata temporary file";
constexpr std::string_view kDestinationLabel = "metadata destination";
constexpr std::string_view kBackupLabel = "metadata rollback backup";

// Succeeds when the path holds a plain file; missing becomes a not-found refusal with `missing_text`.
std::expected<void, DraftIoError> require_meta_file(const path& target, std::string_view label,
                                                    std::string_view missing_text) {
    auto presence = inspect_meta_path(target, label);
    if (!presence) {
        return std::unexpected(presence.error());
    }
    if (*presence == FilePresence::Missing) {
        return refuse(Kind::NotFound, missing_text, target);
    }
    return {};
}

// Clears what writes by ended processes left in the draft directory: their staged files, and
// their rollback backups once "meta.json" is present. A write killed between moving "meta.json"
// aside and publishing left it missing with one backup: that backup is put back first. Best
// effort; what cannot be listed or removed stays for a later write.
void clear_meta_leftovers(const Seams& seams, const path& dir) {
    auto names = seams.files().list_directory(dir);
    if (!names) {
        return;
    }
    auto dead = [](std::string_view name, std::string_view prefix, std::string_view suffix) {
        auto writer = hidden_name_writer(name, prefix, suffix);
        return writer && !core::process_running(*writer);
    };
    std::vector<path> backups;
    for (const std::string& name : *names) {
        if (dead(name, ".meta-write-", ".tmp")) {
            sys::remove_file(dir / name);
        } else if (dead(name, ".meta-backup-", "")) {
            backups.push_back(dir / name);
        }
    }
    const path meta = dir / kMetaFileName;
    auto present = inspect_meta_path(meta, kDestinationLabel);
    if (!present) {
        return;
    }
    if (*present == FilePresence::Missing && backups.size() == 1) {
        if (sys::rename(seams, backups.front(), meta) == 0) {
            sys::sync_directory(seams, dir);
            sys::warn(kMetaLog, "an interrupted metadata write was rolled back", {{"path", message_path_text(meta)}});
        }
        return;
    }
    if (*present == FilePresence::Present) {
        for (const path& backup : backups) {
            sys::remove_file(backup);
        }
    }
}

void remove_committed_backup(const path& destination, const path& backup) {
    auto cleanup = [&]() -> std::expected<void, DraftIoError> {
        if (auto found = require_meta_file(destination, "committed metadata destination",
                                           "committed metadata destination disappeared");
            !found) {
            return found;
        }
        auto presence = inspect_meta_path(backup, kBackupLabel);
        if (!presence) {
            return std::unexpected(presence.error());
        }
        if (*presence == FilePresence::Present) {
            if (int error = sys::remove_file(backup)) {
                return std::unexpected(DraftIoError::wrapped("remove metadata rollback backup", backup, error));
            }
        }
        return {};
    }();
    if (!cleanup) {
        sys::warn(kMetaLog, "metadata committed but rollback backup cleanup failed",
                  {{"path", message_path_text(backup)}, {"error", cleanup.error().message()}});
    }
}

}  // namespace

std::expected<void, DraftIoError> publish_meta(const path& temporary, const path& destination, const Seams& seams) {
    if (temporary.parent_path() != destination.parent_path()) {
        return refuse(Kind::InvalidInput, "metadata temporary file is not beside its destination", temporary);
    }
    if (auto found = require_meta_file(temporary, kTemporaryLabel, "metadata temporary file does not exist"); !found) {
        return found;
    }
    // The checks each step of the fallback makes right before it, and what stopped a step.
    std::map<core::FallbackStep, DraftIoError> stopped;
    auto check = [&](core::FallbackStep step, const path& backup) -> std::error_code {
        auto result = [&]() -> std::expected<void, DraftIoError> {
            switch (step) {
                case core::FallbackStep::inspect_destination:
                    if (auto existing = inspect_meta_path(destination, kDestinationLabel); !existing) {
                        return std::unexpected(existing.error());
                    }
                    return {};
                case core::FallbackStep::move_aside:
                    if (auto found =
                            require_meta_file(temporary, kTemporaryLabel,
                                              "metadata temporary file disappeared before fallback publication");
                        !found) {
                        return found;
                    }
                    if (auto found = require_meta_file(destination, kDestinationLabel,
                                                       "metadata destination disappeared before fallback publication");
                        !found) {
                        return found;
                    }
                    return ensure_meta_absent(backup, kBackupLabel);
                case core::FallbackStep::install:
                    if (auto found = require_meta_file(backup, kBackupLabel,
                                                       "metadata rollback backup disappeared before publication");
                        !found) {
                        return found;
                    }
                    return ensure_meta_absent(destination, kDestinationLabel);
                case core::FallbackStep::restore:
                    if (auto found = require_meta_file(backup, kBackupLabel, "metadata rollback backup is missing");
                        !found) {
                        return found;
                    }
                    return ensure_meta_absent(destination, "metadata rollback destination");
            }
            return {};
        }();
        if (!result) {
            stopped.insert_or_assign(step, result.error());
            return std::make_error_code(std::errc::operation_canceled);
        }
        return {};
    };
    const core::ReplaceOptions options{
        .naming = {.make = [](std::string_view) { return ".meta-backup-" + unique_name_suffix(); }},
        .backup = core::BackupKind::renamed_file,
        .fs = &seams.files(),
        .check = check,
        .remove_backup = [&](const path& backup) { remove_committed_backup(destination, backup); },
    };
    auto installed = core::install_file(temporary, destination, options);
    if (installed) {
        return {};
    }
    const core::ReplaceError& e = installed.error();
    const std::string e1 = e.rename_error.message();
    const auto os = [](const std::error_code& error) { return error.value(); };
    auto replacement_failed = [&](const DraftIoError& cause, std::string_view what, std::string_view rest) {
        return std::unexpected(DraftIoError(cause.kind(),
                                            "atomic metadata replacement failed (" + e1 + "); " + std::string(what) +
                                                cause.message() + std::string(rest),
                                            cause.os_error()));
    };
    switch (e.stage) {
        case core::ReplaceStage::install_inspect_failed:
            if (auto it = stopped.find(core::FallbackStep::inspect_destination); it != stopped.end()) {
                return std::unexpected(it->second);
            }
            return std::unexpected(DraftIoError::wrapped("inspect metadata file", destination, os(e.error)));
        case core::ReplaceStage::install_destination_absent:
            return std::unexpected(
                DraftIoError::wrapped("publish draft metadata with atomic rename", destination, os(e.rename_error)));
        case core::ReplaceStage::backup_create_failed:
            return replacement_failed(
                DraftIoError::wrapped("inspect prospective metadata rollback backup", e.backup_path, os(e.error)),
                "could not allocate a rollback backup: ", "");
        case core::ReplaceStage::backup_exhausted:
            return replacement_failed(
                DraftIoError(Kind::AlreadyExists, "could not allocate a unique metadata rollback backup"),
                "could not allocate a rollback backup: ", "");
        case core::ReplaceStage::move_to_backup_failed:
            if (auto it = stopped.find(core::FallbackStep::move_aside); it != stopped.end()) {
                return std::unexpected(it->second);
            }
            return replacement_failed(DraftIoError::from_os(os(e.error)),
                                      "moving the existing metadata to a rollback backup also failed: ",
                                      "; the existing metadata was left in place");
        case core::ReplaceStage::install_restored:
        case core::ReplaceStage::install_rollback_failed: {
            // A check that stopped the publication or the restore is that step's failure.
            auto install_stop = stopped.find(core::FallbackStep::install);
            auto restore_stop = stopped.find(core::FallbackStep::restore);
            const DraftIoError e4 =
                install_stop != stopped.end()
                    ? install_stop->second
                    : DraftIoError::wrapped("publish replacement metadata", destination, os(e.error));
            std::string text =
                "could not publish replacement metadata after backing up the existing file: " + e4.message();
            if (e.stage == core::ReplaceStage::install_restored) {
                text += "; the original metadata was restored";
                if (e.rollback_sync_error) {
                    text += "; " + DraftIoError::wrapped("sync draft metadata folder", destination.parent_path(),
                                                         os(*e.rollback_sync_error))
                                       .message();
                }
            } else {
                const DraftIoError e5 =
                    restore_stop != stopped.end()
                        ? restore_stop->second
                        : DraftIoError::wrapped("restore metadata rollback backup", destination, os(e.rollback_error));
                text += "; restoring the original metadata failed: " + e5.message() +
                        "; the original metadata was retained at '" + message_path_text(e.backup_path) + "'";
            }
            return std::unexpected(DraftIoError(e4.kind(), text, e4.os_error()));
        }
        case core::ReplaceStage::sync_folder:
            return std::unexpected(
                DraftIoError::wrapped("sync draft metadata folder", destination.parent_path(), os(e.error)));
        default: return std::unexpected(DraftIoError(Kind::Other, e.message()));
    }
}

std::expected<void, DraftIoError> write_meta(const path& root, const path& project, std::string_view name,
                                             const Seams& seams) {
    auto location = locate_existing_draft(root, project);
    if (!location) {
        return std::unexpected(location.error());
    }
    const path& c = location->canonical_root;
    const path& d = location->draft_dir;
    if (auto file = inspect_project_file(d); !file) {
        return std::unexpected(file.error());
    }
    if (auto meta = inspect_meta_file(d); !meta) {
        return meta;
    }
    auto encoded = encode_meta(DraftMeta{std::string(name)});
    if (!encoded) {
        return std::unexpected(encoded.error());
    }
    if (encoded->size() > kMaxMetaBytes) {
        return std::unexpected(DraftIoError(Kind::InvalidData, "bounded draft metadata exceeded its size limit"));
    }
    clear_meta_leftovers(seams, d);
    auto staged = create_transactional_file(d, "meta-write", seams);
    if (!staged) {
        return std::unexpected(staged.error());
    }
    const path temporary = staged->file_path;

    auto outcome = [&]() -> std::expected<void, DraftIoError> {
        if (auto written = sys::write_all(seams, staged->file.get(), *encoded, temporary); !written) {
            staged->file.reset();
            return std::unexpected(DraftIoError::wrapped("write draft metadata", temporary, written.error()));
        }
        const int synced = sys::sync(seams, staged->file.get(), temporary);
        const int closed = sys::close(seams, staged->file);
        if (synced != 0) {
            return std::unexpected(DraftIoError::wrapped("sync draft metadata", temporary, synced));
        }
        if (closed != 0) {
            return std::unexpected(DraftIoError::wrapped("close draft metadata", temporary, closed));
        }
        if (seams.before_recheck) {
            seams.before_recheck(commit::kMetaPublication, d);
        }
        auto again =
            recheck_draft_dir(root, c, location->id, d, "draft directory changed before metadata publication", project);
        if (!again) {
            return std::unexpected(again.error());
        }
        if (!*again) {
            return refuse(Kind::NotFound, "draft directory disappeared before metadata publication", project);
        }
        if (auto file = inspect_project_file(**again); !file) {
            return std::unexpected(file.error());
        }
        if (auto meta = inspect_meta_file(**again); !meta) {
            return meta;
        }
        return publish_meta(temporary, **again / kMetaFileName, seams);
    }();

    if (!outcome) {
        if (int error = sys::remove_file(temporary); error != 0 && error != ENOENT) {
            sys::warn(kMetaLog, "failed to remove a staged metadata file",
                      {{"path", message_path_text(temporary)}, {"error", DraftIoError::from_os(error).message()}});
        }
    }
    return outcome;
}

}  // namespace morvane::desktop::drafts
