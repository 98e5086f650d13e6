#include "preview_worker/handle.hpp"

#include "morvane/core/log.hpp"
#include "morvane/core/unicode_space.hpp"
#include "morvane/models/retiming.hpp"

#include <utility>

namespace morvane::desktop {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::handle"); }

}  // namespace

std::expected<PreviewWorkerHandle, std::string> PreviewWorkerHandle::spawn(std::size_t history_depth, UiLink link,
                                                                           engine::RendererFactory renderer) {
    auto [startup_reply, startup] = core::reply_channel<PreviewWorkerStartup>();
    auto [sender, receiver] = core::channel<PreviewCommand>();
    auto inputs = std::make_shared<WorkerInputs>(WorkerInputs{std::move(receiver), std::move(startup_reply),
                                                              history_depth, std::move(link), std::move(renderer)});
    auto thread = core::spawn_named("morvane-preview", [inputs] { worker_loop::run(std::move(*inputs)); });
    if (!thread) {
        return std::unexpected(thread.error());
    }
    inputs.reset();
    auto report = startup.recv();
    if (!report) {
        thread->detach();
        return std::unexpected("receiving on an empty and disconnected channel");
    }
    if (!*report) {
        thread->detach();
        return std::unexpected(report->error());
    }
    return PreviewWorkerHandle(std::move(sender), std::move(*thread), **report);
}

PreviewWorkerHandle::PreviewWorkerHandle(core::Sender<PreviewCommand> commands, core::NamedThread worker,
                                         PreviewWorkerReady ready)
    : commands_(std::move(commands)), worker_(std::move(worker)), ready_(ready) {}

PreviewWorkerHandle::~PreviewWorkerHandle() {
    commands_.reset();
    if (worker_.joinable()) {
        worker_.detach();
    }
}

void PreviewWorkerHandle::send(PreviewCommand command) const {
    if (commands_) {
        (void)commands_->send(std::move(command));
    }
}

void PreviewWorkerHandle::set_speed_curve_point(std::string clip_id, std::int64_t index, float speed) const {
    if (index < 0) {
        log()->warn("set-speed-curve-point ignored: negative index index={}", index);
        return;
    }
    send(command::SetSpeedCurvePoint{std::move(clip_id), static_cast<std::uint64_t>(index), speed});
}

void PreviewWorkerHandle::set_speed_curve(std::string clip_id, std::string_view preset) const {
    const std::string_view name = core::trim_unicode_space(preset);
    if (name.empty() || name == "none" || name == "normal") {
        send(command::SetSpeedCurve{std::move(clip_id), std::nullopt});
        return;
    }
    auto points = models::SpeedRamp::preset(name);
    if (!points) {
        log()->warn("set-speed-curve ignored: unknown preset preset={}", name);
        return;
    }
    send(command::SetSpeedCurve{std::move(clip_id), std::move(*points)});
}

std::optional<models::Project> PreviewWorkerHandle::project_snapshot() const {
    auto [reply, answer] = core::reply_channel<models::Project>();
    if (!commands_ || !commands_->send(command::SnapshotProject{std::move(reply)})) {
        return std::nullopt;
    }
    return answer.recv();
}

void PreviewWorkerHandle::join() {
    commands_.reset();
    if (worker_.joinable()) {
        worker_.join();
    }
}

}  // namespace morvane::desktop
