// The loop state every command handler of the preview worker is handed: the engine, the
// clipboard, the two placement switches, the timeline rate, the preview size state and frame
// cache, the gesture flag, the export flags and the way to the UI. Preview worker thread.
#pragma once

#include "morvane/core/channel.hpp"
#include "morvane/engine/engine.hpp"
#include "morvane/models/clip.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/time.hpp"
#include "morvane/models/track_kind.hpp"
#include "preview_worker/frame_cache.hpp"
#include "preview_worker/frame_fit.hpp"
#include "preview_worker/render.hpp"
#include "preview_worker/ui_link.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvane::desktop {

// Copied clips with their positions relative to the earliest one.
struct ClipboardEntry {
    models::Clip clip;
    models::TrackId source_track;
    models::TrackKind source_kind = models::TrackKind::Video;  // for a new lane when the old one is gone
    std::int64_t offset = 0;
};
struct ClipboardBlock {
    std::vector<ClipboardEntry> entries;
};

// Shared with the export thread: whether a job runs (refusing a second one) and the request to
// stop it.
struct ExportSlots {
    std::atomic<bool> running{false};
    std::atomic<bool> cancel{false};
};

struct WorkerContext {
    engine::Engine& engine;
    std::optional<ClipboardBlock>& clipboard;
    bool& magnet;   // main-track magnet: placement edits on the main track ripple
    bool& linkage;  // edits on a clip also apply to its linked partners
    models::Rational rate;
    FrameFit& fit;
    FrameCache& cache;
    const core::Clock& clock;
    bool& gesture_active;  // the UI shows gesture sprites
    std::shared_ptr<ExportSlots> export_slots;
    const UiLink& link;

    render::FrameTarget frame_target() const { return {rate, fit, cache, clock}; }
    WorkerUi& ui() const { return *link.ui; }
};

}  // namespace morvane::desktop
