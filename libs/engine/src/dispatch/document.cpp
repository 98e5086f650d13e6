// Dispatch of the commands on the project as a whole: its name and canvas, media, project files
// and templates.
#include <filesystem>
#include <system_error>

#include "dispatch/commands.hpp"
#include "dispatch/steps.hpp"
#include "morvane/models/persist/project_file.hpp"

namespace morvane::engine::dispatching {
namespace {

Result read_project(ApplyContext& ctx, const std::filesystem::path& path, bool check_media) {
    auto loaded = models::persist::load_project(path);
    if (!loaded) {
        return std::unexpected(EngineError(std::move(loaded.error())));
    }
    if (check_media) {
        for (const auto& [id, source] : loaded->media_pool) {
            std::error_code error;
            const auto status = std::filesystem::status(source.path, error);
            if (error || !std::filesystem::exists(status)) {
                return std::unexpected(EngineError(EngineError::MediaNotFound{source.path}));
            }
        }
    }
    ctx.project = std::move(*loaded);
    ctx.project_path = path;
    ctx.history.clear();
    if (check_media) {
        return Dispatched{ApplyOutcome{ApplyOutcome::Opened{}}, nullptr};
    }
    return Dispatched{ApplyOutcome{ApplyOutcome::Loaded{}}, nullptr};
}

}  // namespace

Result run(cmd::SetProjectName&& c, ApplyContext& ctx) {
    return edited(Change::UpdatedProject, {}, act::set_project_name(ctx.project, std::move(c.name)));
}
Result run(cmd::SetCanvas&& c, ApplyContext& ctx) {
    return edited(Change::UpdatedCanvas, {},
                  act::set_canvas(ctx.project, models::CanvasSettings{c.aspect, c.background}));
}
Result run(cmd::ImportMedia&& c, ApplyContext& ctx) { return act::import_media(ctx.project, c); }
Result run(cmd::RemoveMedia&& c, ApplyContext& ctx) {
    auto entry = act::remove_media(ctx.project, c.media);
    if (!entry) {
        return std::unexpected(std::move(entry.error()));
    }
    return Dispatched{ApplyOutcome{ApplyOutcome::RemovedMedia{c.media}}, std::move(*entry)};
}
Result run(cmd::SaveProject&& c, ApplyContext& ctx) {
    if (auto saved = models::persist::save_project(ctx.project, c.path); !saved) {
        return std::unexpected(EngineError::io(saved.error().cause(), saved.error().message()));
    }
    ctx.project_path = std::move(c.path);
    return Dispatched{ApplyOutcome{ApplyOutcome::Saved{}}, nullptr};
}
Result run(cmd::OpenProject&& c, ApplyContext& ctx) { return read_project(ctx, c.path, /*check_media=*/true); }
Result run(cmd::LoadProject&& c, ApplyContext& ctx) { return read_project(ctx, c.path, /*check_media=*/false); }
Result run(cmd::Relink&& c, ApplyContext& ctx) { return act::relink(ctx.project, c); }
Result run(cmd::Export&&, ApplyContext&) {
    return std::unexpected(EngineError(EngineError::Export{"export is handled by Engine::apply, not dispatch"}));
}
Result run(cmd::SaveAsTemplate&& c, ApplyContext& ctx) { return act::save_as_template(ctx.project, std::move(c)); }
Result run(cmd::ApplyTemplate&& c, ApplyContext& ctx) { return act::apply_template(ctx, c); }

}  // namespace morvane::engine::dispatching
