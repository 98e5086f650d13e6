#include <cstdint>
#include <string>

#include "morvane/core/utf8.hpp"
#include "morvane/core/json_writer.hpp"
#include "morvane/models/persist/project_file.hpp"
#include "morvane/models/persist/project_records.hpp"

namespace morvane::models::persist {

namespace {

using core::ReplaceError;
using core::ReplaceStage;
using Kind = SaveError::Kind;

std::string with(std::string_view context, const std::error_code& error) {
    return std::string(context) + ": " + error.message();
}

// The failure of a replacement in the words of a project save, with the kind of error it carries.
SaveError save_error(const ReplaceError& e) {
    const std::string rename = e.rename_error.message();
    auto io = [](std::string text, std::error_code cause) { return SaveError(Kind::Io, std::move(text), cause); };
    auto refused = [](std::string_view text) { return SaveError(Kind::InvalidInput, std::string(text)); };
    auto backup_failed = [&](SaveError b) {
        return SaveError(
            b.kind(),
            "atomic project replacement failed (" + rename + "); rollback backup creation also failed: " + b.message(),
            b.cause());
    };
    SaveError error = [&]() -> SaveError {
        switch (e.stage) {
            case ReplaceStage::inspect_destination:
            case ReplaceStage::install_inspect_failed:
                return io(with("could not inspect the project destination", e.error), e.error);
            case ReplaceStage::destination_is_symlink:
                return refused("refusing to save through a symbolic-link project destination");
            case ReplaceStage::destination_not_regular: return refused("project destination is not a regular file");
            case ReplaceStage::no_parent: return refused("project destination has no parent directory");
            case ReplaceStage::no_file_name: return refused("project destination has no file name");
            case ReplaceStage::create_temp:
                return io(with("could not create a temporary project file", e.error), e.error);
            case ReplaceStage::temp_exhausted:
                return SaveError(Kind::AlreadyExists, "could not allocate a unique temporary project file", e.error);
            case ReplaceStage::write_temp: return io(with("could not write the temporary project", e.error), e.error);
            case ReplaceStage::preserve_permissions:
                return io(with("could not preserve project file permissions", e.error), e.error);
            case ReplaceStage::sync_temp: return io(with("could not sync the temporary project", e.error), e.error);
            case ReplaceStage::sync_folder:
                return io(with("could not sync the project folder after installing the new project", e.error), e.error);
            case ReplaceStage::install_destination_absent:
                return io(with("could not atomically install the new project", e.rename_error), e.rename_error);
            case ReplaceStage::backup_create_failed:
                return backup_failed(io(with("could not create a rollback backup for the project", e.error), e.error));
            case ReplaceStage::backup_exhausted:
                return backup_failed(SaveError(Kind::AlreadyExists,
                                               "could not allocate a unique rollback backup for the project", e.error));
            case ReplaceStage::move_to_backup_failed:
                return io("atomic project replacement failed (" + rename +
                              "); moving the existing project to a rollback backup also failed: " + e.error.message() +
                              "; the existing project was left in place",
                          e.error);
            case ReplaceStage::install_restored:
                return io(with("could not install the new project after creating a rollback backup", e.error) +
                              "; the original project was restored",
                          e.error);
            case ReplaceStage::install_rollback_failed:
                return io(with("could not install the new project after creating a rollback backup", e.error) +
                              "; restoring the original project failed: " + e.rollback_error.message() +
                              "; the original project was retained in a sibling backup",
                          e.error);
        }
        return io(with("could not save the project", e.error), e.error);
    }();
    std::string message = error.message();
    if (e.rollback_sync_error) {
        message += "; syncing the project folder after the restore also failed: " + e.rollback_sync_error->message();
    }
    if (e.backup_cleanup_error) {
        message += "; empty rollback-backup cleanup also failed: " + e.backup_cleanup_error->message() +
                   "; an empty sibling directory may remain";
    }
    if (e.temp_cleanup_error) {
        message += "; temporary project cleanup also failed: " + e.temp_cleanup_error->message() +
                   "; a temporary sibling may remain";
    }
    return SaveError(error.kind(), std::move(message), error.cause());
}

}  // namespace

std::expected<std::string, SaveError> project_text(const Project& project) {
    ProjectSchema schema = ProjectSchema::current();
    schema.extensions = project.schema.extensions;
    core::json::Writer w;
    write_project_with_schema(w, project, schema);
    auto text = std::move(w).finish();
    if (!text) return std::unexpected(SaveError(Kind::Other, text.error().message()));
    // A string that is not UTF-8 would make a file that no load accepts: refuse it here, while
    // the file on disk is still the previous one.
    if (!core::is_valid_utf8(*text)) {
        return std::unexpected(SaveError(Kind::Other, "project contains text that is not valid UTF-8"));
    }
    text->push_back('\n');
    return std::move(*text);
}

std::expected<void, SaveError> write_atomically(const std::filesystem::path& destination, std::string_view bytes,
                                                core::FileSystem& fs) {
    const core::ReplaceOptions options{
        .naming = {.stem = ".morvane-project-"},
        .backup = core::BackupKind::directory_holding_original,
        .new_file_mode = 0666,
        .fs = &fs,
    };
    auto replaced = core::replace_file(destination, bytes, options);
    if (!replaced) return std::unexpected(save_error(replaced.error()));
    return {};
}

std::expected<void, SaveError> save_project(const Project& project, const std::filesystem::path& destination,
                                            core::FileSystem& fs) {
    auto text = project_text(project);
    if (!text) return std::unexpected(std::move(text.error()));
    return write_atomically(destination, *text, fs);
}

}  // namespace morvane::models::persist
