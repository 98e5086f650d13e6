#include "morvane/render/resolve.hpp"

#include <algorithm>
#include <cmath>

#include "morvane/core/unicode_space.hpp"
#include "morvane/compositor/layer.hpp"
#include "morvane/models/effect.hpp"
#include "morvane/models/stickers.hpp"
#include "morvane/render/motion.hpp"

namespace morvane::render {
namespace {

using models::Clip;
using models::Generator;
using models::ModelError;
using models::Project;
using models::Rational;
using models::RationalTime;

constexpr float kRadiansPerDegree = 0.017453292f;

struct Canvas {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float w() const { return static_cast<float>(width); }
    float h() const { return static_cast<float>(height); }
};

// A layer that covers the whole canvas, whatever its clip's transform says.
void cover_canvas(SceneLayer& layer, Canvas canvas) {
    layer.position = {canvas.w() / 2.0f, canvas.h() / 2.0f};
    layer.anchor = {0.5f, 0.5f};
    layer.uv = {0, 0, 1, 1};
    layer.sizing = FixedSize{canvas.w(), canvas.h()};
    layer.rotation = 0.0f;
    layer.opacity = 1.0f;
}

text::TextLayerStyle text_style(const models::TextStyle& style, Canvas canvas, float u) {
    text::TextLayerStyle out;
    if (!style.font.empty()) {
        out.family = text::FontFamily::named(style.font);
    }
    out.font_size = style.size * u;
    out.line_height = 1.25f * out.font_size;
    out.fill = style.fill;
    out.bold = style.bold;
    out.italic = style.italic;
    out.underline = style.underline;
    out.letter_spacing = style.letter_spacing * u;
    out.align_h = static_cast<text::TextAlignH>(style.align_h);
    out.align_v = static_cast<text::TextAlignV>(style.align_v);
    if (style.wrap) {
        out.wrap_width = std::max(canvas.w(), 1.0f);
    }
    if (style.stroke) {
        out.stroke = text::TextStroke{style.stroke->rgba, style.stroke->width * u};
    }
    if (style.background) {
        out.background = text::TextBackground{style.background->rgba, style.background->radius};
    }
    if (style.shadow) {
        out.shadow = text::TextShadow{style.shadow->rgba, style.shadow->blur, style.shadow->distance * u};
    }
    return out;
}

std::optional<ShapeStroke> path_stroke(const std::optional<models::ShapeStroke>& stroke, double t) {
    if (!stroke) return std::nullopt;
    return ShapeStroke{stroke->rgba.value_at(t), std::max(stroke->width.value_at(t), 0.0f)};
}

std::optional<SceneLayer> shape_layer(const Generator::Shape& shape, SceneLayer layer, float u, float s, double t) {
    const Rgba fill = shape.rgba.value_at(t);
    if (const auto* path = std::get_if<models::ShapePath>(&shape.shape.kind)) {
        if (path->points.size() < 2) return std::nullopt;
        layer.content = content::Path{path->points, path->closed, fill, path_stroke(shape.stroke, t), u};
        layer.sizing = NaturalSize{s};
        return layer;
    }
    const float width = shape.width.value_at(t) * u * s;
    const float height = shape.height.value_at(t) * u * s;
    if (!(width > 0.0f) || !(height > 0.0f)) return std::nullopt;
    const float radius = std::max(shape.corner_radius.value_at(t) * u * s, 0.0f);
    std::optional<ShapeStroke> stroke;
    if (shape.stroke) {
        stroke = ShapeStroke{shape.stroke->rgba.value_at(t), std::max(shape.stroke->width.value_at(t) * u * s, 0.0f)};
    }
    const bool rectangle = std::holds_alternative<models::ShapeKind::Rectangle>(shape.shape.kind);
    if (rectangle && !stroke && radius == 0.0f) {
        layer.content = content::Solid{fill};
        layer.sizing = FixedSize{width, height};
        return layer;
    }
    struct Sdf {
        float radius;
        double t;
        ShapeSdf operator()(const models::ShapeKind::Rectangle&) const { return compositor::RoundedRect{radius}; }
        ShapeSdf operator()(const models::ShapeKind::Ellipse&) const { return compositor::Ellipse{}; }
        ShapeSdf operator()(const models::ShapeKind::Polygon& p) const { return compositor::polygon(p.sides, radius); }
        ShapeSdf operator()(const models::ShapeKind::Star& star) const {
            return compositor::Star{star.points, std::clamp(star.inner_ratio.value_at(t), 0.0f, 1.0f), radius};
        }
        ShapeSdf operator()(const models::ShapeKind::Line&) const { return compositor::Line{}; }
        ShapeSdf operator()(const models::ShapeKind::Arrow&) const { return compositor::Arrow{}; }
        ShapeSdf operator()(const models::ShapeKind::Heart&) const { return compositor::Heart{}; }
        ShapeSdf operator()(const models::ShapePath&) const { return compositor::Ellipse{}; }  // handled above
    };
    const float margin = stroke ? 2.0f + stroke->width / 2.0f : 2.0f;
    layer.content = content::Shape{std::visit(Sdf{radius, t}, shape.shape.kind), fill, stroke, margin};
    layer.sizing = FixedSize{width + 2 * margin, height + 2 * margin};
    return layer;
}

ResolvedEffect resolve_effect(const models::EffectDef& def, const models::EffectInstance& instance, double t) {
    ResolvedEffect effect{instance.effect_id, {}};
    effect.params.reserve(def.params.size());
    for (const models::EffectParamDef& param : def.params) {
        const models::ScalarParam* held = instance.params.get(param.name);
        effect.params.push_back(held == nullptr ? param.default_value : held->value_at(t));
    }
    return effect;
}

struct Resolver {
    const Project& project;
    const SceneOverrides& overrides;
    Canvas canvas;
    Rational rate;

    std::expected<std::optional<SceneLayer>, ModelError> clip_layer(const Clip& clip, std::int64_t tick) const {
        const std::int64_t local_tick = clip.local_tick(tick);
        const double local_time = clip.local_time(static_cast<double>(tick));
        const double local_seconds = rate.num == 0 ? 0.0
                                                   : static_cast<double>(local_tick) * static_cast<double>(rate.den) /
                                                         static_cast<double>(rate.num);
        models::TransformSample sample;
        if (overrides.transform != nullptr && overrides.transform->clip == clip.id) {
            sample = overrides.transform->transform;
        } else {
            sample = apply_clip_animations(clip, clip.transform.sample(local_tick), local_tick, local_time, rate);
        }
        LayerPlacement placement;
        placement.position = {(sample.position_x + 0.5f) * canvas.w(), (sample.position_y + 0.5f) * canvas.h()};
        placement.anchor = {sample.anchor_x, sample.anchor_y};
        placement.scale = sample.scale;
        placement.rotation = sample.rotation * kRadiansPerDegree;
        placement.opacity = std::clamp(sample.opacity, 0.0f, 1.0f);
        const models::CropRect& crop = clip.crop;
        placement.uv = {clip.flip_h ? crop.x + crop.w : crop.x, clip.flip_v ? crop.y + crop.h : crop.y,
                        clip.flip_h ? crop.x : crop.x + crop.w, clip.flip_v ? crop.y : crop.y + crop.h};
        for (const models::EffectInstance& instance : clip.effects) {
            if (const models::EffectDef* def = models::EffectDef::find(instance.effect_id)) {
                placement.effects.push_back(resolve_effect(*def, instance, static_cast<double>(local_tick)));
            }
        }
        if (overrides.look != nullptr && overrides.look->clip == clip.id) {
            std::optional<models::Filter> filter;
            if (overrides.look->filter) {
                filter = models::Filter{overrides.look->filter->preset, overrides.look->filter->strength};
            }
            placement.grade = grade_from_look(filter, overrides.look->adjust);
        } else {
            placement.grade = grade_from_look(clip.filter, clip.adjust);
        }
        if (clip.lut && clip.lut->intensity > 0.0f) {
            placement.lut = LayerLut{clip.lut->path, clip.lut->intensity};
        }

        std::optional<SceneLayer> layer;
        if (const auto* media = clip.content.media()) {
            auto made = media_layer(clip, *media, tick, placement);
            if (!made) return std::unexpected(made.error());
            layer = std::move(*made);
        } else {
            const Generator* generator = clip.content.generated();
            if (overrides.preview != nullptr && overrides.preview->clip == clip.id) {
                generator = &overrides.preview->generator;
            }
            layer = resolve_generated_layer(*generator, canvas.width, canvas.height, local_tick, local_seconds,
                                            std::move(placement));
        }
        if (layer) layer->clip = clip.id;
        return layer;
    }

    std::expected<std::optional<SceneLayer>, ModelError> media_layer(const Clip& clip,
                                                                     const models::ClipSource::Media& media,
                                                                     std::int64_t tick,
                                                                     LayerPlacement& placement) const {
        const models::MediaSource* source = project.media(media.media);
        if (source == nullptr) return std::nullopt;
        SceneLayer layer;
        if (source->is_image) {
            layer.content = content::Image{media.media};
        } else if (source->width == 0 && source->has_audio) {
            return std::nullopt;
        } else {
            auto shown = clip.source_time(RationalTime{tick, rate});
            if (!shown) return std::unexpected(shown.error());
            if (!*shown) return std::nullopt;
            layer.content = content::VideoFrame{media.media, **shown};
        }
        const float mw = static_cast<float>(source->width);
        const float mh = static_cast<float>(source->height);
        const float fit = source->width != 0 && source->height != 0 ? std::min(canvas.w() / mw, canvas.h() / mh) : 1.0f;
        layer.sizing = FixedSize{mw * fit * placement.scale, mh * fit * placement.scale};
        layer.effects = std::move(placement.effects);
        layer.lut = std::move(placement.lut);
        layer.chroma_key = clip.chroma_key;
        layer.mask = clip.mask;
        layer.position = placement.position;
        layer.anchor = placement.anchor;
        layer.uv = placement.uv;
        layer.grade = placement.grade;
        layer.rotation = placement.rotation;
        layer.opacity = placement.opacity;
        return layer;
    }

    // The transition composite of the lane at the tick, none when no transition applies.
    std::expected<std::optional<SceneLayer>, ModelError> transition_layer(const models::Track& track,
                                                                          std::int64_t tick) const {
        for (const models::Transition& transition : track.transitions) {
            const Clip* left = track.clip(transition.left);
            if (left == nullptr) return std::unexpected(ModelError(ModelError::UnknownClip{transition.left}));
            const Clip* right = track.clip(transition.right);
            if (right == nullptr) return std::unexpected(ModelError(ModelError::UnknownClip{transition.right}));
            const models::Int128 junction = left->timeline.end_tick();
            if (junction != right->timeline.start.value) continue;
            const std::int64_t j = right->timeline.start.value;
            const std::int64_t d = transition.duration;
            const models::Int128 start = models::Int128{j} - d / 2;
            if (models::Int128{tick} < start || models::Int128{tick} >= start + d) continue;

            const std::int64_t left_tick = std::clamp(tick, left->timeline.start.value, j - 1);
            const std::int64_t right_tick = std::clamp(
                tick, j, static_cast<std::int64_t>(std::max<models::Int128>(right->timeline.end_tick() - 1, j)));
            auto from = clip_layer(*left, left_tick);
            if (!from) return std::unexpected(from.error());
            auto to = clip_layer(*right, right_tick);
            if (!to) return std::unexpected(to.error());
            if (!*from || !*to || (*from)->content_if<content::Adjustment>() != nullptr ||
                (*to)->content_if<content::Adjustment>() != nullptr) {
                return std::nullopt;
            }
            const float progress = static_cast<float>(static_cast<double>(tick - static_cast<std::int64_t>(start)) /
                                                      static_cast<double>(d));
            SceneLayer composite;
            composite.content = content::Transition{transition.transition_id, Owned<SceneLayer>(std::move(**from)),
                                                    Owned<SceneLayer>(std::move(**to)), progress};
            cover_canvas(composite, canvas);
            return composite;
        }
        return std::nullopt;
    }

    std::expected<Scene, ModelError> scene(std::int64_t tick) const {
        Scene out;
        out.width = canvas.width;
        out.height = canvas.height;
        const auto& bg = project.timeline.canvas.background;
        out.background = {bg[0], bg[1], bg[2], 255};
        for (const models::TrackId id : project.timeline.order) {
            const models::Track* track = project.timeline.track(id);
            if (track == nullptr || track->kind == models::TrackKind::Audio || !track->enabled) continue;
            auto transition = transition_layer(*track, tick);
            if (!transition) return std::unexpected(transition.error());
            if (*transition) {
                out.layers.push_back(std::move(**transition));
                continue;
            }
            auto clip = track->clip_at(RationalTime{tick, rate});
            if (!clip) return std::unexpected(clip.error());
            if (*clip == nullptr) continue;
            auto layer = clip_layer(**clip, tick);
            if (!layer) return std::unexpected(layer.error());
            if (*layer) out.layers.push_back(std::move(**layer));
        }
        return out;
    }
};

}  // namespace

std::int64_t timeline_tick(RationalTime time, Rational timeline_rate) noexcept {
    return time.rescale(timeline_rate).value;
}

std::expected<Scene, ModelError> resolve_scene(const Project& project, RationalTime time,
                                               const SceneOverrides& overrides) {
    const models::CanvasSize size = project.canvas_size();
    const Rational rate = project.timeline.frame_rate;
    const Resolver resolver{project, overrides, Canvas{size.width, size.height}, rate};
    return resolver.scene(timeline_tick(time, rate));
}

std::expected<std::optional<SceneSplit>, ModelError> split_scene_at_clip(const Project& project, RationalTime time,
                                                                         models::ClipId clip) {
    const engine::TransformOverride identity{clip, models::TransformSample{}};
    auto scene = resolve_scene(project, time, SceneOverrides{.transform = &identity});
    if (!scene) return std::unexpected(scene.error());
    auto& layers = scene->layers;
    const auto found =
        std::find_if(layers.begin(), layers.end(), [&](const SceneLayer& layer) { return layer.clip == clip; });
    if (found == layers.end()) return std::nullopt;
    const auto is_pass = [](const SceneLayer& layer) {
        return layer.content_if<content::Adjustment>() != nullptr || layer.content_if<content::Transition>() != nullptr;
    };
    if (is_pass(*found) || std::any_of(found + 1, layers.end(), [](const SceneLayer& layer) {
            return layer.content_if<content::Adjustment>() != nullptr;
        })) {
        return std::nullopt;
    }
    SceneSplit split;
    split.below.assign(std::make_move_iterator(layers.begin()), std::make_move_iterator(found));
    split.layer = std::move(*found);
    split.above.assign(std::make_move_iterator(found + 1), std::make_move_iterator(layers.end()));
    split.width = scene->width;
    split.height = scene->height;
    split.background = scene->background;
    return split;
}

std::optional<SceneLayer> resolve_generated_layer(const Generator& generator, std::uint32_t canvas_width,
                                                  std::uint32_t canvas_height, std::int64_t local_tick,
                                                  double local_seconds, LayerPlacement placement) {
    const Canvas canvas{canvas_width, canvas_height};
    const float u = canvas.h() / 1080.0f;
    const float s = placement.scale;
    const double t = static_cast<double>(local_tick);
    SceneLayer layer;
    layer.position = placement.position;
    layer.anchor = placement.anchor;
    layer.rotation = placement.rotation;
    layer.opacity = placement.opacity;
    layer.uv = placement.uv;
    layer.grade = placement.grade;
    layer.lut = placement.lut;
    layer.effects = placement.effects;

    struct Visit {
        SceneLayer& layer;
        Canvas canvas;
        float u;
        float s;
        double t;
        double local_seconds;

        std::optional<SceneLayer> operator()(const Generator::Text& text) const {
            std::string shown = models::apply(text.style.text_case, text.content);
            if (core::is_blank(shown)) return std::nullopt;
            text::TextLayerStyle style = text_style(text.style, canvas, u);
            const float line_spacing = style.font_size * text.style.line_spacing;
            layer.content = content::Text{std::move(shown), std::move(style), line_spacing};
            layer.sizing = NaturalSize{s};
            return std::move(layer);
        }
        std::optional<SceneLayer> operator()(const Generator::SolidColor& solid) const {
            layer.content = content::Solid{solid.rgba};
            layer.sizing = FixedSize{canvas.w() * s, canvas.h() * s};
            return std::move(layer);
        }
        std::optional<SceneLayer> operator()(const Generator::Shape& shape) const {
            return shape_layer(shape, std::move(layer), u, s, t);
        }
        std::optional<SceneLayer> operator()(const Generator::Sticker& sticker) const {
            const models::StickerAsset* asset = models::stickers::builtin(sticker.asset);
            if (asset == nullptr) return std::nullopt;
            layer.content = content::Sticker{sticker.asset, local_seconds};
            layer.sizing =
                FixedSize{static_cast<float>(asset->width) * u * s, static_cast<float>(asset->height) * u * s};
            return std::move(layer);
        }
        std::optional<SceneLayer> operator()(const Generator::Lottie& lottie) const {
            layer.content = content::Lottie{lottie.path, local_seconds};
            layer.sizing =
                FixedSize{static_cast<float>(lottie.width) * u * s, static_cast<float>(lottie.height) * u * s};
            return std::move(layer);
        }
        std::optional<SceneLayer> operator()(const Generator::Effect&) const {
            if (layer.effects.empty() && !layer.lut) return std::nullopt;
            layer.grade.reset();
            return adjustment();
        }
        std::optional<SceneLayer> operator()(const Generator::Filter&) const { return look_pass(); }
        std::optional<SceneLayer> operator()(const Generator::Adjustment&) const { return look_pass(); }

        std::optional<SceneLayer> look_pass() const {
            if (!layer.grade && !layer.lut) return std::nullopt;
            layer.effects.clear();
            return adjustment();
        }
        std::optional<SceneLayer> adjustment() const {
            layer.content = content::Adjustment{};
            cover_canvas(layer, canvas);
            return std::move(layer);
        }
    };
    return std::visit(Visit{layer, canvas, u, s, t, local_seconds}, generator.value);
}

}  // namespace morvane::render
