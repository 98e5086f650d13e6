#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "morvane/core/atomic_file.hpp"
#include "morvane/core/json_parse.hpp"
#include "morvane/core/utf8.hpp"
#include "morvane/core/unique_fd.hpp"
#include "morvane/models/persist/project_file.hpp"
#include "morvane/models/persist/template_records.hpp"
#include "morvane/models/template.hpp"
#include "template/bundle_install.hpp"

namespace morvane::models {
namespace {

std::unexpected<ModelError> invalid_file(std::string text) {
    return std::unexpected(ModelError(ModelError::InvalidProjectFile{std::move(text)}));
}

// The whole file, which must be a regular file: a FIFO or a device is refused before a read
// could block. A folder reads as the system's own "Is a directory".
std::expected<std::string, std::string> read_regular_file(const std::filesystem::path& path) {
    auto text = core::read_regular_file(path.native());
    if (!text) return std::unexpected(core::read_error_text(text.error()));
    return std::move(*text);
}

}  // namespace

std::expected<void, TemplateSaveError> Template::save(const std::filesystem::path& path) const {
    core::json::Writer writer;
    persist::write_template_with_schema(writer, *this, current_schema());
    auto text = std::move(writer).finish();
    if (!text) return std::unexpected(TemplateSaveError(TemplateSaveError::Kind::Encode, text.error().message()));
    text->push_back('\n');
    const core::ReplaceOptions options{.naming = {.stem = ".morvane-template-"}};
    if (auto replaced = core::replace_file(path, *text, options); !replaced) {
        return std::unexpected(TemplateSaveError(TemplateSaveError::Kind::Write, replaced.error().message()));
    }
    return {};
}

std::expected<Template, ModelError> Template::load(const std::filesystem::path& path) {
    auto text = read_regular_file(path);
    if (!text && path.has_parent_path()) {
        // The folder holding the file may be an installed bundle that an install killed half-way
        // left under a hidden name; put it back and read again.
        struct stat st {};
        if (::lstat(path.parent_path().c_str(), &st) != 0 && errno == ENOENT) {
            templates::detail::repair_destination(path.parent_path(), core::FileSystem::real());
            text = read_regular_file(path);
        }
    }
    if (!text) return invalid_file(std::move(text.error()));
    if (!core::is_valid_utf8(*text)) return invalid_file("stream did not contain valid UTF-8");
    auto document = core::json::parse(*text);
    if (!document) return invalid_file(document.error().message());

    auto schema = persist::read_schema(*document);
    if (!schema) return std::unexpected(std::move(schema.error()));
    const ProjectSchema expected = current_schema();
    if (schema->kind != expected.kind || (schema->version != 1 && schema->version != 2)) {
        return std::unexpected(ModelError(ModelError::UnsupportedSchema{std::move(*schema), expected}));
    }

    auto loaded = read_stored(*document, core::json::Tag<Template>{});
    if (!loaded) return invalid_file(loaded.error().message());
    loaded->schema = std::move(*schema);
    // A template file is as open to hand edits as a project file, and instantiation relies on
    // the same cross-references.
    if (auto references = persist::check_references(loaded->project); !references) {
        return std::unexpected(references.error());
    }
    loaded->project.timeline.normalize_main_track();
    loaded->project.timeline.sort_lanes();
    return std::move(*loaded);
}

}  // namespace morvane::models
