// The UI side of the preview worker: starts its thread, holds the sending end of its command
// channel and waits once for its start-up report. Sends never block and never fail loudly: a
// command sent after the worker ended is dropped without a word.
#pragma once

#include "morvane/core/channel.hpp"
#include "morvane/core/named_thread.hpp"
#include "morvane/engine/renderer.hpp"
#include "preview_worker/command.hpp"
#include "preview_worker/ui_link.hpp"
#include "preview_worker/worker_loop.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::desktop {

class PreviewWorkerHandle {
public:
    // Starts "morvane-preview" and waits for its report: the handle, the worker's own failure text,
    // the system's text when no thread could be started, or "receiving on an empty and
    // disconnected channel" when the worker ended without a report. UI thread.
    static std::expected<PreviewWorkerHandle, std::string> spawn(std::size_t history_depth, UiLink link,
                                                                 engine::RendererFactory renderer);

    PreviewWorkerHandle(PreviewWorkerHandle&&) noexcept = default;
    PreviewWorkerHandle& operator=(PreviewWorkerHandle&&) noexcept = default;
    // The worker ends by itself once every sender is gone; it is not waited for.
    ~PreviewWorkerHandle();

    const PreviewWorkerReady& ready() const noexcept { return ready_; }
    // A further sender for a handler to keep. Any thread.
    core::Sender<PreviewCommand> commands() const { return *commands_; }

    // Any thread.
    void send(PreviewCommand command) const;
    // A negative index is refused with a warning and nothing is sent.
    void set_speed_curve_point(std::string clip_id, std::int64_t index, float speed) const;
    // "", "none" and "normal" (after trimming) remove the ramp; an unknown preset is refused with a
    // warning and nothing is sent.
    void set_speed_curve(std::string clip_id, std::string_view preset) const;

    // A copy of the open project; none when the worker is gone. Never on the worker's own thread.
    std::optional<models::Project> project_snapshot() const;

    // Drops this handle's sender and waits for the worker to end (it ends once the other senders
    // are gone too).
    void join();

private:
    PreviewWorkerHandle(core::Sender<PreviewCommand> commands, core::NamedThread worker, PreviewWorkerReady ready);

    std::optional<core::Sender<PreviewCommand>> commands_;
    core::NamedThread worker_;
    PreviewWorkerReady ready_;
};

}  // namespace morvane::desktop
