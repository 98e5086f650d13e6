// Templates: the open project written as a template file, and a template filled with picked
// files replacing the open project.
#include <vector>

#include "action/composite.hpp"
#include "import/media_file.hpp"
#include "morvane/models/template.hpp"

namespace morvane::engine::action {

ProjectResult save_as_template(const models::Project& project, cmd::SaveAsTemplate command) {
    // The template owns a copy: the open project, its history and its counters stay as they are.
    auto made = models::Template::make(project, std::move(command.meta));
    if (!made) {
        return fail(std::move(made.error()));
    }
    // Written through a hidden sibling renamed over the path, so a failed save leaves a template
    // already there whole.
    if (auto saved = made->save(command.path); !saved) {
        return std::unexpected(EngineError::io({}, saved.error().message()));
    }
    return Dispatched{ApplyOutcome{ApplyOutcome::SavedTemplate{}}, nullptr};
}

ProjectResult apply_template(ApplyContext& context, const cmd::ApplyTemplate& command) {
    auto loaded = models::Template::load(command.path);
    if (!loaded) {
        return fail(std::move(loaded.error()));
    }
    // Each pick is resolved and probed before the next is looked at; the first failure ends it.
    std::vector<models::TemplatePick> picked;
    picked.reserve(command.picks.size());
    for (const cmd::TemplatePick& pick : command.picks) {
        auto media = probe_media_file(pick.path);
        if (!media) {
            return std::unexpected(std::move(media.error()));
        }
        picked.push_back(models::TemplatePick{pick.start, std::move(*media)});
    }
    auto filled = loaded->instantiate(picked);
    if (!filled) {
        return fail(std::move(filled.error()));
    }
    context.project = std::move(*filled);
    context.project_path.reset();
    context.history.clear();
    return Dispatched{ApplyOutcome{ApplyOutcome::AppliedTemplate{}}, nullptr};
}

}  // namespace morvane::engine::action
