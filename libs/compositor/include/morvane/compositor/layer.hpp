// One drawn layer as the scene renderer hands it to the compositor: what to draw (video, bitmap,
// solid colour or parametric shape) and where, with its optional mask, chroma key, grade, effects
// and 3-D LUT.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "morvane/compositor/cube_lut.hpp"
#include "morvane/compositor/video_frame_view.hpp"
#include "morvane/core/image.hpp"
#include "morvane/core/rgba.hpp"
#include "morvane/core/shape_stroke.hpp"
#include "morvane/core/shared_image.hpp"

namespace morvane::compositor {

using core::Rgba;
using core::ShapeStroke;

// Signed strengths around 0; all zero is the identity.
struct ColorGrade {
    float brightness = 0;
    float contrast = 0;
    float saturation = 0;
    float exposure = 0;
    float temperature = 0;
    float tint = 0;
};

// Mask kind ids as the layer programs read them.
inline constexpr std::uint32_t MASK_LINEAR = 0;
inline constexpr std::uint32_t MASK_MIRROR = 1;
inline constexpr std::uint32_t MASK_CIRCLE = 2;
inline constexpr std::uint32_t MASK_RECTANGLE = 3;
inline constexpr std::uint32_t MASK_HEART = 4;
inline constexpr std::uint32_t MASK_STAR = 5;

struct LayerMask {
    std::uint32_t kind = MASK_LINEAR;
    float feather = 0;         // fraction of the quad's smaller half extent
    std::uint32_t invert = 0;  // 0 or 1
};

struct LayerChromaKey {
    float r = 0;  // key colour, 0..1
    float g = 0;
    float b = 0;
    float strength = 0;
    float shadow = 0;
};

// One effect of a layer: its id ("gaussian_blur") and its parameter values for the frame.
struct LayerEffect {
    std::string id;
    std::vector<float> values;
};

// A 3-D LUT as a layer or adjustment carries it: the file it came from (the compositor's cache
// key) and the parsed table, borrowed for the render call.
struct LayerLut {
    LutKey key;
    std::reference_wrapper<const CubeLut> cube;
    float intensity = 0.8f;  // 0..1; outside values act as the nearer end, NaN as 0
};

struct RoundedRect {
    float radius = 0;
};
struct Ellipse {};
struct Star {
    std::uint32_t points = 5;
    float inner = 0.5f;  // inner-radius fraction
    float rounding = 0;
};
struct Line {};
struct Arrow {};
struct Heart {};

using SdfShape = std::variant<RoundedRect, Ellipse, Star, Line, Arrow, Heart>;

// A regular polygon: a star whose inner vertices lie on the edge midpoints.
Star polygon(std::uint32_t sides, float rounding);

struct ShapeContent {
    std::optional<ShapeStroke> stroke;  // width in pixels
    SdfShape shape;
    float half_x = 0;  // the shape's half extents in pixels
    float half_y = 0;
    Rgba fill{};
};

struct VideoContent {
    VideoFrameView frame;
};

struct BitmapContent {
    std::reference_wrapper<const core::RgbaImage> image;  // straight alpha
    // Names the pixels (a core::SharedImage key): while a key is drawn frame after frame its
    // texture is uploaded once and `image` is not read again. 0 names nothing: the image is
    // uploaded for every frame that draws it.
    std::uint64_t key = 0;
};

// The content of a shared image, drawn under its key.
inline BitmapContent bitmap_of(const core::SharedImage& shared) { return {shared.pixels(), shared.key}; }

struct SolidContent {
    Rgba color{};
};

using LayerContent = std::variant<ShapeContent, VideoContent, BitmapContent, SolidContent>;

struct UvRect {
    float u0 = 0;
    float v0 = 0;
    float u1 = 1;
    float v1 = 1;
};

struct Layer {
    std::optional<LayerMask> mask;
    std::optional<LayerChromaKey> chroma_key;
    LayerContent content;
    std::vector<LayerEffect> effects;
    float x = 0;  // the quad's centre in canvas pixels, origin top-left, y downwards
    float y = 0;
    float width = 0;  // the quad's size in canvas pixels
    float height = 0;
    float rotation = 0;  // radians, positive turns clockwise on screen
    float opacity = 1;
    UvRect uv_rect;  // part of the source across the quad; swapped ends mirror
    std::optional<ColorGrade> grade;
    std::optional<LayerLut> lut;
};

}  // namespace morvane::compositor
