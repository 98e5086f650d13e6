#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>

#include "morvane/render/export.hpp"
#include "render_test_support.hpp"

namespace morvane::render {
namespace {

using testing::media_folder;

std::vector<std::uint8_t> png_file(const std::string& arguments, const std::string& name) {
    const std::string path = media_folder().ffmpeg(arguments + " -frames:v 1 -f image2 -c:v png", name);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PngCodec, EncodedBytesDecodeToTheSamePixels) {
    core::RgbaImage image{{1, 2, 3, 4, 250, 251, 252, 0, 9, 8, 7, 6, 128, 0, 255, 128}, 2, 2};
    auto bytes = encode_png(image);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = decode_png(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->width, 2u);
    EXPECT_EQ(back->height, 2u);
    EXPECT_EQ(back->data, image.data);

    image.data.pop_back();
    auto refused = encode_png(image);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "unsupported: RGBA image is 2x2 but carries 15 bytes");
}

// A 1 x 1 PNG of any colour type written by libpng itself, so the samples are exact.
std::vector<std::uint8_t> one_pixel(int color_type, int bit_depth, std::vector<std::uint8_t> row,
                                    std::vector<png_color> palette = {}, std::vector<std::uint8_t> alpha = {}) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, std::size_t n) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, 1, 1, bit_depth, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    png_write_info(png, info);
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PngCodec, ExpandsEveryColourTypeToRgba) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> png;
        std::vector<std::uint8_t> rgba;
    };
    const std::vector<Case> cases = {
        {"grey 16-bit", one_pixel(PNG_COLOR_TYPE_GRAY, 16, {0x80, 0x7f}), {0x80, 0x80, 0x80, 255}},
        {"grey 1-bit", one_pixel(PNG_COLOR_TYPE_GRAY, 1, {0x80}), {255, 255, 255, 255}},
        {"grey with alpha", one_pixel(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {40, 90}), {40, 40, 40, 90}},
        {"rgb", one_pixel(PNG_COLOR_TYPE_RGB, 8, {16, 32, 48}), {16, 32, 48, 255}},
        {"rgba 16-bit", one_pixel(PNG_COLOR_TYPE_RGB_ALPHA, 16, {1, 0, 2, 0, 3, 0, 4, 0}), {1, 2, 3, 4}},
        {"palette with transparency",
         one_pixel(PNG_COLOR_TYPE_PALETTE, 8, {1}, {{0, 0, 0}, {200, 100, 50}}, {255, 77}),
         {200, 100, 50, 77}},
    };
    for (const auto& c : cases) {
        auto image = decode_png(c.png);
        ASSERT_TRUE(image) << c.name << ": " << image.error().message();
        EXPECT_EQ(image->data, c.rgba) << c.name;
    }
}

TEST(PngCodec, RefusesPicturesBeyondThePreviewBoundAndBrokenFiles) {
    auto largest = decode_png(png_file("-f lavfi -i color=c=white:s=2048x2048", "largest.png"));
    ASSERT_TRUE(largest) << largest.error().message();
    EXPECT_EQ(largest->data.size(), 2048u * 2048 * 4);

    auto wide_bytes = encode_png(core::RgbaImage::make(2049, 1));
    ASSERT_TRUE(wide_bytes);
    auto wide = decode_png(*wide_bytes);
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error().message(), "unsupported: PNG dimensions 2049x1 exceed the preview bound");

    auto bytes = png_file("-f lavfi -i testsrc=s=64x64", "cut.png");
    bytes.resize(bytes.size() / 2);
    auto cut = decode_png(bytes);
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().message().starts_with("unsupported: invalid PNG frame: ")) << cut.error().message();

    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'p', 'n', 'g', '!', 0, 0};
    auto header = decode_png(junk);
    ASSERT_FALSE(header);
    EXPECT_TRUE(header.error().message().starts_with("unsupported: invalid PNG header: ")) << header.error().message();
}

}  // namespace
}  // namespace morvane::render
