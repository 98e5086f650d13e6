// The preview frames of the worker: one operation yields the frame of a tick (from the frame cache
// or rendered at the preview size), the other posts it to the UI.
#pragma once

#include "morvane/core/channel.hpp"
#include "morvane/engine/engine.hpp"
#include "morvane/models/time.hpp"
#include "preview_worker/frame_cache.hpp"
#include "preview_worker/frame_fit.hpp"
#include "preview_worker/ui_link.hpp"

#include <cstdint>
#include <optional>

namespace morvane::desktop::render {

// What a frame is rendered with: the timeline rate the tick counts in, the size state, the cache
// and the clock that times renders. Preview worker thread.
struct FrameTarget {
    models::Rational rate;
    FrameFit& fit;
    FrameCache& cache;
    const core::Clock& clock;
};

// The frame at the tick, or none when the render failed (logged). Hurried renders and renders
// under a live override neither read nor fill the cache.
std::optional<FramePixels> obtain_frame(engine::Engine& engine, const FrameTarget& target, std::int64_t tick,
                                        bool hurry);

// obtain_frame, then posts the frame to the UI; a failed post is logged.
void deliver_frame(engine::Engine& engine, const FrameTarget& target, std::int64_t tick, bool hurry, WorkerUi& ui);

}  // namespace morvane::desktop::render
