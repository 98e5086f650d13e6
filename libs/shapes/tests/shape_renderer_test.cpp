#include "morvane/shapes/shape_renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using morvane::core::RgbaImage;
using morvane::shapes::Point2;
using morvane::shapes::Rgba;
using morvane::shapes::ShapePaint;
using morvane::shapes::ShapePath;
using morvane::shapes::ShapePathPoint;
using morvane::shapes::ShapeRenderer;
using morvane::shapes::ShapeRendererOptions;
using morvane::shapes::ShapeStroke;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr Rgba kRed{200, 30, 40, 255};
constexpr Rgba kBlue{10, 20, 230, 255};

ShapePathPoint corner(float x, float y) { return {{x, y}, {x, y}, {x, y}}; }

ShapePath polyline(std::vector<Point2> anchors, bool closed) {
    ShapePath path{.closed = closed};
    for (Point2 a : anchors) path.points.push_back(corner(a.x, a.y));
    return path;
}

const ShapePath kSquare = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
const ShapePath kBar = polyline({{0, 0}, {100, 0}}, false);

bool transparent(const RgbaImage& image) {
    for (std::size_t i = 3; i < image.data.size(); i += 4) {
        if (image.data[i] != 0) return false;
    }
    return true;
}

struct SizeCase {
    std::string name;
    ShapePath path;
    ShapePaint paint;
    float scale;
    std::uint32_t width;
    std::uint32_t height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ShapeSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(ShapeSizes, BitmapIsTheBoundsPlusTheStrokeMargin) {
    const SizeCase& c = GetParam();
    ShapeRenderer renderer;
    const RgbaImage image = renderer.rasterize(c.path, c.paint, c.scale);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.data.size(), std::size_t{c.width} * c.height * 4);
}

ShapePath curved_bar() {
    // Handles far above and below the chord: the bounds include them, not just the curve.
    ShapePath path = kBar;
    path.points[0].handle_out = {20, -40};
    path.points[1].handle_in = {80, 60};
    return path;
}

ShapePath with_point(ShapePath path, ShapePathPoint point) {
    path.points.push_back(point);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ShapeSizes,
    testing::Values(
        SizeCase{"StrokedLineHasRoundCapsBeyondItsEnds", kBar, {.stroke = ShapeStroke{kRed, 4}}, 1, 108, 8},
        SizeCase{"OpenFilledPathIsItsBoundsPlusTwo", kBar, {.fill = kRed}, 1, 104, 4},
        SizeCase{"FilledSquare", kSquare, {.fill = kRed}, 1, 14, 14},
        SizeCase{"StrokedSquare", kSquare, {.stroke = ShapeStroke{kRed, 2}}, 1, 16, 16},
        SizeCase{"ZeroWidthStrokeKeepsTheTwoPixelMargin",
                 kSquare,
                 {.fill = kRed, .stroke = ShapeStroke{kRed, 0}},
                 1,
                 14,
                 14},
        SizeCase{"NegativeWidthCountsAsZero", kSquare, {.stroke = ShapeStroke{kRed, -6}}, 1, 14, 14},
        SizeCase{"NotANumberWidthCountsAsZero", kSquare, {.stroke = ShapeStroke{kRed, kNaN}}, 1, 14, 14},
        SizeCase{"ScaleAppliesToCoordinatesAndWidth", kBar, {.stroke = ShapeStroke{kRed, 4}}, 2, 212, 12},
        SizeCase{"ZeroScaleDrawsAtOne", kBar, {.stroke = ShapeStroke{kRed, 4}}, 0, 108, 8},
        SizeCase{"NegativeScaleDrawsAtOne", kBar, {.stroke = ShapeStroke{kRed, 4}}, -3, 108, 8},
        SizeCase{"InfiniteScaleDrawsAtOne", kBar, {.stroke = ShapeStroke{kRed, 4}}, kInf, 108, 8},
        SizeCase{"NotANumberScaleDrawsAtOne", kBar, {.stroke = ShapeStroke{kRed, 4}}, kNaN, 108, 8},
        SizeCase{"HandlesEnlargeTheBounds", curved_bar(), {.stroke = ShapeStroke{kRed, 4}}, 1, 108, 108},
        SizeCase{"FractionalExtentRoundsUp", polyline({{0, 0}, {10.25f, 3.5f}}, false), {.fill = kRed}, 1, 15, 8},
        SizeCase{"OnePointIsEmpty", polyline({{5, 5}}, false), {.fill = kRed}, 1, 0, 0},
        SizeCase{"NoPointsIsEmpty", ShapePath{}, {.fill = kRed}, 1, 0, 0},
        SizeCase{"NothingToPaintIsEmpty", kSquare, {}, 1, 0, 0},
        SizeCase{"InfiniteAnchorIsEmpty", polyline({{0, 0}, {kInf, 0}}, false), {.fill = kRed}, 1, 0, 0},
        SizeCase{"NotANumberHandleIsEmpty", with_point(kBar, {{0, 50}, {kNaN, 0}, {0, 50}}), {.fill = kRed}, 1, 0, 0},
        SizeCase{"CoordinateOverflowingWhenScaledIsEmpty",
                 polyline({{0, 0}, {1e30f, 0}}, false),
                 {.fill = kRed},
                 1e10f,
                 0,
                 0},
        // Past the bitmap side limit nothing is allocated at all.
        SizeCase{"HugeCoordinatesAreEmpty", polyline({{-3e7f, 0}, {3e7f, 0}}, false), {.fill = kRed}, 1, 0, 0},
        SizeCase{"HugeScaleIsEmpty", kSquare, {.fill = kRed}, 1e6f, 0, 0},
        SizeCase{"HugeStrokeIsEmpty", kSquare, {.stroke = ShapeStroke{kRed, 1e9f}}, 1, 0, 0},
        SizeCase{"LargestSideStillDraws", polyline({{0, 0}, {16380, 0}}, false), {.fill = kRed}, 1, 16384, 4},
        SizeCase{"OnePixelPastTheLargestSideIsEmpty", polyline({{0, 0}, {16381, 0}}, false), {.fill = kRed}, 1, 0, 0}),
    [](const testing::TestParamInfo<SizeCase>& param_info) { return param_info.param.name; });

TEST(ShapeRenderer, FilledSquareHasExactFillInsideAndATransparentBorder) {
    ShapeRenderer renderer;
    const RgbaImage image = renderer.rasterize(kSquare, {.fill = kRed}, 1);
    ASSERT_EQ(image.width, 14u);
    for (std::uint32_t y = 0; y < 14; ++y) {
        for (std::uint32_t x = 0; x < 14; ++x) {
            const bool inside = x >= 2 && x <= 11 && y >= 2 && y <= 11;
            const auto expected = inside ? kRed : Rgba{0, 0, 0, 0};
            ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(ShapeRenderer, FillIsDrawnOnlyForClosedPaths) {
    ShapeRenderer renderer;
    ShapePath open = kSquare;
    open.closed = false;
    const RgbaImage image = renderer.rasterize(open, {.fill = kRed}, 1);
    EXPECT_EQ(image.width, 14u);
    EXPECT_TRUE(transparent(image));
}

TEST(ShapeRenderer, StrokeIsDrawnOverTheFillWithRoundCaps) {
    ShapeRenderer renderer;
    const RgbaImage image = renderer.rasterize(kSquare, {.fill = kRed, .stroke = ShapeStroke{kBlue, 2}}, 1);
    ASSERT_EQ(image.width, 16u);
    EXPECT_EQ(image.pixel(8, 8), kRed);   // the middle of the square
    EXPECT_EQ(image.pixel(8, 3), kBlue);  // on the top edge, the stroke covers the fill
    EXPECT_EQ(image.pixel(0, 0)[3], 0);   // round joins leave the outer corner empty

    const RgbaImage bar = renderer.rasterize(kBar, {.stroke = ShapeStroke{kBlue, 4}}, 1);
    EXPECT_EQ(bar.pixel(54, 4), kBlue);
    EXPECT_GT(bar.pixel(2, 4)[3], 0);  // the cap reaches 2 pixels before the start
    EXPECT_EQ(bar.pixel(2, 0)[3], 0);  // and is round, not square
}

TEST(ShapeRenderer, SelfCrossingPathFillsWithTheNonZeroRule) {
    // A pentagram drawn in one stroke: its centre winds twice, and non-zero filling keeps it.
    ShapePath star{.closed = true};
    for (int i = 0; i < 5; ++i) {
        const double angle = -M_PI / 2 + i * 4 * M_PI / 5;
        star.points.push_back(
            corner(static_cast<float>(50 + 40 * std::cos(angle)), static_cast<float>(50 + 40 * std::sin(angle))));
    }
    ShapeRenderer renderer;
    const RgbaImage image = renderer.rasterize(star, {.fill = kRed}, 1);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.pixel(image.width / 2, image.height / 2), kRed);
}

TEST(ShapeRenderer, TranslucentColoursComeBackStraight) {
    ShapeRenderer renderer;
    const Rgba half{200, 100, 50, 128};
    const RgbaImage image = renderer.rasterize(kSquare, {.fill = half}, 1);
    const auto p = image.pixel(7, 7);
    EXPECT_EQ(p[3], 128);
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(p[c] - half[c]), 1) << c;
    EXPECT_EQ(image.pixel(0, 0), (Rgba{0, 0, 0, 0}));  // transparent pixels are transparent black
}

TEST(ShapeRenderer, BitmapSideLimitIsConfigurable) {
    ShapeRenderer renderer(ShapeRendererOptions{.max_bitmap_side = 100});
    EXPECT_TRUE(renderer.rasterize(kBar, {.stroke = ShapeStroke{kRed, 4}}, 1).empty());
    EXPECT_EQ(renderer.rasterize(kSquare, {.fill = kRed}, 1).width, 14u);
}

TEST(ShapeRenderer, RepeatedRequestIsServedFromTheCacheAsACopy) {
    ShapeRenderer renderer;
    const RgbaImage first = renderer.rasterize(kSquare, {.fill = kRed}, 1);
    const RgbaImage second = renderer.rasterize(kSquare, {.fill = kRed}, 1);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.data.data(), second.data.data());
    EXPECT_EQ(renderer.draw_count(), 1u);
    EXPECT_EQ(renderer.cache_size(), 1u);
}

TEST(ShapeRenderer, SharedRequestsOfOneShapeAreOneImageUnderOneKey) {
    ShapeRenderer renderer;
    const morvane::core::SharedImage first = renderer.rasterize_shared(kSquare, {.fill = kRed}, 1);
    const morvane::core::SharedImage again = renderer.rasterize_shared(kSquare, {.fill = kRed}, 1);
    EXPECT_NE(first.key, 0u);
    EXPECT_EQ(again.key, first.key);
    EXPECT_EQ(again.image.get(), first.image.get());
    EXPECT_EQ(first.pixels(), renderer.rasterize(kSquare, {.fill = kRed}, 1));
    EXPECT_EQ(renderer.draw_count(), 1u);
    // Another input is another picture under another key; so is the same input drawn anew
    // once the cache has let it go.
    const morvane::core::SharedImage blue = renderer.rasterize_shared(kSquare, {.fill = kBlue}, 1);
    EXPECT_NE(blue.key, first.key);
    for (int i = 0; i < 32; ++i) renderer.rasterize(kSquare, {.fill = kRed}, 2.0f + i);
    const morvane::core::SharedImage redrawn = renderer.rasterize_shared(kSquare, {.fill = kRed}, 1);
    EXPECT_EQ(redrawn.pixels(), first.pixels());
    EXPECT_NE(redrawn.key, first.key);
}

TEST(ShapeRenderer, EveryInputBitIsPartOfTheKey) {
    ShapeRenderer renderer;
    // Scales that all draw at 1, and the two zeros, are still separate entries.
    for (float scale : {1.0f, 0.0f, -0.0f, -3.0f, kInf, kNaN})
        renderer.rasterize(kBar, {.stroke = ShapeStroke{kRed, 4}}, scale);
    renderer.rasterize(kBar, {.stroke = ShapeStroke{kBlue, 4}}, 1);
    renderer.rasterize(kBar, {.stroke = ShapeStroke{kRed, 4.5f}}, 1);
    renderer.rasterize(kBar, {.fill = kRed, .stroke = ShapeStroke{kRed, 4}}, 1);
    ShapePath closed = kBar;
    closed.closed = true;
    renderer.rasterize(closed, {.stroke = ShapeStroke{kRed, 4}}, 1);
    EXPECT_EQ(renderer.cache_size(), 10u);
    EXPECT_EQ(renderer.draw_count(), 10u);
    // A NaN scale is the same bits as before, so it is a hit.
    renderer.rasterize(kBar, {.stroke = ShapeStroke{kRed, 4}}, kNaN);
    EXPECT_EQ(renderer.draw_count(), 10u);
}

TEST(ShapeRenderer, CacheIsEmptiedWholeWhenFull) {
    ShapeRenderer renderer;
    for (int i = 0; i < 32; ++i) renderer.rasterize(kSquare, {.fill = kRed}, 1.0f + i);
    EXPECT_EQ(renderer.cache_size(), 32u);
    renderer.rasterize(kSquare, {.fill = kRed}, 100.0f);
    EXPECT_EQ(renderer.cache_size(), 1u);
    // Empty results are cached like any other.
    renderer.rasterize(ShapePath{}, {.fill = kRed}, 1);
    EXPECT_EQ(renderer.cache_size(), 2u);
    renderer.rasterize(kSquare, {.fill = kRed}, 1.0f);
    EXPECT_EQ(renderer.draw_count(), 35u);
}

}  // namespace
