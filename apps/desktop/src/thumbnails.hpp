// Library thumbnails: the worker thread "morvane-thumbs" makes one picture per media (a rendered
// frame of a video or still image, a bar picture of a sound file's audio) and posts it to the UI
// thread, where a per-media cache keeps it for the library rows. Also the UI-thread calls through
// which the cache registry measures and clears the memory caches and waits for the answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "morvane/core/channel.hpp"
#include "morvane/core/image.hpp"
#include "morvane/core/shared_image.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/time.hpp"
#include "preview_project.hpp"
#include "strips.hpp"
#include "timeline_activity.hpp"
#include "ui_globals.hpp"
#include "ui_post.hpp"

namespace morvane::desktop {

enum class ThumbnailKind : std::uint8_t { Video = 0, Audio = 1, Image = 2 };

std::string_view to_string(ThumbnailKind kind) noexcept;  // "Video", "Audio", "Image"

struct ThumbnailRequest {
    std::filesystem::path path;
    models::MediaId media_id;
    ThumbnailKind kind = ThumbnailKind::Video;
};

using ThumbnailWorkerHandle = core::Sender<ThumbnailRequest>;

// One finished picture on its way to the UI thread.
struct ThumbnailDelivery {
    core::RgbaImage picture;
    UiHandle<EditorGlobal> editor;
    models::MediaId media_id;
};

// The 200 x 200 picture of a sound: light-blue bars of the peaks, centred on row 100, on blue.
core::RgbaImage audio_thumbnail(std::span<const float> peaks);

// The frame a video's thumbnail shows: three seconds in, but no later than a tenth of the
// duration and never past the last frame; 0 for an unusable rate.
std::int64_t thumbnail_sample_frame(models::Rational rate, std::int64_t duration_frames) noexcept;

// --- The UI-thread cache --------------------------------------------------------------------

// One picture per media, no bound. UI thread.
class ThumbnailCache {
public:
    // Stores the picture, returning the one it replaces.
    std::optional<core::SharedImage> insert(models::MediaId media, core::SharedImage image);
    std::optional<core::SharedImage> get(models::MediaId media) const;
    void evict(models::MediaId media) { images_.erase(media); }
    MemoryCacheUsage usage() const;
    void clear() { images_.clear(); }

private:
    std::map<models::MediaId, core::SharedImage> images_;
};

// UI thread: the thread's own cache, made empty on first use.
ThumbnailCache& thumbnail_cache();

// UI thread: caches the picture and sets it on every library row of that media.
void apply_thumbnail(ThumbnailDelivery delivery);

// Preview worker's thread, after a media is deleted: removes its picture on the UI thread (the
// rows keep theirs). A failed post is logged and the entry stays.
void evict_thumbnail(UiPost& ui, models::MediaId media);

// --- The worker -----------------------------------------------------------------------------

struct ThumbnailWorkerContext {
    std::shared_ptr<UiPost> ui;
    UiHandle<EditorGlobal> editor;
    std::shared_ptr<const TimelineActivity> activity;
    PreviewRendererFactory make_renderer = default_renderer_factory();
};

class ThumbnailWorker {
public:
    ThumbnailWorker(core::Receiver<ThumbnailRequest> receiver, ThumbnailWorkerContext context);
    ~ThumbnailWorker();

    // Serves requests oldest first until every sender is gone and the queue is served (or, while
    // the gate is closed, until the channel disconnects). Worker thread.
    void run();
    // Makes and delivers one picture; failures are logged.
    void serve(const ThumbnailRequest& request);

private:
    std::expected<core::RgbaImage, std::string> picture(const ThumbnailRequest& request);

    core::Receiver<ThumbnailRequest> receiver_;
    ThumbnailWorkerContext context_;
    std::deque<ThumbnailRequest> queue_;
    std::unique_ptr<render::Renderer> renderer_;
};

// Starts "morvane-thumbs"; the handle, or the system's error text when the thread cannot start.
std::expected<ThumbnailWorkerHandle, std::string> spawn_thumbnail_worker(ThumbnailWorkerContext context);

// --- UI-thread calls on the memory caches ---------------------------------------------------

enum class MemoryCacheCall {
    ClearLibraryThumbnails,
    ReadLibraryThumbnails,
    ClearTimelineFilmstrips,
    ClearTimelineWaveforms,
    ReadTimelineFilmstrips,
    ReadTimelineWaveforms,
    ReadAll,  // library thumbnails, timeline filmstrips, timeline waveforms
};

// The usage of each cache the call concerns, or an error text.
using UiCallReply = std::expected<std::vector<MemoryCacheUsage>, std::string>;

inline constexpr std::uint8_t kCallUnclaimed = 0;
inline constexpr std::uint8_t kCallClaimed = 1;
inline constexpr std::uint8_t kCallAbandoned = 2;

struct UiCall {
    core::ReplySender<UiCallReply> reply;
    std::shared_ptr<std::atomic<std::uint8_t>> claim;
    UiHandle<UiWindow> window;  // made on the UI thread, whose id it carries
};

// UI thread: claims the call, runs it when the window is still there on its own thread (else
// replies "the Morvane window is closed") and replies; a call its caller gave up does nothing.
void run_ui_call(UiCall call, MemoryCacheCall operation);

// The waiting side of a posted call.
class PendingUiCall {
public:
    PendingUiCall(core::Receiver<UiCallReply> reply, std::shared_ptr<std::atomic<std::uint8_t>> claim)
        : reply_(std::move(reply)), claim_(std::move(claim)) {}

    // The reply, or none once the deadline passes or the call was dropped unanswered; in both
    // cases the call is given up, so a closure that has not claimed it yet never runs it.
    std::optional<UiCallReply> wait_until(core::Clock::time_point deadline, const core::Clock& clock);
    // Marks the call given up unless the UI side claimed it first; true when it was given up.
    bool give_up() noexcept;

private:
    core::Receiver<UiCallReply> reply_;
    std::shared_ptr<std::atomic<std::uint8_t>> claim_;
};

// Posts the call; "the Morvane event loop is unavailable" when posting fails.
std::expected<PendingUiCall, std::string> post_memory_cache_call(UiPost& ui, UiHandle<UiWindow> window,
                                                                 MemoryCacheCall operation);

}  // namespace morvane::desktop
