// The body of the preview worker thread: it builds the engine that owns the open project, reports
// its start-up, then serves the command channel until every sender is gone. Besides dispatching
// commands it decides when frames are drawn: bursts of frame requests and live overrides are
// coalesced into one render, a hurried frame is drawn again at full quality 250 ms later, the next
// frame is drawn ahead while the playhead steps forward, edits re-render once the queue is empty,
// and the project is saved 300 ms after the last change that left it unsaved.
#pragma once

#include "morvane/core/channel.hpp"
#include "morvane/engine/engine.hpp"
#include "preview_worker/command.hpp"
#include "preview_worker/frame_cache.hpp"
#include "preview_worker/frame_fit.hpp"
#include "preview_worker/ui_link.hpp"
#include "preview_worker/worker_context.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace morvane::desktop {

// The start-up report: the empty project's length in ticks and its timeline rate.
struct PreviewWorkerReady {
    std::int64_t duration_ticks = 0;
    models::Rational tl_rate;
    bool operator==(const PreviewWorkerReady&) const = default;
};
using PreviewWorkerStartup = std::expected<PreviewWorkerReady, std::string>;

struct WorkerInputs {
    core::Receiver<PreviewCommand> commands;
    core::ReplySender<PreviewWorkerStartup> startup;
    std::size_t history_depth = 100;
    UiLink link;
    engine::RendererFactory renderer;
    const core::Clock* clock = &core::Clock::steady();
};

class WorkerLoop {
public:
    static constexpr auto kRerenderDelay = std::chrono::milliseconds(250);
    static constexpr auto kAutosaveDelay = std::chrono::milliseconds(300);

    // Builds the engine, sends the start-up report and publishes the empty project; none (after
    // sending the failure text and logging it) when the engine cannot be built or nobody waits.
    static std::optional<WorkerLoop> start(WorkerInputs inputs);

    // One receive and its handling; false once the channel has disconnected (a pending save is
    // made first).
    bool pass();
    void run() {
        while (pass()) {
        }
    }

    engine::Engine& engine() noexcept { return *engine_; }
    const FrameFit& fit() const noexcept { return fit_; }
    FrameCache& cache() noexcept { return cache_; }
    std::int64_t current_frame() const noexcept { return current_; }
    bool gesture_active() const noexcept { return gesture_active_; }
    bool has_deadline() const noexcept { return render_deadline_.has_value() || autosave_deadline_.has_value(); }
    bool pending_rerender() const noexcept { return pending_rerender_; }
    const std::optional<core::Clock::time_point>& autosave_deadline() const noexcept { return autosave_deadline_; }

private:
    WorkerLoop(WorkerInputs inputs, engine::Engine engine);

    WorkerContext context();
    void handle(PreviewCommand command);
    void frame_request(std::int64_t frame);
    template <class Kind>
    void live_override(Kind command);
    void apply_override(PreviewCommand& pending);
    void dispatch(PreviewCommand command);
    void deliver(std::int64_t tick, bool hurry);
    void autosave();
    void arm_autosave();

    WorkerInputs inputs_;
    std::unique_ptr<engine::Engine> engine_;
    const core::Clock& clock_;
    std::int64_t current_ = 0;
    FrameFit fit_;
    FrameCache cache_;
    std::optional<ClipboardBlock> clipboard_;
    bool magnet_ = true;
    bool linkage_ = true;
    bool gesture_active_ = false;
    std::shared_ptr<ExportSlots> export_slots_ = std::make_shared<ExportSlots>();
    std::optional<core::Clock::time_point> render_deadline_;
    std::optional<core::Clock::time_point> autosave_deadline_;
    bool pending_rerender_ = false;
};

namespace worker_loop {

// The thread body. Preview worker thread.
void run(WorkerInputs inputs);

// Whether handling the command makes the loop draw the current frame again once the queue is empty.
bool sets_pending_rerender(const PreviewCommand& command);

}  // namespace worker_loop

}  // namespace morvane::desktop
