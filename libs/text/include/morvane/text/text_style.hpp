// The style of one text layer in output pixels, as the text renderer receives it. The scene
// renderer fills it from a text clip's style in the timeline model (sizes, spacings, the stroke
// width and the shadow distance scaled to output pixels, the shadow blur and background radius
// passed on as fractions), which keeps this library free of the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "morvane/core/rgba.hpp"

namespace morvane::text {

using core::Rgba;

struct FontFamily {
    enum class Kind : std::uint8_t { SansSerif, Serif, Monospace, Named };

    Kind kind = Kind::SansSerif;
    std::string name;  // only for Named

    static FontFamily named(std::string name) { return {Kind::Named, std::move(name)}; }
    bool operator==(const FontFamily&) const = default;
};

enum class TextAlignH : std::uint8_t { Left, Center, Right };
enum class TextAlignV : std::uint8_t { Top, Middle, Bottom };

struct TextShadow {
    Rgba rgba{};
    float blur = 0.0f;      // a fraction of the font size, meaningful from 0 to 1
    float distance = 0.0f;  // pixels; positive moves the shadow right and down
};

struct TextStroke {
    Rgba rgba{};
    float width = 0.0f;  // pixels
};

struct TextBackground {
    Rgba rgba{};
    float radius = 0.0f;  // corner radius as a fraction (0 to 1) of half the bubble's shorter side
};

struct TextLayerStyle {
    FontFamily family;
    std::optional<float> wrap_width;  // line width in pixels at which lines wrap; absent: no wrapping
    std::optional<TextShadow> shadow;
    std::optional<TextStroke> stroke;
    std::optional<TextBackground> background;
    float font_size = 16.0f;    // pixels
    float line_height = 20.0f;  // pixels from one baseline to the next
    Rgba fill{255, 255, 255, 255};
    float letter_spacing = 0.0f;  // extra pixels between characters; negative tightens
    std::uint32_t margin = 0;     // minimum transparent border in pixels around the text
    bool bold = false;
    bool italic = false;
    bool underline = false;
    TextAlignH align_h = TextAlignH::Left;
    TextAlignV align_v = TextAlignV::Top;  // carried for the caller; the renderer does not read it

    TextLayerStyle with_family(FontFamily replacement) && {
        family = std::move(replacement);
        return std::move(*this);
    }
};

}  // namespace morvane::text
