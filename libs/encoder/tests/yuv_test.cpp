#include "morvane/encoder/yuv.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>

using morvane::encoder::rgba_to_nv12;
using morvane::encoder::rgba_to_nv12_scalar;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba) {
    Bytes out;
    for (std::uint32_t i = 0; i < w * h; ++i) out.insert(out.end(), rgba.begin(), rgba.end());
    return out;
}

TEST(RgbaToNv12, ReferenceColours) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> rgba;
        bool bt709;
        std::array<std::uint8_t, 3> yuv;
    };
    const Case cases[] = {
        {"601 white", {255, 255, 255, 255}, false, {235, 128, 128}},
        {"601 black", {0, 0, 0, 255}, false, {16, 128, 128}},
        {"601 red", {255, 0, 0, 255}, false, {82, 90, 240}},
        {"601 green", {0, 255, 0, 255}, false, {144, 54, 34}},
        {"601 blue", {0, 0, 255, 255}, false, {41, 240, 110}},
        {"601 grey", {128, 128, 128, 255}, false, {126, 128, 128}},
        {"709 red", {255, 0, 0, 255}, true, {63, 102, 240}},
        {"709 green", {0, 255, 0, 255}, true, {172, 41, 26}},
        {"709 blue", {0, 0, 255, 255}, true, {32, 241, 118}},  // U above 240: no clamp
        {"709 yellow", {255, 255, 0, 255}, true, {219, 15, 138}},
        {"709 grey", {77, 77, 77, 255}, true, {82, 128, 128}},
        {"alpha is ignored", {255, 0, 0, 0}, false, {82, 90, 240}},
    };
    for (const auto& c : cases) {
        const Bytes out = rgba_to_nv12(solid(2, 2, c.rgba), 2, 2, 8, c.bt709);
        ASSERT_EQ(out.size(), 6u) << c.name;
        EXPECT_EQ((std::array<std::uint8_t, 3>{out[0], out[4], out[5]}), c.yuv) << c.name;
        EXPECT_EQ(out[0], out[3]) << c.name;
    }
}

TEST(RgbaToNv12, ChromaIsTheRoundedDownMeanOfItsBlock) {
    // Red, green, blue and white: means (127, 127, 127) after rounding down 510/4.
    const Bytes image = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const Bytes out = rgba_to_nv12(image, 2, 2, 8, false);
    EXPECT_EQ(out, (Bytes{82, 144, 41, 235, 128, 128}));
}

TEST(RgbaToNv12, OddAndTinySizes) {
    struct Case {
        std::uint32_t w, h;
        std::size_t expected_size;
    };
    for (const Case c : {Case{3, 3, 6}, Case{1, 1, 0}, Case{5, 1, 0}, Case{4, 2, 12}, Case{7, 5, 36}}) {
        const Bytes image = solid(c.w, c.h, {10, 20, 30, 255});
        EXPECT_EQ(rgba_to_nv12(image, c.w, c.h, c.w * 4, true).size(), c.expected_size) << c.w << "x" << c.h;
    }
}

TEST(RgbaToNv12, BytesPastEachRowAreNeverRead) {
    const std::uint32_t w = 34, h = 6;
    const std::size_t tight = w * 4, padded = tight + 12;
    std::mt19937 engine(5);
    Bytes pixels(tight * h), with_padding(padded * h, 0);
    for (auto& b : pixels) b = static_cast<std::uint8_t>(engine());
    for (std::uint32_t r = 0; r < h; ++r) {
        std::copy_n(pixels.begin() + r * tight, tight, with_padding.begin() + r * padded);
        std::fill_n(with_padding.begin() + r * padded + tight, 12, std::uint8_t{0xEE});
    }
    EXPECT_EQ(rgba_to_nv12(pixels, w, h, tight, true), rgba_to_nv12(with_padding, w, h, padded, true));
}

TEST(RgbaToNv12, VectorAndScalarPathsAgree) {
    std::mt19937 engine(42);
    for (std::uint32_t w : {2u, 14u, 16u, 18u, 32u, 46u, 100u}) {
        for (bool bt709 : {false, true}) {
            const std::uint32_t h = 4;
            const std::size_t stride = w * 4 + (w % 3) * 4;
            Bytes image(stride * h);
            for (auto& b : image) b = static_cast<std::uint8_t>(engine());
            // The extremes of every channel too.
            for (std::size_t i = 0; i < image.size() / 2; i += 7) image[i] = (i % 2) ? 255 : 0;
            EXPECT_EQ(rgba_to_nv12(image, w, h, stride, bt709), rgba_to_nv12_scalar(image, w, h, stride, bt709))
                << w << (bt709 ? " bt709" : " bt601");
        }
    }
}

}  // namespace
