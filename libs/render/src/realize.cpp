// Realisation: every scene layer becomes what the compositor draws (a decoded frame, a still, a
// sticker or Lottie frame, a text or path bitmap, a solid, an analytic shape, an adjustment pass
// or a transition between two realised sides), then one composite writes the frame into the sink.
#include "morvane/render/realize.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "morvane/core/log.hpp"
#include "morvane/models/stickers.hpp"
#include "morvane/render/renderer.hpp"

namespace morvane::render {
namespace {

using Clock = std::chrono::steady_clock;

auto log() { return core::logger("morvane_render::render::realize"); }

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr std::array<std::string_view, 10> kBuiltinEffects{
    "gaussian_blur",        "vignette", "sharpen", "pixelate",  "glitch",
    "chromatic_aberration", "grain",    "glow",    "zoom_blur", "mirror",
};

struct ResolvedLut {
    std::shared_ptr<const LoadedLut> table;
    float intensity = 0.0f;
};

// Where a realised layer lies and how it looks.
struct Placed {
    Vec2 centre;
    float width = 0.0f;
    float height = 0.0f;
    float rotation = 0.0f;
    float opacity = 1.0f;
    std::array<float, 4> uv{0, 0, 1, 1};
    std::vector<ResolvedEffect> effects;
    std::optional<ResolvedLut> lut;
    std::optional<Grade> grade;
    std::optional<compositor::LayerChromaKey> chroma_key;
    std::optional<compositor::LayerMask> mask;
};

namespace source {
struct Frame {
    decoder::VideoFrame frame;
};
struct Image {
    models::MediaId media;
};
struct StickerFrame {
    std::string asset;
    std::size_t index = 0;
};
struct LottieFrame {
    std::string path;
    std::uint64_t index = 0;
};
struct Bitmap {
    core::SharedImage image;
};
struct Solid {
    Rgba rgba{};
};
struct Shape {
    content::Shape shape;
    float half_x = 0.0f;
    float half_y = 0.0f;
};
}  // namespace source

struct Drawn {
    std::variant<source::Frame, source::Image, source::StickerFrame, source::LottieFrame, source::Bitmap, source::Solid,
                 source::Shape>
        source;
    Placed placed;
};
struct RealizedTransition {
    std::string transition_id;
    float progress = 0.0f;
    Drawn from;
    Drawn to;
};
struct RealizedAdjustment {
    std::vector<ResolvedEffect> effects;
    std::optional<ResolvedLut> lut;
    std::optional<Grade> grade;
};
using RealizedLayer = std::variant<RealizedTransition, RealizedAdjustment, Drawn>;

std::uint32_t mask_kind(models::MaskKind kind) {
    switch (kind) {
        case models::MaskKind::Linear: return compositor::MASK_LINEAR;
        case models::MaskKind::Mirror: return compositor::MASK_MIRROR;
        case models::MaskKind::Circle: return compositor::MASK_CIRCLE;
        case models::MaskKind::Rectangle: return compositor::MASK_RECTANGLE;
        case models::MaskKind::Heart: return compositor::MASK_HEART;
        case models::MaskKind::Star: return compositor::MASK_STAR;
    }
    return compositor::MASK_LINEAR;
}

// A transition side differs from a top-level layer: video uses occurrence 0 and does not count,
// no LUT, no alignment shift, and what cannot be drawn is refused instead of left out.
enum class Level { Top, Side };

struct Realizer {
    const models::Project& project;
    MediaCache& media;
    text::TextRenderer& text;
    shapes::ShapeRenderer& shapes;
    float canvas_width;
    float canvas_height;
    bool hurry;
    double decode_ms = 0.0;
    std::unordered_map<models::MediaId, std::uint32_t> occurrences;

    Placed common(const SceneLayer& layer, Level level) {
        Placed placed;
        placed.rotation = layer.rotation;
        placed.opacity = layer.opacity;
        placed.uv = layer.uv;
        placed.effects = layer.effects;
        placed.grade = layer.grade;
        if (layer.mask) {
            placed.mask =
                compositor::LayerMask{mask_kind(layer.mask->kind), layer.mask->feather, layer.mask->invert ? 1u : 0u};
        }
        if (layer.chroma_key) {
            const models::ChromaKey& key = *layer.chroma_key;
            placed.chroma_key = compositor::LayerChromaKey{key.rgb.r / 255.0f, key.rgb.g / 255.0f, key.rgb.b / 255.0f,
                                                           key.strength, key.shadow};
        }
        if (layer.lut && level == Level::Top) {
            if (auto table = media.lut_table(layer.lut->path)) {
                placed.lut = ResolvedLut{std::move(table), layer.lut->intensity};
            }
        }
        return placed;
    }

    // Box and centre. Content with a raster of its own (text, paths) takes the raster's size
    // times its natural scale (1 for a fixed size); other content takes the fixed box.
    void place(Placed& placed, const SceneLayer& layer, std::optional<std::pair<float, float>> raster) {
        const auto* natural = std::get_if<NaturalSize>(&layer.sizing);
        if (raster) {
            const float scale = natural == nullptr ? 1.0f : natural->scale;
            placed.width = raster->first * scale;
            placed.height = raster->second * scale;
        } else if (const auto* fixed = std::get_if<FixedSize>(&layer.sizing)) {
            placed.width = fixed->width;
            placed.height = fixed->height;
        }
        placed.centre = layer_centre(layer.position, layer.anchor, placed.width, placed.height, layer.rotation);
    }

    // none: the layer is left out.
    std::expected<std::optional<RealizedLayer>, RenderError> top(const SceneLayer& layer) {
        if (const auto* transition = layer.content_if<content::Transition>()) {
            auto from = drawn(*transition->from, Level::Side);
            if (!from) return std::unexpected(from.error());
            auto to = drawn(*transition->to, Level::Side);
            if (!to) return std::unexpected(to.error());
            return RealizedTransition{transition->transition_id, transition->progress, std::move(**from),
                                      std::move(**to)};
        }
        if (layer.content_if<content::Adjustment>() != nullptr) {
            Placed placed = common(layer, Level::Top);
            return RealizedAdjustment{std::move(placed.effects), std::move(placed.lut), placed.grade};
        }
        auto made = drawn(layer, Level::Top);
        if (!made) return std::unexpected(made.error());
        if (!*made) return std::nullopt;
        return std::move(**made);
    }

    std::expected<std::optional<Drawn>, RenderError> drawn(const SceneLayer& layer, Level level) {
        const bool side = level == Level::Side;
        if (side) {
            if (layer.content_if<content::Adjustment>() != nullptr) {
                return std::unexpected(RenderError::unsupported("nested canvas pass"));
            }
            if (layer.content_if<content::Transition>() != nullptr) {
                return std::unexpected(RenderError::unsupported("nested transitions"));
            }
        }
        Drawn out{source::Solid{}, common(layer, level)};
        std::optional<std::pair<float, float>> raster;
        std::optional<Vec2> shift;

        if (const auto* video = layer.content_if<content::VideoFrame>()) {
            std::uint32_t occurrence = 0;
            if (!side) occurrence = occurrences[video->media]++;
            const auto start = Clock::now();
            auto frame = media.video_frame(project, video->media, occurrence, video->time, hurry);
            if (!side) decode_ms += ms_since(start);
            if (!frame) return std::unexpected(frame.error());
            out.source = source::Frame{std::move(*frame)};
        } else if (const auto* image = layer.content_if<content::Image>()) {
            if (auto loaded = media.still_image(project, image->media); !loaded) {
                return std::unexpected(loaded.error());
            }
            out.source = source::Image{image->media};
        } else if (const auto* sticker = layer.content_if<content::Sticker>()) {
            const models::StickerAsset* asset = models::stickers::builtin(sticker->asset);
            if (asset == nullptr) {
                if (side) return std::unexpected(RenderError::unsupported("unknown sticker asset"));
                return std::nullopt;
            }
            if (auto loaded = media.sticker(*asset); !loaded) return std::unexpected(loaded.error());
            const std::size_t index =
                sticker_frame_index(*media.sticker_animation(sticker->asset), sticker->local_seconds);
            out.source = source::StickerFrame{sticker->asset, index};
        } else if (const auto* lottie = layer.content_if<content::Lottie>()) {
            const auto index = media.lottie_frame(lottie->path, lottie->local_seconds);
            if (!index) {
                if (!side) return std::nullopt;
                out.source = source::Solid{{0, 0, 0, 0}};
            } else {
                out.source = source::LottieFrame{lottie->path, *index};
            }
        } else if (const auto* words = layer.content_if<content::Text>()) {
            core::SharedImage bitmap = text.rasterize_shared(words->text, words->style);
            if (bitmap.pixels().empty()) {
                if (side) return std::unexpected(RenderError::unsupported("empty text layer"));
                return std::nullopt;
            }
            raster = std::pair{static_cast<float>(bitmap.pixels().width), static_cast<float>(bitmap.pixels().height)};
            if (!side) shift = Vec2{};  // computed once the box is known
            out.source = source::Bitmap{std::move(bitmap)};
        } else if (const auto* solid = layer.content_if<content::Solid>()) {
            out.source = source::Solid{solid->rgba};
        } else if (const auto* shape = layer.content_if<content::Shape>()) {
            out.source = source::Shape{*shape};
        } else if (const auto* path = layer.content_if<content::Path>()) {
            core::SharedImage bitmap = rasterize_path(shapes, *path);
            if (bitmap.pixels().empty()) {
                if (side) return std::unexpected(RenderError::unsupported("degenerate path layer"));
                return std::nullopt;
            }
            raster = std::pair{static_cast<float>(bitmap.pixels().width), static_cast<float>(bitmap.pixels().height)};
            out.source = source::Bitmap{std::move(bitmap)};
        }

        place(out.placed, layer, raster);
        if (auto* shape = std::get_if<source::Shape>(&out.source)) {
            shape->half_x = std::max(0.0f, out.placed.width / 2.0f - shape->shape.margin);
            shape->half_y = std::max(0.0f, out.placed.height / 2.0f - shape->shape.margin);
        }
        if (shift) {
            const auto& style = layer.content_if<content::Text>()->style;
            const Vec2 d = text_alignment_shift(style.align_h, style.align_v, out.placed.width, out.placed.height,
                                                canvas_width, canvas_height);
            out.placed.centre.x += d.x;
            out.placed.centre.y += d.y;
        }
        return out;
    }
};

// The compositor's view of what the realised layers hold; everything it borrows lives in the
// realised list or the media cache until the composite returns.
struct ItemBuilder {
    const MediaCache& media;
    std::deque<std::array<compositor::PlaneView, 3>>& planes;

    static std::optional<compositor::LayerLut> lut_of(const std::optional<ResolvedLut>& lut) {
        if (!lut) return std::nullopt;
        return compositor::LayerLut{lut->table->key, std::cref(lut->table->cube), lut->intensity};
    }

    compositor::LayerContent video(const decoder::VideoFrame& frame, compositor::Layer& layer) {
        compositor::VideoFrameView view;
        if (const auto* cpu = std::get_if<std::vector<decoder::Plane>>(&frame.pixels)) {
            auto& held = planes.emplace_back();
            const std::size_t count = std::min<std::size_t>(cpu->size(), held.size());
            for (std::size_t i = 0; i < count; ++i) {
                held[i] = compositor::PlaneView{(*cpu)[i].data, (*cpu)[i].stride};
            }
            view.pixels = std::span<const compositor::PlaneView>(held.data(), count);
        } else {
            const auto& surface = std::get<decoder::GpuSurface>(frame.pixels);
            view.pixels = compositor::SurfaceView{surface.kind, surface.payload};
        }
        view.format = frame.format;
        view.coded_width = frame.width;
        view.coded_height = frame.height;
        view.visible = frame.crop;
        view.full_range = frame.color.full_range;
        view.matrix = frame.color.matrix;
        view.rotation = frame.rotation;
        // The compositor turns the quad with the frame: the box and the source rectangle it is
        // given are the coded picture's, which the turn brings upright on the canvas.
        const auto [u0, v0, u1, v1] =
            std::array{layer.uv_rect.u0, layer.uv_rect.v0, layer.uv_rect.u1, layer.uv_rect.v1};
        using Turns = core::ClockwiseQuarterTurns;
        switch (view.rotation) {
            case Turns::Deg90: layer.uv_rect = {v0, 1 - u1, v1, 1 - u0}; break;
            case Turns::Deg180: layer.uv_rect = {1 - u1, 1 - v1, 1 - u0, 1 - v0}; break;
            case Turns::Deg270: layer.uv_rect = {1 - v1, u0, 1 - v0, u1}; break;
            case Turns::Deg0: break;
        }
        if (view.rotation == Turns::Deg90 || view.rotation == Turns::Deg270) std::swap(layer.width, layer.height);
        return compositor::VideoContent{view};
    }

    compositor::Layer layer(const Drawn& drawn) {
        const Placed& p = drawn.placed;
        compositor::Layer out{.mask = p.mask, .chroma_key = p.chroma_key, .content = compositor::SolidContent{}};
        out.effects = effect_descriptors(p.effects);
        out.x = p.centre.x;
        out.y = p.centre.y;
        out.width = p.width;
        out.height = p.height;
        out.rotation = p.rotation;
        out.opacity = p.opacity;
        out.uv_rect = {p.uv[0], p.uv[1], p.uv[2], p.uv[3]};
        out.grade = p.grade;
        out.lut = lut_of(p.lut);
        struct Content {
            ItemBuilder& self;
            compositor::Layer& out;
            compositor::LayerContent operator()(const source::Frame& f) const { return self.video(f.frame, out); }
            compositor::LayerContent operator()(const source::Image& i) const {
                return compositor::bitmap_of(*self.media.still(i.media));
            }
            compositor::LayerContent operator()(const source::StickerFrame& s) const {
                return compositor::bitmap_of(self.media.sticker_animation(s.asset)->frames[s.index]);
            }
            compositor::LayerContent operator()(const source::LottieFrame& l) const {
                return compositor::bitmap_of(*self.media.lottie_image(l.path, l.index));
            }
            compositor::LayerContent operator()(const source::Bitmap& b) const {
                return compositor::bitmap_of(b.image);
            }
            compositor::LayerContent operator()(const source::Solid& s) const {
                out.uv_rect = {};
                return compositor::SolidContent{s.rgba};
            }
            compositor::LayerContent operator()(const source::Shape& s) const {
                out.uv_rect = {};
                return compositor::ShapeContent{s.shape.stroke, s.shape.shape, s.half_x, s.half_y, s.shape.fill};
            }
        };
        out.content = std::visit(Content{*this, out}, drawn.source);
        return out;
    }

    compositor::FrameItem item(const RealizedLayer& realized) {
        if (const auto* transition = std::get_if<RealizedTransition>(&realized)) {
            return compositor::Transition{transition->progress, layer(transition->from), layer(transition->to),
                                          transition->transition_id};
        }
        if (const auto* adjustment = std::get_if<RealizedAdjustment>(&realized)) {
            return compositor::Adjustment{adjustment->grade, lut_of(adjustment->lut),
                                          effect_descriptors(adjustment->effects)};
        }
        return layer(std::get<Drawn>(realized));
    }
};

}  // namespace

std::size_t sticker_frame_index(const StickerAnimation& animation, double local_seconds) noexcept {
    if (animation.frames.size() < 2 || animation.total_ms == 0) return 0;
    const double ms = std::max(0.0, local_seconds) * 1000.0;
    const std::uint64_t whole = ms >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(ms);
    const std::uint64_t t = whole % animation.total_ms;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < animation.delays_ms.size(); ++i) {
        sum += animation.delays_ms[i];
        if (sum > t) return std::min(i, animation.frames.size() - 1);
    }
    return animation.frames.size() - 1;
}

Vec2 layer_centre(Vec2 position, Vec2 anchor, float box_width, float box_height, float rotation) noexcept {
    const float ox = (0.5f - anchor.x) * box_width;
    const float oy = (0.5f - anchor.y) * box_height;
    if (ox == 0.0f && oy == 0.0f) return position;
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    return {position.x + ox * c - oy * s, position.y + ox * s + oy * c};
}

Vec2 text_alignment_shift(text::TextAlignH align_h, text::TextAlignV align_v, float box_width, float box_height,
                          float canvas_width, float canvas_height) noexcept {
    Vec2 shift;
    if (align_h == text::TextAlignH::Left) shift.x = (box_width - canvas_width) / 2.0f;
    if (align_h == text::TextAlignH::Right) shift.x = (canvas_width - box_width) / 2.0f;
    if (align_v == text::TextAlignV::Top) shift.y = (box_height - canvas_height) / 2.0f;
    if (align_v == text::TextAlignV::Bottom) shift.y = (canvas_height - box_height) / 2.0f;
    return shift;
}

std::vector<compositor::LayerEffect> effect_descriptors(const std::vector<ResolvedEffect>& effects) {
    std::vector<compositor::LayerEffect> out;
    for (const ResolvedEffect& effect : effects) {
        for (const std::string_view id : kBuiltinEffects) {
            if (effect.effect_id == id) {
                out.push_back(compositor::LayerEffect{std::string(id), effect.params});
                break;
            }
        }
    }
    return out;
}

core::SharedImage rasterize_path(shapes::ShapeRenderer& shapes, const content::Path& path) {
    shapes::ShapePath shape;
    shape.closed = path.closed;
    shape.points.reserve(path.points.size());
    for (const models::ShapePathPoint& p : path.points) {
        shape.points.push_back(
            {{p.anchor.x, p.anchor.y}, {p.handle_in.x, p.handle_in.y}, {p.handle_out.x, p.handle_out.y}});
    }
    shapes::ShapePaint paint;
    paint.fill = path.fill;
    paint.stroke = path.stroke;
    return shapes.rasterize_shared(shape, paint, path.unit);
}

std::expected<void, RenderError> Renderer::realize_scene(const models::Project& project, const Scene& scene,
                                                         compositor::FrameSink& sink, bool hurry) {
    const auto start = Clock::now();
    media_.begin_pass();
    Realizer realizer{
        project, media_, text_, shapes_, static_cast<float>(scene.width), static_cast<float>(scene.height), hurry};
    std::vector<RealizedLayer> realized;
    realized.reserve(scene.layers.size());
    for (const SceneLayer& layer : scene.layers) {
        auto made = realizer.top(layer);
        if (!made) return std::unexpected(made.error());
        if (*made) realized.push_back(std::move(**made));
    }
    std::deque<std::array<compositor::PlaneView, 3>> planes;
    ItemBuilder builder{media_, planes};
    std::vector<compositor::FrameItem> items;
    items.reserve(realized.size());
    for (const RealizedLayer& layer : realized) {
        items.push_back(builder.item(layer));
    }
    const double prepare_ms = ms_since(start);

    const auto composite_start = Clock::now();
    auto composited = compositor_.render({scene.width, scene.height, scene.background}, items, sink);
    if (!composited) return std::unexpected(RenderError(std::move(composited.error())));

    timings_.decode_ms = realizer.decode_ms;
    timings_.raster_ms = std::max(0.0, prepare_ms - realizer.decode_ms);
    timings_.composite_ms = ms_since(composite_start);
    const double total = prepare_ms + timings_.composite_ms;
    if (total > 150.0) {
        log()->info(
            "slow frame render: {:.1f} ms decode_ms={:.1f} raster_ms={:.1f} composite_ms={:.1f} layers={} "
            "width={} height={}",
            total, timings_.decode_ms, timings_.raster_ms, timings_.composite_ms, items.size(), scene.width,
            scene.height);
    } else {
        log()->trace("frame render: {:.1f} ms decode_ms={:.1f} raster_ms={:.1f} composite_ms={:.1f} layers={}", total,
                     timings_.decode_ms, timings_.raster_ms, timings_.composite_ms, items.size());
    }
    return {};
}

}  // namespace morvane::render
