// Relink: a pool entry names another file from now on, with everything the probe finds in it.
#include "action/composite.hpp"
#include "import/media_file.hpp"

namespace morvane::engine::action {

ProjectResult relink(models::Project& project, const cmd::Relink& command) {
    if (project.media(command.media) == nullptr) {
        return fail(models::ModelError::UnknownMedia{command.media});
    }
    auto probed = probe_media_file(command.path);
    if (!probed) {
        return std::unexpected(std::move(probed.error()));
    }
    // The entry keeps its id, so every clip that names it plays the new file; a clip whose range
    // now runs past the file's end is clamped when it is decoded.
    probed->id = command.media;
    project.add_media(std::move(*probed));
    return Dispatched{ApplyOutcome{ApplyOutcome::Relinked{command.media}}, nullptr};
}

}  // namespace morvane::engine::action
