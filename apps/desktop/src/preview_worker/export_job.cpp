#include "morvane/core/log.hpp"
#include "morvane/render/export.hpp"
#include "preview_worker/handlers.hpp"

#include <cmath>
#include <system_error>
#include <thread>

namespace morvane::desktop::export_job {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::export_job"); }

void post(const UiLink& link, ::morvane::render::ExportStatus status) {
    if (auto posted = link.ui->export_status(std::move(status)); !posted) {
        log()->error("failed to publish export state to UI: {}", posted.error());
    }
}

std::uint32_t even(std::uint32_t side) { return std::max<std::uint32_t>(side & ~std::uint32_t{1}, 2); }

}  // namespace

::morvane::render::ExportSettings export_settings(const models::Project& project, std::optional<std::uint32_t> height,
                                                  std::optional<std::uint32_t> fps) {
    const models::CanvasSize canvas = project.canvas_size();
    ::morvane::render::ExportSettings settings{canvas.width, canvas.height, project.timeline.frame_rate.num,
                                               project.timeline.frame_rate.den};
    if (height && canvas.height > 0) {
        const double width = std::round(static_cast<double>(*height) * canvas.width / canvas.height);
        settings.width = width < 3 ? 2 : static_cast<std::uint32_t>(width);
        settings.height = *height;
    }
    if (fps) {
        settings.num = static_cast<std::int32_t>(*fps);
        settings.den = 1;
    }
    settings.width = even(settings.width);
    settings.height = even(settings.height);
    return settings;
}

void start_export(WorkerContext& ctx, command::StartExport&& cmd) {
    const std::shared_ptr<ExportSlots> slots = ctx.export_slots;
    if (slots->running.exchange(true)) {
        log()->warn("export refused: a job is already running");
        return;
    }
    slots->cancel.store(false);
    ::morvane::render::ExportJob job{
        std::move(cmd.path),
        ctx.engine.project(),
        export_settings(ctx.engine.project(), cmd.resolution, cmd.fps),
        std::shared_ptr<std::atomic<bool>>(slots, &slots->cancel),
        std::shared_ptr<std::atomic<bool>>(slots, &slots->running),
        [ui = ctx.link.ui](::morvane::render::ExportStatus status) {
            post(UiLink{ui, std::nullopt, std::nullopt}, std::move(status));
        },
    };
    post(ctx.link, ::morvane::render::ExportStatus{"", 0, 0, true, false, false});
    try {
        std::thread(::morvane::render::run_job, std::move(job)).detach();
    } catch (const std::system_error& error) {
        log()->error("failed to spawn export thread: {}", error.what());
        slots->running.store(false);
        post(ctx.link, ::morvane::render::ExportStatus{std::string("Export failed to start: ") + error.what(), 0, 0,
                                                       false, false, true});
    }
}

}  // namespace morvane::desktop::export_job
