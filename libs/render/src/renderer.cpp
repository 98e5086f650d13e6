#include "morvane/render/renderer.hpp"

#include "morvane/render/export.hpp"
#include "morvane/render/realize.hpp"

#include "image_target_sink.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace morvane::render {
namespace {

using detail::ImageTargetSink;

engine::RenderError for_engine(const RenderError& error) { return engine::RenderError{error.message()}; }

std::uint32_t rounded_side(float value) {
    const float r = std::round(value);
    if (!(r > 0.0f)) return 0;
    if (r >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(r);
}

}  // namespace

void unpremultiply_rgba(std::span<std::uint8_t> pixels) noexcept {
    for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4) {
        const std::uint8_t a = pixels[i + 3];
        if (a == 0 || a == 255) continue;
        const float alpha = static_cast<float>(a) / 255.0f;
        for (std::size_t c = 0; c < 3; ++c) {
            const float value = std::round(static_cast<float>(pixels[i + c]) / alpha);
            pixels[i + c] = static_cast<std::uint8_t>(std::min(255.0f, value));
        }
    }
}

std::expected<std::unique_ptr<Renderer>, RenderError> Renderer::create() {
    auto gpu = compositor::GpuContext::create();
    if (!gpu) {
        return std::unexpected(RenderError(std::move(gpu.error())));
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(*gpu)));
}

engine::RendererFactory Renderer::factory() {
    return []() -> std::expected<std::unique_ptr<engine::Renderer>, engine::RenderError> {
        auto made = create();
        if (!made) {
            return std::unexpected(for_engine(made.error()));
        }
        return std::unique_ptr<engine::Renderer>(std::move(*made));
    };
}

Renderer::Renderer(compositor::GpuContext gpu)
    : gpu_(std::move(gpu)),
      compositor_(gpu_),
      text_(text::TextRendererOptions{gpu_.max_texture_dimension_2d()}),
      shapes_(shapes::ShapeRendererOptions{gpu_.max_texture_dimension_2d()}) {}

Renderer::~Renderer() = default;

std::expected<core::RgbaImage, RenderError> Renderer::render(const models::Project& project, models::RationalTime time,
                                                             std::uint32_t max_width, std::uint32_t max_height,
                                                             const SceneOverrides& overrides) {
    auto scene = resolve_scene(project, time, overrides);
    if (!scene) return std::unexpected(RenderError(std::move(scene.error())));
    scene->fit_within(max_width, max_height);
    return render_scene(project, *scene);
}

std::expected<void, RenderError> Renderer::render_into(const models::Project& project, models::RationalTime time,
                                                       const SceneOverrides& overrides, bool hurry,
                                                       compositor::FrameSink& sink) {
    auto scene = resolve_scene(project, time, overrides);
    if (!scene) return std::unexpected(RenderError(std::move(scene.error())));
    return render_scene_into(project, *scene, sink, hurry);
}

std::expected<void, RenderError> Renderer::render_into_fitted(const models::Project& project, models::RationalTime time,
                                                              std::uint32_t max_width, std::uint32_t max_height,
                                                              const SceneOverrides& overrides, bool hurry,
                                                              compositor::FrameSink& sink) {
    auto scene = resolve_scene(project, time, overrides);
    if (!scene) return std::unexpected(RenderError(std::move(scene.error())));
    scene->fit_within(max_width, max_height);
    return render_scene_into(project, *scene, sink, hurry);
}

std::expected<core::RgbaImage, RenderError> Renderer::render_export_frame(const models::Project& project,
                                                                          models::RationalTime time) {
    auto scene = resolve_scene(project, time);
    if (!scene) return std::unexpected(RenderError(std::move(scene.error())));
    return render_scene(project, *scene);
}

std::expected<core::RgbaImage, RenderError> Renderer::render_export_frame_fitted(const models::Project& project,
                                                                                 models::RationalTime time,
                                                                                 std::uint32_t width,
                                                                                 std::uint32_t height) {
    auto scene = resolve_scene(project, time);
    if (!scene) return std::unexpected(RenderError(std::move(scene.error())));
    scene->fit_to(width, height);
    return render_scene(project, *scene);
}

std::expected<core::RgbaImage, RenderError> Renderer::render_scene(const models::Project& project, const Scene& scene) {
    compositor::ImageSink sink;
    if (auto done = render_scene_into(project, scene, sink, false); !done) {
        return std::unexpected(std::move(done.error()));
    }
    return sink.image();
}

std::expected<void, RenderError> Renderer::render_scene_into(const models::Project& project, const Scene& scene,
                                                             compositor::FrameSink& sink, bool hurry) {
    auto first = realize_scene(project, scene, sink, hurry);
    const compositor::CompositorError* refused = first ? nullptr : first.error().compositor_error();
    if (refused == nullptr || refused->kind() != compositor::CompositorError::Kind::UnsupportedFrame ||
        media_.software_decode()) {
        return first;
    }
    media_.switch_to_software_decode();
    return realize_scene(project, scene, sink, hurry);
}

std::expected<std::optional<GestureSprites>, RenderError> Renderer::gesture_sprites(const models::Project& project,
                                                                                    models::RationalTime time,
                                                                                    models::ClipId clip,
                                                                                    std::uint32_t max_width,
                                                                                    std::uint32_t max_height) {
    auto split = split_scene_at_clip(project, time, clip);
    if (!split) return std::unexpected(RenderError(std::move(split.error())));
    if (!*split) return std::nullopt;
    const auto scene_of = [&](std::vector<SceneLayer> layers, Rgba background) {
        Scene scene{std::move(layers), (*split)->width, (*split)->height, background};
        scene.fit_within(max_width, max_height);
        return scene;
    };
    const Rgba clear{0, 0, 0, 0};
    const bool has_above = !(*split)->above.empty();
    const Scene below = scene_of(std::move((*split)->below), (*split)->background);
    std::vector<SceneLayer> alone;
    alone.push_back(std::move((*split)->layer));
    const Scene clip_scene = scene_of(std::move(alone), clear);
    const Scene above = scene_of(std::move((*split)->above), clear);

    GestureSprites sprites;
    auto below_image = render_scene(project, below);
    if (!below_image) return std::unexpected(std::move(below_image.error()));
    sprites.below = std::move(*below_image);
    auto clip_image = render_scene(project, clip_scene);
    if (!clip_image) return std::unexpected(std::move(clip_image.error()));
    unpremultiply_rgba(clip_image->data);
    sprites.clip = std::move(*clip_image);
    if (has_above) {
        auto above_image = render_scene(project, above);
        if (!above_image) return std::unexpected(std::move(above_image.error()));
        unpremultiply_rgba(above_image->data);
        sprites.above = std::move(*above_image);
    }
    return sprites;
}

std::optional<GeneratedSize> Renderer::measure_generated(const models::Generator& generator, std::uint32_t canvas_width,
                                                         std::uint32_t canvas_height, std::int64_t local_tick) {
    LayerPlacement neutral;
    neutral.position = {static_cast<float>(canvas_width) / 2.0f, static_cast<float>(canvas_height) / 2.0f};
    const auto layer = resolve_generated_layer(generator, canvas_width, canvas_height, local_tick, 0.0, neutral);
    if (!layer) return std::nullopt;
    if (const auto* fixed = std::get_if<FixedSize>(&layer->sizing)) {
        return GeneratedSize{rounded_side(fixed->width), rounded_side(fixed->height)};
    }
    core::SharedImage bitmap;
    if (const auto* words = layer->content_if<content::Text>()) {
        bitmap = text_.rasterize_shared(words->text, words->style);
    } else if (const auto* path = layer->content_if<content::Path>()) {
        bitmap = rasterize_path(shapes_, *path);
    } else {
        return std::nullopt;
    }
    if (bitmap.pixels().empty()) return std::nullopt;
    return GeneratedSize{bitmap.pixels().width, bitmap.pixels().height};
}

void Renderer::reset_caches() { media_.reset(); }
void Renderer::forget_media(models::MediaId media) { media_.invalidate_media(media); }
void Renderer::set_use_proxies(bool use) { media_.set_use_proxies(use); }
void Renderer::bind_proxy(models::MediaId media, const std::filesystem::path& proxy) {
    media_.bind_proxy(media, proxy);
}
void Renderer::unbind_proxy(models::MediaId media) { media_.unbind_proxy(media); }

std::expected<std::uint64_t, engine::RenderError> Renderer::export_project(const models::Project& project,
                                                                           const std::filesystem::path& path) {
    auto frames = export_canvas(*this, project, path);
    if (!frames) return std::unexpected(for_engine(frames.error()));
    return *frames;
}

std::expected<void, engine::RenderError> Renderer::render_frame_into_fitted(
    const models::Project& project, models::RationalTime time, std::uint32_t max_width, std::uint32_t max_height,
    const engine::RenderOverrides& overrides, bool hurry, core::RgbaImage& target) {
    ImageTargetSink sink(target);
    auto done = render_into_fitted(project, time, max_width, max_height, overrides, hurry, sink);
    if (!done) return std::unexpected(for_engine(done.error()));
    return {};
}

std::expected<core::RgbaImage, engine::RenderError> Renderer::render_frame(const models::Project& project,
                                                                           models::RationalTime time,
                                                                           std::uint32_t max_width,
                                                                           std::uint32_t max_height,
                                                                           const engine::RenderOverrides& overrides) {
    auto image = render(project, time, max_width, max_height, overrides);
    if (!image) return std::unexpected(for_engine(image.error()));
    return std::move(*image);
}

std::expected<std::optional<GestureSprites>, engine::RenderError> Renderer::render_gesture_sprites(
    const models::Project& project, models::RationalTime time, models::ClipId clip, std::uint32_t max_width,
    std::uint32_t max_height) {
    auto sprites = gesture_sprites(project, time, clip, max_width, max_height);
    if (!sprites) return std::unexpected(for_engine(sprites.error()));
    return std::move(*sprites);
}

}  // namespace morvane::render
