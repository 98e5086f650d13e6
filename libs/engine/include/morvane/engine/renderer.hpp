// What the engine needs of the renderer it owns: cache control, proxy switching, the export of
// the whole project and the frames its render operations hand out. The scene renderer implements
// it; the engine never draws by itself.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "morvane/core/image.hpp"
#include "morvane/engine/error.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/project.hpp"

namespace morvane::engine {

struct TransformOverride;
struct PreviewOverride;
struct LookOverride;

// The overrides a preview or gesture-frame render passes to the renderer; sprite renders and
// text layout pass none.
struct RenderOverrides {
    const TransformOverride* transform = nullptr;
    const PreviewOverride* preview = nullptr;
    const LookOverride* look = nullptr;
};

// The three images of a canvas drag, all of one size: every layer under the clip with the
// background (opaque), the clip alone and the layers over it (straight alpha, on transparency;
// none when nothing lies above).
struct GestureSprites {
    core::RgbaImage below;
    core::RgbaImage clip;
    std::optional<core::RgbaImage> above;
};

// The natural pixel size of generated content.
struct GeneratedSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const GeneratedSize&) const = default;
};

// Every call happens on the thread that owns the engine.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Empties every per-media cache (the project was replaced).
    virtual void reset_caches() = 0;
    // Drops every decoder, image and proxy association held for the media, so the next render
    // opens its file anew.
    virtual void forget_media(models::MediaId media) = 0;
    // With proxies off, renders read the media files themselves. Starts switched on.
    virtual void set_use_proxies(bool use) = 0;
    virtual void bind_proxy(models::MediaId media, const std::filesystem::path& proxy) = 0;
    virtual void unbind_proxy(models::MediaId media) = 0;
    // The whole timeline into one MP4 file at the canvas size and the timeline's frame rate;
    // the number of frames written.
    virtual std::expected<std::uint64_t, RenderError> export_project(const models::Project& project,
                                                                     const std::filesystem::path& path) = 0;

    // The frame at `time` scaled down to fit max_width x max_height (a zero side: the canvas
    // size) into `target`, whose memory is reused when its size stays. `hurry` favours speed when
    // the caller is behind. A renderer that draws nothing refuses.
    virtual std::expected<void, RenderError> render_frame_into_fitted(const models::Project& project,
                                                                      models::RationalTime time,
                                                                      std::uint32_t max_width, std::uint32_t max_height,
                                                                      const RenderOverrides& overrides, bool hurry,
                                                                      core::RgbaImage& target);
    // The frame at `time`, no larger than max_width x max_height nor than the canvas.
    virtual std::expected<core::RgbaImage, RenderError> render_frame(const models::Project& project,
                                                                     models::RationalTime time, std::uint32_t max_width,
                                                                     std::uint32_t max_height,
                                                                     const RenderOverrides& overrides);
    // None when the clip shows no plain layer at the time or an adjustment layer lies above it.
    virtual std::expected<std::optional<GestureSprites>, RenderError> render_gesture_sprites(
        const models::Project& project, models::RationalTime time, models::ClipId clip, std::uint32_t max_width,
        std::uint32_t max_height);
    // The natural size of generated content on a canvas of that size at a clip-local tick; none
    // when it draws nothing.
    virtual std::optional<GeneratedSize> measure_generated(const models::Generator& generator,
                                                           std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                           std::int64_t local_tick);
};

// Builds the renderer of the engine's thread; fails when no usable GPU device exists.
using RendererFactory = std::function<std::expected<std::unique_ptr<Renderer>, RenderError>()>;

}  // namespace morvane::engine
