// What a clip shows: a range of a media file, or content the editor generates itself (text, solid
// colour, vector shape, built-in sticker, animated sticker file, or a layer clip of an effect,
// filter or adjustment track).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "morvane/models/error.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/param.hpp"
#include "morvane/models/text_style.hpp"
#include "morvane/models/time.hpp"

namespace morvane::models {

inline constexpr float kMaxPathCoordinate = 8192.0f;

struct ShapePathPoint {
    Vec2 anchor;
    Vec2 handle_in;
    Vec2 handle_out;
    bool operator==(const ShapePathPoint&) const = default;
};

struct ShapePath {
    std::vector<ShapePathPoint> points;  // at least two
    bool closed = false;

    // At least two points, every coordinate finite with |v| <= 8192.
    std::expected<void, ModelError> validate() const;

    bool operator==(const ShapePath&) const = default;
};

struct ShapeKind {
    struct Rectangle {
        bool operator==(const Rectangle&) const = default;
    };
    struct Ellipse {
        bool operator==(const Ellipse&) const = default;
    };
    struct Polygon {
        std::uint32_t sides = 3;  // 3..=20
        bool operator==(const Polygon&) const = default;
    };
    struct Star {
        std::uint32_t points = 5;  // 3..=20
        ScalarParam inner_ratio = ScalarParam::constant(0.5f);
        bool operator==(const Star&) const = default;
    };
    struct Line {
        bool operator==(const Line&) const = default;
    };
    struct Arrow {
        bool operator==(const Arrow&) const = default;
    };
    struct Heart {
        bool operator==(const Heart&) const = default;
    };
    using Path = ShapePath;

    std::variant<Rectangle, Ellipse, Polygon, Star, Line, Arrow, Heart, Path> kind;

    bool operator==(const ShapeKind&) const = default;
};

struct ShapeStroke {
    ColorParam rgba;
    ScalarParam width;  // reference px, 0..=512
    bool operator==(const ShapeStroke&) const = default;
};

struct Generator {
    struct Text {
        std::string content;
        TextStyle style;
        bool operator==(const Text&) const = default;
    };
    struct SolidColor {
        Rgba rgba{};
        bool operator==(const SolidColor&) const = default;
    };
    struct Shape {
        ShapeKind shape;
        ColorParam rgba = ColorParam::constant(Rgba{255, 255, 255, 255});  // fill
        ScalarParam width = ScalarParam::constant(960.0f);
        ScalarParam height = ScalarParam::constant(540.0f);
        ScalarParam corner_radius = ScalarParam::constant(0.0f);
        std::optional<ShapeStroke> stroke;
        bool operator==(const Shape&) const = default;
    };
    struct Sticker {
        std::string asset;  // a built-in sticker id, or empty
        bool operator==(const Sticker&) const = default;
    };
    struct Lottie {
        std::string path;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool operator==(const Lottie&) const = default;
    };
    struct Effect {
        bool operator==(const Effect&) const = default;
    };
    struct Filter {
        bool operator==(const Filter&) const = default;
    };
    struct Adjustment {
        bool operator==(const Adjustment&) const = default;
    };

    std::variant<Text, SolidColor, Shape, Sticker, Lottie, Effect, Filter, Adjustment> value;

    template <class V>
    const V* get_if() const noexcept {
        return std::get_if<V>(&value);
    }
    template <class V>
    V* get_if() noexcept {
        return std::get_if<V>(&value);
    }

    // The checks every edit runs before it stores generated content.
    std::expected<void, ModelError> validate() const;

    // Adds delta to every keyframe of a shape's parameters (fill, width, height, corner radius,
    // star inner ratio, stroke colour and width), stopping at the first overflow. Other content
    // is left alone.
    std::expected<void, ModelError> shift_keyframes(std::int64_t delta);

    bool operator==(const Generator&) const = default;
};

struct ClipSource {
    struct Media {
        MediaId media;
        TimeRange source;  // at the media's own rate
        bool operator==(const Media&) const = default;
    };
    using Generated = Generator;

    std::variant<Media, Generated> value;

    const Media* media() const noexcept { return std::get_if<Media>(&value); }
    Media* media() noexcept { return std::get_if<Media>(&value); }
    const Generator* generated() const noexcept { return std::get_if<Generator>(&value); }
    Generator* generated() noexcept { return std::get_if<Generator>(&value); }

    bool operator==(const ClipSource&) const = default;
};

}  // namespace morvane::models
