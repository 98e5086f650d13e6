// Turns a project at one time into pixels: resolves the timeline into a scene, sizes it for the
// output, realises its layers through the media cache and composites them on the GPU. One
// renderer per rendering thread (the preview worker's engine, each export, each media worker);
// it owns its GPU device, compositor, text and shape rasterisers and caches, and takes no locks.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "morvane/compositor/compositor.hpp"
#include "morvane/compositor/frame.hpp"
#include "morvane/compositor/gpu_context.hpp"
#include "morvane/core/image.hpp"
#include "morvane/engine/renderer.hpp"
#include "morvane/models/project.hpp"
#include "morvane/render/error.hpp"
#include "morvane/render/media_cache.hpp"
#include "morvane/render/resolve.hpp"
#include "morvane/render/scene.hpp"
#include "morvane/shapes/shape_renderer.hpp"
#include "morvane/text/text_renderer.hpp"

namespace morvane::render {

using GestureSprites = engine::GestureSprites;
using GeneratedSize = engine::GeneratedSize;

// Where the last realised frame spent its time, in milliseconds.
struct FrameTimings {
    double decode_ms = 0.0;     // video frame requests
    double raster_ms = 0.0;     // everything else before compositing: text, paths, stickers, Lottie
    double composite_ms = 0.0;  // the GPU frame with its readback
};

// Every call comes from the thread that built the renderer.
class Renderer final : public engine::Renderer {
public:
    // Fails with a Compositor error when no GPU device can be had.
    static std::expected<std::unique_ptr<Renderer>, RenderError> create();
    // The factory the engine builds its renderer with; wraps the error's text.
    static engine::RendererFactory factory();

    ~Renderer() override;

    // The frame no larger than the maximum (a zero maximum: the canvas size), never enlarged.
    std::expected<core::RgbaImage, RenderError> render(const models::Project& project, models::RationalTime time,
                                                       std::uint32_t max_width, std::uint32_t max_height,
                                                       const SceneOverrides& overrides = {});
    // The frame at canvas size into the caller's sink.
    std::expected<void, RenderError> render_into(const models::Project& project, models::RationalTime time,
                                                 const SceneOverrides& overrides, bool hurry,
                                                 compositor::FrameSink& sink);
    // The frame scaled down to fit the maximum into the caller's sink.
    std::expected<void, RenderError> render_into_fitted(const models::Project& project, models::RationalTime time,
                                                        std::uint32_t max_width, std::uint32_t max_height,
                                                        const SceneOverrides& overrides, bool hurry,
                                                        compositor::FrameSink& sink);
    // The frame at canvas size, without overrides (the export's frame at the canvas size).
    std::expected<core::RgbaImage, RenderError> render_export_frame(const models::Project& project,
                                                                    models::RationalTime time);
    // Exactly width x height: the content fitted and centred between background bars.
    std::expected<core::RgbaImage, RenderError> render_export_frame_fitted(const models::Project& project,
                                                                           models::RationalTime time,
                                                                           std::uint32_t width, std::uint32_t height);
    std::expected<core::RgbaImage, RenderError> render_scene(const models::Project& project, const Scene& scene);
    // Realises and composites the scene into the sink. A frame the compositor refuses as an
    // unsupported frame format is rendered once more with every decoder reopened in software;
    // that switch happens at most once in the renderer's life.
    std::expected<void, RenderError> render_scene_into(const models::Project& project, const Scene& scene,
                                                       compositor::FrameSink& sink, bool hurry);

    // engine::Renderer
    void reset_caches() override;
    void forget_media(models::MediaId media) override;
    void set_use_proxies(bool use) override;
    void bind_proxy(models::MediaId media, const std::filesystem::path& proxy) override;
    void unbind_proxy(models::MediaId media) override;
    std::expected<std::uint64_t, engine::RenderError> export_project(const models::Project& project,
                                                                     const std::filesystem::path& path) override;
    std::expected<void, engine::RenderError> render_frame_into_fitted(const models::Project& project,
                                                                      models::RationalTime time,
                                                                      std::uint32_t max_width, std::uint32_t max_height,
                                                                      const engine::RenderOverrides& overrides,
                                                                      bool hurry, core::RgbaImage& target) override;
    std::expected<core::RgbaImage, engine::RenderError> render_frame(const models::Project& project,
                                                                     models::RationalTime time, std::uint32_t max_width,
                                                                     std::uint32_t max_height,
                                                                     const engine::RenderOverrides& overrides) override;
    std::expected<std::optional<GestureSprites>, engine::RenderError> render_gesture_sprites(
        const models::Project& project, models::RationalTime time, models::ClipId clip, std::uint32_t max_width,
        std::uint32_t max_height) override;
    std::optional<GeneratedSize> measure_generated(const models::Generator& generator, std::uint32_t canvas_width,
                                                   std::uint32_t canvas_height, std::int64_t local_tick) override;

    // The sprites of a canvas drag with the renderer's own error.
    std::expected<std::optional<GestureSprites>, RenderError> gesture_sprites(const models::Project& project,
                                                                              models::RationalTime time,
                                                                              models::ClipId clip,
                                                                              std::uint32_t max_width,
                                                                              std::uint32_t max_height);

    const FrameTimings& timings() const noexcept { return timings_; }
    MediaCache& media() noexcept { return media_; }
    const MediaCache& media() const noexcept { return media_; }
    bool software_decode() const noexcept { return media_.software_decode(); }

private:
    explicit Renderer(compositor::GpuContext gpu);
    // One pass of realisation and compositing (no retry).
    std::expected<void, RenderError> realize_scene(const models::Project& project, const Scene& scene,
                                                   compositor::FrameSink& sink, bool hurry);

    compositor::GpuContext gpu_;
    compositor::Compositor compositor_;
    text::TextRenderer text_;
    shapes::ShapeRenderer shapes_;
    MediaCache media_;
    FrameTimings timings_;
};

// Premultiplied pixels with 0 < alpha < 255 back to straight alpha (each colour c / (a / 255),
// rounded, at most 255); fully transparent and opaque pixels are left as they are.
void unpremultiply_rgba(std::span<std::uint8_t> pixels) noexcept;

}  // namespace morvane::render
