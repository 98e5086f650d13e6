// What the timeline shows at one time: the canvas size and background and the layers to draw,
// bottom first, each saying what it shows, where, how large, turned by how much and with which
// look. Resolution makes a scene without touching a file or the GPU; realisation draws it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "morvane/compositor/layer.hpp"
#include "morvane/models/generator.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/looks.hpp"
#include "morvane/models/param.hpp"
#include "morvane/models/time.hpp"
#include "morvane/text/text_style.hpp"

namespace morvane::render {

// The per-layer colour grade, each value within -1..=1.
using Grade = compositor::ColorGrade;
using core::Rgba;
// The analytic shapes the compositor draws, with their lengths in canvas pixels.
using ShapeSdf = compositor::SdfShape;
using core::ShapeStroke;

// An owned value that copies deeply, for the two sides a transition layer holds.
template <class T>
class Owned {
public:
    explicit Owned(T value) : value_(std::make_unique<T>(std::move(value))) {}
    Owned(const Owned& other) : value_(std::make_unique<T>(*other.value_)) {}
    Owned(Owned&&) noexcept = default;
    Owned& operator=(const Owned& other) {
        if (this != &other) value_ = std::make_unique<T>(*other.value_);
        return *this;
    }
    Owned& operator=(Owned&&) noexcept = default;

    T& operator*() noexcept { return *value_; }
    const T& operator*() const noexcept { return *value_; }
    T* operator->() noexcept { return value_.get(); }
    const T* operator->() const noexcept { return value_.get(); }

private:
    std::unique_ptr<T> value_;
};

using Vec2 = models::Vec2;

// A clip's effect evaluated at one time: one value per catalog parameter, in catalog order.
struct ResolvedEffect {
    std::string effect_id;
    std::vector<float> params;
};

struct LayerLut {
    std::string path;  // a ".cube" file
    float intensity = 0.0f;
};

// The box is fixed in canvas pixels, or the content's own raster size times a scale.
struct FixedSize {
    float width = 0.0f;
    float height = 0.0f;
};
struct NaturalSize {
    float scale = 1.0f;
};
using LayerSizing = std::variant<FixedSize, NaturalSize>;

struct SceneLayer;

namespace content {

struct VideoFrame {
    models::MediaId media;
    models::RationalTime time;  // at the media's own rate
};
struct Image {
    models::MediaId media;
};
struct Sticker {
    std::string asset;  // a built-in sticker id
    double local_seconds = 0.0;
};
struct Lottie {
    std::string path;
    double local_seconds = 0.0;
};
struct Text {
    std::string text;  // in the case it is drawn
    text::TextLayerStyle style;
    float line_spacing = 0.0f;  // pixels
};
struct Solid {
    Rgba rgba{};
};
// Applies its effects, grade and LUT to everything drawn below it.
struct Adjustment {};
struct Shape {
    ShapeSdf shape;
    Rgba fill{};
    std::optional<ShapeStroke> stroke;
    float margin = 0.0f;  // pixels around the shape inside its box
};
struct Path {
    std::vector<models::ShapePathPoint> points;
    bool closed = false;
    Rgba fill{};
    std::optional<ShapeStroke> stroke;  // width in path units
    float unit = 1.0f;                  // pixels per path unit
};
struct Transition {
    std::string transition_id;
    Owned<SceneLayer> from;
    Owned<SceneLayer> to;
    float progress = 0.0f;  // 0 up to 1
};

}  // namespace content

using LayerContent =
    std::variant<content::VideoFrame, content::Image, content::Sticker, content::Lottie, content::Text, content::Solid,
                 content::Adjustment, content::Shape, content::Path, content::Transition>;

struct SceneLayer {
    std::optional<models::ClipId> clip;  // absent for a transition composite
    std::vector<ResolvedEffect> effects;
    std::optional<LayerLut> lut;
    LayerContent content = content::Adjustment{};
    std::optional<models::ChromaKey> chroma_key;
    std::optional<models::Mask> mask;
    Vec2 position;                        // canvas pixels of the anchor point
    Vec2 anchor{0.5f, 0.5f};              // fraction of the box
    std::array<float, 4> uv{0, 0, 1, 1};  // source coordinates at the left, top, right, bottom edges
    LayerSizing sizing = FixedSize{};
    std::optional<Grade> grade;
    float rotation = 0.0f;  // radians, clockwise on screen
    float opacity = 1.0f;

    template <class C>
    const C* content_if() const noexcept {
        return std::get_if<C>(&content);
    }
};

struct Scene {
    std::vector<SceneLayer> layers;  // bottom first
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Rgba background{0, 0, 0, 255};

    // Shrinks the scene to fit within the maximum (never enlarges; a zero side leaves it as it
    // is): the canvas, every length of every layer, the two sides of transitions and the shapes'
    // own lengths scale by one factor.
    void fit_within(std::uint32_t max_width, std::uint32_t max_height);
    // Scales the scene to exactly width x height, keeping its aspect: the content is centred
    // between bars of the background colour.
    void fit_to(std::uint32_t width, std::uint32_t height);
};

// Multiplies every length of the layer (its position, box, natural scale and the lengths of its
// content, transition sides included) by f.
void scale_layer(SceneLayer& layer, float f);

}  // namespace morvane::render
