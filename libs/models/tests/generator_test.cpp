#include "morvane/models/generator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures.hpp"

namespace morvane::models {
namespace {

const float kNan = std::nanf("");
const float kInf = std::numeric_limits<float>::infinity();

Generator star(std::uint32_t points, ScalarParam ratio) {
    return testing::shape(ShapeKind{ShapeKind::Star{points, std::move(ratio)}});
}

Generator sized(float width, float height = 540.0f) {
    Generator g = testing::shape();
    g.get_if<Generator::Shape>()->width = ScalarParam::constant(width);
    g.get_if<Generator::Shape>()->height = ScalarParam::constant(height);
    return g;
}

Generator path(std::vector<ShapePathPoint> points) {
    return testing::shape(ShapeKind{ShapePath{std::move(points), true}});
}

Generator text_style(TextStyle style) { return Generator{Generator::Text{"hi", std::move(style)}}; }

TEST(Generator, ValidatesEveryVariant) {
    const ShapePathPoint origin{};
    ShapePathPoint far{};
    far.handle_out.x = -8192.0f;
    ShapePathPoint too_far{};
    too_far.handle_out.x = -8192.01f;
    ShapePathPoint infinite{};
    infinite.anchor.y = kInf;

    Generator stroked = testing::shape();
    stroked.get_if<Generator::Shape>()->stroke = ShapeStroke{ColorParam::constant({}), ScalarParam::constant(512.5f)};
    Generator rounded = testing::shape();
    rounded.get_if<Generator::Shape>()->corner_radius = ScalarParam::constant(8193.0f);
    Generator keyed_width = testing::shape();
    keyed_width.get_if<Generator::Shape>()->width = ScalarParam::keyframed({{0, 10.0f}, {5, 0.0f}});

    TextStyle big;
    big.size = 4096.5f;
    TextStyle zero_and_nan;
    zero_and_nan.size = 0.0f;
    zero_and_nan.letter_spacing = kNan;
    TextStyle spacing;
    spacing.letter_spacing = -4096.5f;
    TextStyle line;
    line.line_spacing = 0.0f;
    TextStyle background;
    background.background = TextBackground{{}, 1.01f};
    TextStyle shadow;
    shadow.shadow = TextShadow{{}, 1.5f, 5000.0f};
    TextStyle distance;
    distance.shadow = TextShadow{{}, 1.0f, 4096.5f};
    TextStyle stroke;
    stroke.stroke = TextStroke{{}, 600.0f};
    TextStyle edges;
    edges.size = 4096.0f;
    edges.letter_spacing = -4096.0f;
    edges.background = TextBackground{{}, 1.0f};
    edges.shadow = TextShadow{{}, 1.0f, 4096.0f};

    const char* const size_text = "invalid parameter: shape size must be positive and at most 8192 reference px";
    const struct {
        Generator generator;
        const char* failure;
    } cases[] = {
        {testing::shape(ShapeKind{ShapeKind::Polygon{3}}), nullptr},
        {testing::shape(ShapeKind{ShapeKind::Polygon{20}}), nullptr},
        {testing::shape(ShapeKind{ShapeKind::Polygon{2}}), "invalid parameter: polygon sides must be in 3..=20"},
        {testing::shape(ShapeKind{ShapeKind::Polygon{21}}), "invalid parameter: polygon sides must be in 3..=20"},
        {star(21, ScalarParam::constant(kNan)), "invalid parameter: star points must be in 3..=20"},
        {star(5, ScalarParam::keyframed({{0, 0.2f}, {9, 1.5f}})),
         "invalid parameter: star inner_ratio must be in 0..=1"},
        {star(5, ScalarParam::keyframed({{5, 0.2f}, {5, 0.3f}})),
         "invalid parameter: keyframes must be strictly sorted by tick"},
        {star(5, ScalarParam::keyframed({})), "invalid parameter: keyframed param with no keyframes"},
        {sized(0.0f), size_text},
        {sized(-1.0f), size_text},
        {sized(kNan), size_text},
        {sized(8192.5f), size_text},
        {sized(8192.0f, 8192.0f), nullptr},
        {sized(100.0f, 0.0f), size_text},
        {keyed_width, size_text},
        {rounded, "invalid parameter: corner radius must be in 0..=8192 reference px"},
        {stroked, "invalid parameter: stroke width must be in 0..=512 reference px"},
        {path({origin}), "invalid parameter: shape path needs at least 2 points"},
        {path({origin, far}), nullptr},
        {path({origin, too_far}), "invalid parameter: shape path coordinate out of range (|v| <= 8192)"},
        {path({infinite, origin}), "invalid parameter: shape path coordinate out of range (|v| <= 8192)"},
        {Generator{Generator::Sticker{""}}, nullptr},
        {Generator{Generator::Sticker{"heart"}}, nullptr},
        {Generator{Generator::Sticker{"Heart"}}, "invalid parameter: unknown sticker 'Heart'"},
        {Generator{Generator::Lottie{" \t", 10, 10}}, "invalid parameter: empty lottie path"},
        {Generator{Generator::Lottie{"a.json", 0, 10}}, "invalid parameter: lottie intrinsic size must be non-zero"},
        {Generator{Generator::Lottie{"a.json", 10, 10}}, nullptr},
        {Generator{Generator::SolidColor{}}, nullptr},
        {text_style(edges), nullptr},
        {text_style(big), "invalid parameter: text size must be in 0.00000011920929..=4096"},
        {text_style(zero_and_nan), "invalid parameter: text size must be in 0.00000011920929..=4096"},
        {text_style(spacing),
         "invalid parameter: text letter spacing must be finite and within -4096..=4096 reference px"},
        {text_style(line), "invalid parameter: text line spacing must be in 0.00000011920929..=100"},
        {text_style(stroke), "invalid parameter: text stroke width must be in 0..=512"},
        {text_style(background), "invalid parameter: text background radius must be in 0..=1"},
        {text_style(shadow), "invalid parameter: text shadow blur must be in 0..=1"},
        {text_style(distance), "invalid parameter: text shadow distance must be in 0..=4096"},
    };
    for (const auto& c : cases) {
        const auto result = c.generator.validate();
        if (c.failure == nullptr) {
            EXPECT_TRUE(result) << result.error().message();
        } else {
            ASSERT_FALSE(result) << c.failure;
            EXPECT_EQ(result.error().message(), c.failure);
        }
    }
}

TEST(Generator, ShiftKeyframesTouchesOnlyShapes) {
    Generator solid{Generator::SolidColor{{1, 2, 3, 4}}};
    const Generator solid_before = solid;
    EXPECT_TRUE(solid.shift_keyframes(5));
    EXPECT_EQ(solid, solid_before);

    Generator s = star(5, ScalarParam::keyframed({{0, 0.5f}}));
    s.get_if<Generator::Shape>()->stroke =
        ShapeStroke{ColorParam::keyframed({{1, {}}}), ScalarParam::keyframed({{2, 1.0f}})};
    ASSERT_TRUE(s.shift_keyframes(10));
    const auto& shape = *s.get_if<Generator::Shape>();
    EXPECT_EQ(std::get<ShapeKind::Star>(shape.shape.kind).inner_ratio.keyframes()[0].tick, 10);
    EXPECT_EQ(shape.stroke->rgba.keyframes()[0].tick, 11);
    EXPECT_EQ(shape.stroke->width.keyframes()[0].tick, 12);
}

TEST(TextCase, AppliesFullUnicodeMappings) {
    const struct {
        TextCase text_case;
        const char* in;
        const char* out;
    } cases[] = {
        {TextCase::Normal, "MiXeD", "MiXeD"},
        {TextCase::Upper, "stra\u00dfe", "STRASSE"},
        {TextCase::Lower, "\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2"},  // final sigma
        {TextCase::Title, "hello   wORLD", "Hello   World"},
        {TextCase::Title, "jean-luc o'neil", "Jean-luc O'neil"},
        {TextCase::Title, "", ""},
        {TextCase::Title, "\u00dfa\u3000\u00e9t\u00c9", "SSa\u3000\u00c9t\u00e9"},
        {TextCase::Upper, "\xff ok", "\xef\xbf\xbd OK"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apply(c.text_case, c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace morvane::models
