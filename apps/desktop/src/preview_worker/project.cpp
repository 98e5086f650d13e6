#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include "morvane/core/log.hpp"

namespace morvane::desktop::project {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::project"); }

}  // namespace

std::expected<SavedProject, std::string> save_project(WorkerContext& ctx,
                                                      const std::optional<std::filesystem::path>& path) {
    const std::optional<std::filesystem::path> target = path ? path : ctx.engine.project_path();
    if (!target) {
        return std::unexpected("save project failed: no current project path is bound");
    }
    const std::string shown = target->string();
    auto saved = ctx.engine.apply(engine::cmd::SaveProject{*target});
    if (!saved) {
        const std::string error = saved.error().message();
        std::string text = "save failed for " + shown + ": " + error;
        log()->error("{}", text);
        publish::publish_session_error(ctx.link, "Couldn't save the project to " + shown + ": " + error);
        return std::unexpected(std::move(text));
    }
    if (!std::holds_alternative<engine::ApplyOutcome::Saved>(saved->value)) {
        std::string text = "unexpected save outcome for " + shown + ": " + engine::to_string(*saved);
        log()->error("{}", text);
        return std::unexpected(std::move(text));
    }
    publish::publish_projection(ctx.engine, ctx.link);
    const auto& bound = ctx.engine.project_path();
    if (!bound) {
        return std::unexpected("save reported success for " + shown + " but the engine has no current project path");
    }
    if (!ctx.engine.is_saved()) {
        return std::unexpected("save reported success for " + shown + " but the engine remains dirty");
    }
    return SavedProject{bound->string(), false};
}

}  // namespace morvane::desktop::project
