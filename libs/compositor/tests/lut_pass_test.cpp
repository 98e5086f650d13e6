// 3-D LUTs applied by the compositor, and the cache of their textures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "gpu_fixture.hpp"
#include "morvane/core/testing/temp_home.hpp"

namespace morvane::compositor {
namespace {

using namespace testing_support;
using Triple = std::array<float, 3>;

constexpr Rgba BLACK{0, 0, 0, 255};
constexpr Rgba BLUE{0, 0, 255, 255};

// ".cube" text of size n whose entry at red, green, blue index is f(r, g, b), indices scaled to 0..1.
std::string cube_text(std::uint32_t n, const std::function<Triple(float, float, float)>& f,
                      const std::string& header = "") {
    std::string text = header + "LUT_3D_SIZE " + std::to_string(n) + "\n";
    const float last = static_cast<float>(n - 1);
    for (std::uint32_t b = 0; b < n; ++b) {
        for (std::uint32_t g = 0; g < n; ++g) {
            for (std::uint32_t r = 0; r < n; ++r) {
                const Triple v = f(r / last, g / last, b / last);
                text += std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
            }
        }
    }
    return text;
}

CubeLut parsed(const std::string& text) {
    auto lut = CubeLut::parse(text);
    EXPECT_TRUE(lut) << lut.error().message();
    return std::move(*lut);
}

const CubeLut& invert() {
    static const CubeLut lut = parsed(cube_text(2, [](float r, float g, float b) {
        return Triple{1 - r, 1 - g, 1 - b};
    }));
    return lut;
}
const CubeLut& identity() {
    static const CubeLut lut = parsed(cube_text(2, [](float r, float g, float b) { return Triple{r, g, b}; }));
    return lut;
}

LayerLut lut_ref(const CubeLut& cube, std::string path = "invert.cube", float intensity = 1) {
    return LayerLut{{std::move(path), 100, 1}, cube, intensity};
}

Layer with_lut(Layer layer, LayerLut lut) {
    layer.lut = std::move(lut);
    return layer;
}

constexpr Rgba ORANGE{200, 100, 50, 255};
constexpr Rgba ORANGE_INVERTED{55, 155, 205, 255};

Layer orange(float x = 4, float w = 8) { return layer_at(SolidContent{ORANGE}, x, 4, w, 8); }

TEST(LutPass, EndPointsMapToTheFirstAndLastEntries) {
    // Every entry but the two ends is grey, so any pull towards a neighbour would show.
    const CubeLut lut = parsed(cube_text(3, [](float r, float g, float b) {
        if (r + g + b == 0) {
            return Triple{0.2f, 0.4f, 0.6f};
        }
        if (r + g + b == 3) {
            return Triple{0.9f, 0.1f, 0.3f};
        }
        return Triple{0.5f, 0.5f, 0.5f};
    }));
    const std::vector<Layer> layers{
        with_lut(layer_at(SolidContent{{0, 0, 0, 255}}, 2, 4, 4, 8), lut_ref(lut, "ends.cube")),
        with_lut(layer_at(SolidContent{{255, 255, 255, 255}}, 6, 4, 4, 8), lut_ref(lut, "ends.cube"))};
    const core::RgbaImage image = render(8, 8, BLUE, layers);
    EXPECT_TRUE(pixel_near(image, 1, 4, {51, 102, 153, 255}));
    EXPECT_TRUE(pixel_near(image, 6, 4, {230, 26, 77, 255}));
}

TEST(LutPass, MapsThroughTheTableAndKeepsUncoveredPixels) {
    const core::RgbaImage image = render(8, 8, BLUE, {with_lut(orange(2, 4), lut_ref(invert()))});
    EXPECT_TRUE(pixel_near(image, 1, 3, ORANGE_INVERTED));
    // Alpha 0 in the offscreen target stays 0: the canvas shows through untouched.
    EXPECT_TRUE(pixel_near(image, 6, 3, BLUE, 0));
}

TEST(LutPass, WorksOnStraightColourAndKeepsAlpha) {
    const core::RgbaImage image =
        render(8, 8, BLUE, {with_lut(layer_at(SolidContent{{255, 255, 255, 128}}, 4, 4, 8, 8), lut_ref(invert()))});
    EXPECT_TRUE(pixel_near(image, 4, 4, {0, 0, 127, 255}));
}

struct IntensityCase {
    const char* name;
    float intensity;
    float same_as;
};

void PrintTo(const IntensityCase& c, std::ostream* os) { *os << c.name; }

class LutIntensities : public ::testing::TestWithParam<IntensityCase> {};

TEST_P(LutIntensities, AreClampedToZeroToOne) {
    const IntensityCase& c = GetParam();
    const auto draw = [](float intensity) {
        return render(8, 8, BLACK, {with_lut(orange(), lut_ref(invert(), "invert.cube", intensity))});
    };
    EXPECT_EQ(max_difference(draw(c.intensity), draw(c.same_as)), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LutIntensities,
                         ::testing::Values(IntensityCase{"above_one", 1.7f, 1}, IntensityCase{"below_zero", -1, 0},
                                           IntensityCase{"not_a_number", std::numeric_limits<float>::quiet_NaN(), 0}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LutPass, IntensityMixesWithTheOriginal) {
    const auto draw = [](float intensity) {
        return render(8, 8, BLACK, {with_lut(orange(), lut_ref(invert(), "invert.cube", intensity))});
    };
    EXPECT_TRUE(pixel_near(draw(0), 4, 4, ORANGE));
    EXPECT_TRUE(pixel_near(draw(1), 4, 4, ORANGE_INVERTED));
    EXPECT_TRUE(pixel_near(draw(0.5f), 4, 4, {128, 128, 128, 255}));
}

TEST(LutPass, ColoursOutsideTheDomainMapLikeItsEnds) {
    const CubeLut lut = parsed(cube_text(
        2,
        [](float r, float g, float b) {
            return Triple{r, g, b};
        },
        "DOMAIN_MIN 0.2 0.2 0.2\nDOMAIN_MAX 0.8 0.8 0.8\n"));
    const std::uint8_t greys[] = {26, 51, 204, 230};
    std::vector<Layer> layers;
    for (int i = 0; i < 4; ++i) {
        layers.push_back(with_lut(layer_at(SolidContent{{greys[i], greys[i], greys[i], 255}}, 1 + 2.0f * i, 1, 2, 2),
                                  lut_ref(lut, "domain.cube")));
    }
    const core::RgbaImage image = render(8, 2, BLUE, layers);
    EXPECT_TRUE(pixel_near(image, 0, 0, BLACK));
    EXPECT_TRUE(pixel_near(image, 2, 0, BLACK));
    EXPECT_TRUE(pixel_near(image, 4, 0, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_near(image, 6, 0, {255, 255, 255, 255}));
}

TEST(LutPass, AdjustmentMapsTheWholeCanvas) {
    std::vector<FrameItem> items{orange(2, 4)};
    items.emplace_back(Adjustment{std::nullopt, lut_ref(invert()), {}});
    const core::RgbaImage image = render_items(8, 8, BLACK, items);
    EXPECT_TRUE(pixel_near(image, 1, 4, ORANGE_INVERTED));
    EXPECT_TRUE(pixel_near(image, 6, 4, {255, 255, 255, 255}));
}

// ---- the texture cache ----

class LutCache : public ::testing::Test {
protected:
    // A compositor of its own, so the cache starts empty.
    Compositor compositor{gpu().context};

    core::RgbaImage draw(std::vector<Layer> layers) {
        return render_items(compositor, 8, 8, BLACK, items_of(std::move(layers)));
    }
};

TEST_F(LutCache, KeepsThirtyTwoAndEmptiesWholeWhenANewOneIsNeeded) {
    for (int i = 0; i < 32; ++i) {
        draw({with_lut(orange(), lut_ref(invert(), "fill-" + std::to_string(i) + ".cube"))});
    }
    EXPECT_EQ(compositor.lut_cache_size(), 32u);
    // Only cached tables: nothing is dropped.
    draw({with_lut(orange(), lut_ref(invert(), "fill-3.cube"))});
    EXPECT_EQ(compositor.lut_cache_size(), 32u);

    // One cached and one new: the cache is emptied before either is made, and both draw.
    const CubeLut red = parsed(cube_text(2, [](float, float, float) { return Triple{1, 0, 0}; }));
    const core::RgbaImage image = draw(
        {with_lut(orange(2, 4), lut_ref(invert(), "fill-31.cube")), with_lut(orange(6, 4), lut_ref(red, "red.cube"))});
    EXPECT_EQ(compositor.lut_cache_size(), 2u);
    EXPECT_TRUE(pixel_near(image, 1, 4, ORANGE_INVERTED));
    EXPECT_TRUE(pixel_near(image, 6, 4, {255, 0, 0, 255}));
}

TEST_F(LutCache, AFrameNeedingMoreThanTheBoundDrawsThemAll) {
    std::vector<Layer> layers;
    for (int i = 0; i < 40; ++i) {
        layers.push_back(with_lut(orange(), lut_ref(i % 2 == 0 ? invert() : identity(), "many-" + std::to_string(i))));
    }
    const core::RgbaImage image = draw(layers);
    EXPECT_EQ(compositor.lut_cache_size(), 40u);
    EXPECT_TRUE(pixel_near(image, 4, 4, ORANGE));  // the last one is the identity
}

TEST_F(LutCache, TransitionLayersAreNotScanned) {
    const std::vector<FrameItem> items{Transition{0.5f, with_lut(orange(), lut_ref(invert())),
                                                  with_lut(orange(), lut_ref(invert(), "x")), "crossfade"}};
    render_items(compositor, 8, 8, BLACK, items);
    EXPECT_EQ(compositor.lut_cache_size(), 0u);
}

TEST_F(LutCache, AnAbandonedFrameLeavesNoUnwrittenTexture) {
    const core::RgbaImage empty;
    ImageSink sink;
    const std::vector<FrameItem> failing =
        items_of({with_lut(orange(), lut_ref(invert(), "fresh.cube")), layer_at(BitmapContent{empty}, 4, 4, 8, 8)});
    ASSERT_FALSE(compositor.render({8, 8, BLACK}, failing, sink));
    EXPECT_EQ(compositor.lut_cache_size(), 0u);
    const core::RgbaImage image = draw({with_lut(orange(), lut_ref(invert(), "fresh.cube"))});
    EXPECT_TRUE(pixel_near(image, 4, 4, ORANGE_INVERTED));
}

TEST_F(LutCache, AFileEditedOnDiskGetsANewTexture) {
    const core::testing::TempDir temp("morvane-lut-cache");
    const std::filesystem::path& dir = temp.path();
    const std::string path = (dir / "look.cube").string();
    const auto write = [&](const std::string& text, std::chrono::hours age) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
    };
    const auto draw_file = [&] {
        auto file = read_lut_file(path);
        EXPECT_TRUE(file) << file.error().message();
        const CubeLut lut = parsed(file->text);
        return draw({with_lut(orange(), LayerLut{file->key, lut, 1})});
    };

    write(cube_text(2, [](float r, float g, float b) { return Triple{1 - r, 1 - g, 1 - b}; }), std::chrono::hours(2));
    EXPECT_TRUE(pixel_near(draw_file(), 4, 4, ORANGE_INVERTED));
    EXPECT_EQ(compositor.lut_cache_size(), 1u);
    // Read again unchanged: the cached texture serves.
    EXPECT_TRUE(pixel_near(draw_file(), 4, 4, ORANGE_INVERTED));
    EXPECT_EQ(compositor.lut_cache_size(), 1u);

    write(cube_text(2, [](float r, float g, float b) { return Triple{r, g, b}; }), std::chrono::hours(1));
    EXPECT_TRUE(pixel_near(draw_file(), 4, 4, ORANGE));
    EXPECT_EQ(compositor.lut_cache_size(), 2u);
}

}  // namespace
}  // namespace morvane::compositor
