// Results that worker threads post to the UI thread and how they land there: the preview frame,
// the export state and the outcome of a cache operation. Each is applied by a posted closure; a
// handle that no longer upgrades drops the result silently.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvane/core/shared_image.hpp"
#include "ui_globals.hpp"
#include "ui_post.hpp"

namespace morvane::desktop {

struct PreviewFrame {
    UiHandle<PreviewGlobal> preview;
    core::SharedImage frame;  // shared with the image the preview shows, never copied
};

struct ExportStateUpdate {
    std::string message;
    UiHandle<ExportGlobal> state;
    std::uint64_t frames_done = 0;
    std::uint64_t frames_total = 0;
    bool exporting = false;
    bool succeeded = false;
    bool failed = false;
};

struct CacheOpResult {
    std::optional<std::vector<CacheRow>> rows;  // none when refreshing the usage failed
    std::string status;                         // empty after a failure
    std::string error;                          // empty after a full success
    std::shared_ptr<const std::atomic<std::uint64_t>> generation;
    std::uint64_t recorded_generation = 0;  // the counter's value when the operation started
    UiHandle<UiWindow> window;
};

// UI thread.
void apply_preview_frame(PreviewFrame frame);
void apply_export_state(const ExportStateUpdate& update);
// A result of an older operation than the counter now names changes nothing.
void apply_cache_op_result(const CacheOpResult& result);

// The export progress shown for done of total frames: 0 without a total, at most 1.
float export_progress(std::uint64_t done, std::uint64_t total) noexcept;

}  // namespace morvane::desktop
