// The small value types inside the edit tools' arguments: ten enumerations written as names and
// four records, one of them (WireGenerator) a choice of three forms tagged by its "type" key.
// They hold what the model sent; defaults named in their texts are the command checks' to apply.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "morvane/ai/wire_record.hpp"

namespace morvane::ai {

enum class WireTrackKind : std::uint8_t { Video, Audio, Text, Sticker };
enum class WireClipParam : std::uint8_t { Position, Scale, Rotation, Opacity, Volume };
enum class WireEasing : std::uint8_t { Linear, EaseIn, EaseOut, EaseInOut };
enum class WireMarkerColor : std::uint8_t { Teal, Blue, Purple, Pink, Red, Orange, Yellow, Green };
enum class WireCanvasAspect : std::uint8_t { Auto, Ratio16x9, Ratio9x16, Ratio1x1, Ratio4x5, Ratio21x9 };
enum class WireStabilizeLevel : std::uint8_t { Recommended, Smooth, MaxSmooth };
enum class WireAnimationSlot : std::uint8_t { In, Out, Combo };
enum class WireAudioRole : std::uint8_t { Music, Sfx, Voiceover, Extracted };
enum class WireMaskKind : std::uint8_t { Linear, Mirror, Circle, Rectangle, Heart, Star };
enum class WireShape : std::uint8_t { Rectangle, Ellipse };

const WireEnum& wire_enum(Tag<WireTrackKind>);
const WireEnum& wire_enum(Tag<WireClipParam>);
const WireEnum& wire_enum(Tag<WireEasing>);
const WireEnum& wire_enum(Tag<WireMarkerColor>);
const WireEnum& wire_enum(Tag<WireCanvasAspect>);
const WireEnum& wire_enum(Tag<WireStabilizeLevel>);
const WireEnum& wire_enum(Tag<WireAnimationSlot>);
const WireEnum& wire_enum(Tag<WireAudioRole>);
const WireEnum& wire_enum(Tag<WireMaskKind>);
const WireEnum& wire_enum(Tag<WireShape>);

// The names results and error texts give a value: the variant's own name, not its JSON spelling.
std::string_view display_name(WireClipParam param);
std::string_view display_name(WireTrackKind kind);
std::string_view display_name(WireMarkerColor color);

using WireRgb = std::array<std::uint8_t, 3>;
using WireRgba = std::array<std::uint8_t, 4>;

struct WireFilter {
    std::string id;
    std::optional<double> intensity;
    bool operator==(const WireFilter&) const = default;
};

struct WireMask {
    WireMaskKind kind = WireMaskKind::Linear;
    std::optional<double> feather;
    std::optional<bool> invert;
    bool operator==(const WireMask&) const = default;
};

struct WireChromaKey {
    WireRgb rgb{};
    std::optional<double> strength;
    std::optional<double> shadow;
    bool operator==(const WireChromaKey&) const = default;
};

const WireRecord<WireFilter>& wire_record(Tag<WireFilter>);
const WireRecord<WireMask>& wire_record(Tag<WireMask>);
const WireRecord<WireChromaKey>& wire_record(Tag<WireChromaKey>);

struct WireGenerator {
    struct Text {
        std::string content;
        bool operator==(const Text&) const = default;
    };
    struct Solid {
        WireRgba rgba{};
        bool operator==(const Solid&) const = default;
    };
    struct Shape {
        WireShape shape = WireShape::Rectangle;
        WireRgba rgba{};
        std::optional<float> width;  // none keeps an edited shape's size
        std::optional<float> height;
        bool operator==(const Shape&) const = default;
    };

    std::variant<Text, Solid, Shape> form;
    bool operator==(const WireGenerator&) const = default;
};

const WireRecord<WireGenerator::Text>& wire_record(Tag<WireGenerator::Text>);
const WireRecord<WireGenerator::Solid>& wire_record(Tag<WireGenerator::Solid>);
const WireRecord<WireGenerator::Shape>& wire_record(Tag<WireGenerator::Shape>);

// The tag picks the form wherever it stands among an object's keys, or leads an array.
Read<WireGenerator> read_stored(const Value& value, Tag<WireGenerator>);
Schema wire_fragment(Tag<WireGenerator>);

}  // namespace morvane::ai
