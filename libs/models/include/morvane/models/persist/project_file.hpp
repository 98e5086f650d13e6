// Project files on disk: loading one (envelope of older files, schema check and migration, the
// record read, then the cross-references a hand edit can break) and saving one so that the file
// holds either the whole previous text or the whole new one, whatever happens during the write.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "morvane/core/atomic_file.hpp"
#include "morvane/core/json_value.hpp"
#include "morvane/models/error.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/project_schema.hpp"

namespace morvane::models::persist {

// ---- Loading ----

// Older files wrap the project as {"version": n, "project": {...}} without a schema: the document
// becomes the inner value, which gets n as its bare schema version when it has none (or when its
// schema record says version 0). Any other document is left as it is. Never fails.
void unwrap_legacy_envelope(core::json::Value& document);

// The value under "schema", else under "schema_version": "missing schema" without either,
// "invalid schema: …" when it reads in no form (both InvalidProjectFile).
std::expected<ProjectSchema, ModelError> read_schema(const core::json::Value& document);

// Kind "morvane.project" with version 1 or 2; else UnsupportedSchema against the current one.
std::expected<void, ModelError> check_project_schema(const ProjectSchema& schema);

// What a hand-edited file can contradict: each map key against the id of its record, the lane
// order against the tracks, each clip on one track only, the markers in (tick, id) order with
// unique ids. A contradiction fails with InvalidProjectFile; the clip index, which the tracks
// determine, is rebuilt from them. A project the system wrote passes unchanged.
std::expected<void, ModelError> check_references(Project& project);

// The whole text of a project file to a project: every step of load_project after reading the
// file. Any thread.
std::expected<Project, ModelError> parse_project(std::string_view text);

// Reads the file (a regular file of UTF-8 text) and parses it. Changes nothing on disk; only the
// id counters move. Any thread.
std::expected<Project, ModelError> load_project(const std::filesystem::path& path);

// ---- Saving ----

class SaveError {
public:
    enum class Kind {
        Other,          // the text could not be written (a path that is not UTF-8)
        InvalidInput,   // the destination was refused before anything was created
        AlreadyExists,  // every sibling name tried was taken
        Io,             // a file-system call failed: cause() holds its error
    };

    SaveError(Kind kind, std::string message, std::error_code cause = {})
        : kind_(kind), message_(std::move(message)), cause_(cause) {}

    Kind kind() const noexcept { return kind_; }
    const std::string& message() const noexcept { return message_; }
    std::error_code cause() const noexcept { return cause_; }

private:
    Kind kind_;
    std::string message_;
    std::error_code cause_;
};

// The bytes of the project's file: the current schema (with the project's own extensions) in
// place of the stored one, pretty-printed, one final line feed. The project is not changed.
std::expected<std::string, SaveError> project_text(const Project& project);

// Replaces `destination` with exactly `bytes` through a hidden ".morvane-project-tmp-…" sibling
// (rolling back through a ".morvane-project-backup-…" directory when the direct rename fails).
// A symbolic link or anything but a regular file at the destination is refused. `fs` is the
// seam through which tests make single calls fail.
std::expected<void, SaveError> write_atomically(const std::filesystem::path& destination, std::string_view bytes,
                                                core::FileSystem& fs = core::FileSystem::real());

// project_text, then write_atomically. A text that cannot be written touches no file.
std::expected<void, SaveError> save_project(const Project& project, const std::filesystem::path& destination,
                                            core::FileSystem& fs = core::FileSystem::real());

}  // namespace morvane::models::persist
