// Media import: one file into the media pool, reusing the entry that already names it.
#include "action/composite.hpp"
#include "import/media_file.hpp"

namespace morvane::engine::action {

ProjectResult import_media(models::Project& project, const cmd::ImportMedia& command) {
    if (const auto existing = project.media_by_path(command.path)) {
        return Dispatched{ApplyOutcome{ApplyOutcome::Imported{*existing}}, nullptr};
    }
    auto source = probe_media_file(command.path);
    if (!source) {
        return std::unexpected(std::move(source.error()));
    }
    const models::MediaId id = project.add_media(std::move(*source));
    return Dispatched{ApplyOutcome{ApplyOutcome::Imported{id}}, remove_media_record(id)};
}

}  // namespace morvane::engine::action
