// How the preview worker reaches the UI thread and its neighbouring workers. The UI side is an
// interface of typed posts: the application implements each as one task posted through `UiPost`
// that applies the result to the window's state when (and only when) that window still exists on
// the thread that made it.
#pragma once

#include "morvane/core/channel.hpp"
#include "morvane/engine/renderer.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/project.hpp"
#include "morvane/render/export.hpp"
#include "preview_worker/frame_cache.hpp"
#include "strips.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace morvane::desktop {

struct ProjectionSnapshot;

// The preview worker's posts to the UI event loop. Every call fails with the toolkit's error text when the loop has
// ended or does not exist yet; the work is then dropped. Any thread.
class WorkerUi {
public:
    using Result = std::expected<void, std::string>;

    virtual ~WorkerUi() = default;

    // Shows the frame in the preview pane (its pixels are shared, not copied).
    virtual Result preview_frame(FramePixels frame) = 0;
    // Stores the drag images and turns sprite mode on.
    virtual Result gesture_sprites(engine::GestureSprites sprites) = 0;
    // Leaves sprite mode first when asked, then shows the frame.
    virtual Result gesture_frame(FramePixels frame, bool leave_sprite_mode) = 0;
    virtual Result clear_gesture_sprites() = 0;
    virtual Result bump_keyframe_epoch() = 0;
    // Rebuilds the project view from the snapshot and writes the project's root properties.
    virtual Result projection(ProjectionSnapshot snapshot) = 0;
    virtual Result bump_session_epoch() = 0;
    virtual Result session_error(std::string text) = 0;
    // The export's progress and end, in the order the export posts them.
    virtual Result export_status(::morvane::render::ExportStatus status) = 0;
};

// The audio mixer's command that carries a published copy of the project.
struct MixerSetProject {
    std::unique_ptr<models::Project> project;
};
using MixerCommand = std::variant<MixerSetProject>;

// What every publish and handler gets. The senders are absent when that worker was not started.
struct UiLink {
    std::shared_ptr<WorkerUi> ui;
    std::optional<core::Sender<MixerCommand>> mixer;
    std::optional<StripWorkerHandle> strips;
};

// Failed sends (the strip worker has ended) are ignored. Preview worker thread.
void notify_strip_media(const UiLink& link, models::MediaId media, std::filesystem::path path);
void notify_strip_proxy(const UiLink& link, models::MediaId media, std::filesystem::path proxy);

}  // namespace morvane::desktop
