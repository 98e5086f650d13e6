#include "morvane/decoder/animation.hpp"
#include "morvane/decoder/image.hpp"
#include "morvane/decoder/sniff.hpp"

#include "image_test_media.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

using morvane::core::RgbaImage;
using morvane::decoder::AnimatedImage;
using morvane::decoder::decode_embedded_image;
using morvane::decoder::DecodeError;
using morvane::decoder::load_still_image;
using namespace morvane::decoder::testing;

using Pixel = std::array<std::uint8_t, 4>;

namespace {

struct PngCase {
    const char* name;
    PngSpec spec;
    Pixel first;  // pixel (0, 0)
    Pixel last;   // pixel (width - 1, height - 1)
};

void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

const PngCase png_cases[] = {
    {"grey",
     {.width = 2, .color_type = PNG_COLOR_TYPE_GRAY, .samples = {7, 200}},
     {7, 7, 7, 255},
     {200, 200, 200, 255}},
    {"grey 16-bit",
     {.width = 2, .color_type = PNG_COLOR_TYPE_GRAY, .bit_depth = 16, .samples = {0x12, 0x34, 0xff, 0xff}},
     {0x12, 0x12, 0x12, 255},
     {255, 255, 255, 255}},
    {"grey 1-bit",
     {.width = 2, .color_type = PNG_COLOR_TYPE_GRAY, .bit_depth = 1, .samples = {0x40}},
     {0, 0, 0, 255},
     {255, 255, 255, 255}},
    {"grey with alpha",
     {.width = 1, .color_type = PNG_COLOR_TYPE_GRAY_ALPHA, .samples = {90, 30}},
     {90, 90, 90, 30},
     {90, 90, 90, 30}},
    {"rgb",
     {.width = 2, .color_type = PNG_COLOR_TYPE_RGB, .samples = {1, 2, 3, 4, 5, 6}},
     {1, 2, 3, 255},
     {4, 5, 6, 255}},
    {"rgba", {.width = 2, .samples = {1, 2, 3, 4, 5, 6, 7, 8}}, {1, 2, 3, 4}, {5, 6, 7, 8}},
    {"rgba 16-bit",
     {.width = 1, .bit_depth = 16, .samples = {0xab, 0xcd, 0x00, 0xff, 0x80, 0x00, 0x7f, 0xff}},
     {0xab, 0x00, 0x80, 0x7f},
     {0xab, 0x00, 0x80, 0x7f}},
    {"palette with transparency",
     {.width = 2,
      .color_type = PNG_COLOR_TYPE_PALETTE,
      .samples = {0, 1},
      .palette = {{10, 20, 30}, {40, 50, 60}},
      .transparency = {0}},
     {10, 20, 30, 0},
     {40, 50, 60, 255}},
    {"palette 2-bit",
     {.width = 3,
      .color_type = PNG_COLOR_TYPE_PALETTE,
      .bit_depth = 2,
      .samples = {0b00011000},
      .palette = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
     {1, 1, 1, 255},
     {3, 3, 3, 255}},
    {"interlaced",
     {.width = 9,
      .height = 9,
      .color_type = PNG_COLOR_TYPE_GRAY,
      .interlaced = true,
      .samples =
          [] {
              Bytes b(81);
              for (int i = 0; i < 81; ++i) b[i] = std::uint8_t(i);
              return b;
          }()},
     {0, 0, 0, 255},
     {80, 80, 80, 255}},
};

class PngStill : public ::testing::TestWithParam<PngCase> {};

std::string test_name(const char* name) {
    std::string n = name;
    for (char& c : n) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return n;
}

// The process's peak resident and virtual sizes in KiB.
struct MemoryPeaks {
    long resident = 0;
    long address_space = 0;
};

MemoryPeaks memory_peaks() {
    MemoryPeaks peaks;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    peaks.resident = usage.ru_maxrss;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "VmPeak:", 7) == 0) peaks.address_space = std::atol(line + 7);
        }
        std::fclose(status);
    }
    return peaks;
}

struct ChildRun {
    std::string error;   // the decoder's message, or "decoded" when it succeeded
    MemoryPeaks growth;  // how far the peaks rose during the decode
};

// Runs a decode in a forked child, whose peaks start from its own size at the fork, so that the
// growth seen is the decode's alone whatever this process did before.
ChildRun decode_in_child(const std::function<std::string()>& decode) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        const MemoryPeaks before = memory_peaks();
        const std::string error = decode();
        const MemoryPeaks after = memory_peaks();
        const std::string report = std::to_string(after.resident - before.resident) + " " +
                                   std::to_string(after.address_space - before.address_space) + " " + error;
        const bool written = ::write(pipe_ends[1], report.data(), report.size()) == ssize_t(report.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, std::size_t(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the decoding child failed";
    ChildRun run;
    char* rest = report.data();
    run.growth.resident = std::strtol(rest, &rest, 10);
    run.growth.address_space = std::strtol(rest, &rest, 10);
    run.error = *rest == ' ' ? std::string(rest + 1) : std::string();
    return run;
}

bool near(const Pixel& a, const Pixel& b, int tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    }
    return true;
}

}  // namespace

TEST_P(PngStill, ExpandsToStraightRgba) {
    const auto& c = GetParam();
    const Bytes png = encode_png(c.spec);
    TempFolder dir;
    const auto from_file = load_still_image(dir.write("still.png", png));
    const auto from_bytes = decode_embedded_image(png);
    for (const auto* image : {&from_file, &from_bytes}) {
        ASSERT_TRUE(image->has_value()) << image->error().message();
        EXPECT_EQ((*image)->width, c.spec.width);
        EXPECT_EQ((*image)->height, c.spec.height);
        EXPECT_EQ((*image)->data.size(), std::size_t{c.spec.width} * c.spec.height * 4);
        EXPECT_EQ((*image)->pixel(0, 0), c.first);
        EXPECT_EQ((*image)->pixel(c.spec.width - 1, c.spec.height - 1), c.last);
    }
}

INSTANTIATE_TEST_SUITE_P(ColourTypes, PngStill, ::testing::ValuesIn(png_cases),
                         [](const auto& param_info) { return test_name(param_info.param.name); });

TEST(JpegStill, DecodesColourAndLuma) {
    Bytes rgb(8 * 8 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 100;
        rgb[i + 2] = 50;
    }
    TempFolder dir;
    auto colour = load_still_image(dir.write("photo.jpg", encode_jpeg(8, 8, rgb)));
    ASSERT_TRUE(colour.has_value()) << colour.error().message();
    EXPECT_EQ(colour->width, 8u);
    EXPECT_TRUE(near(colour->pixel(3, 3), {200, 100, 50, 255}, 3));

    auto luma = decode_embedded_image(encode_jpeg(5, 3, Bytes(15, 77), true));
    ASSERT_TRUE(luma.has_value()) << luma.error().message();
    EXPECT_EQ(luma->height, 3u);
    EXPECT_TRUE(near(luma->pixel(4, 2), {77, 77, 77, 255}, 1));
    const auto p = luma->pixel(0, 0);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
}

TEST(JpegStill, RefusesCmykAndOversizedPictures) {
    auto cmyk = decode_embedded_image(encode_cmyk_jpeg(4, 4));
    ASSERT_FALSE(cmyk.has_value());
    EXPECT_EQ(cmyk.error(), DecodeError::unsupported("embedded image: jpeg decoded to unsupported colorspace CMYK"));

    // A header claiming 10000 x 10000 pixels is refused from the header alone.
    Bytes huge = encode_jpeg(8, 8, Bytes(8 * 8 * 3, 1));
    const std::string_view text(reinterpret_cast<const char*>(huge.data()), huge.size());
    const std::size_t sof = text.find("\xff\xc0");
    ASSERT_NE(sof, std::string_view::npos);
    for (std::size_t at : {sof + 5, sof + 7}) {
        huge[at] = 10000 >> 8;
        huge[at + 1] = 10000 & 0xff;
    }
    auto refused = decode_embedded_image(huge);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(),
              DecodeError::decode("embedded image: jpeg is 10000x10000, larger than the 64-megapixel cap"));
    TempFolder dir;
    const auto path = dir.write("huge.jpg", huge);
    auto probed = morvane::decoder::probe_still_size(path);
    ASSERT_FALSE(probed.has_value());
    EXPECT_EQ(probed.error(), DecodeError::decode(path + ": jpeg is 10000x10000, larger than the 64-megapixel cap"));
}

TEST(StillImage, HeaderAndPixelFailuresStayApart) {
    const Bytes good = rgba_png(4, 4, Bytes(64, 9));
    const std::string_view text(reinterpret_cast<const char*>(good.data()), good.size());
    const std::size_t idat = text.find("IDAT");

    Bytes bad_header = good;
    bad_header[12] = 'X';  // IHDR renamed: the first chunk is no header
    Bytes cut_pixels(good.begin(), good.begin() + std::ptrdiff_t(idat + 10));
    Bytes junk_pixels(good.begin(), good.begin() + std::ptrdiff_t(idat - 4));
    const Bytes chunk = png_chunk("IDAT", Bytes{0x78, 0x9c, 0xff, 0xff, 0xff, 0xff});
    junk_pixels.insert(junk_pixels.end(), chunk.begin(), chunk.end());
    const Bytes iend = png_chunk("IEND", {});
    junk_pixels.insert(junk_pixels.end(), iend.begin(), iend.end());
    Bytes bad_jpeg = encode_jpeg(16, 16, Bytes(16 * 16 * 3, 5));
    bad_jpeg.resize(30);

    struct Case {
        const char* name;
        Bytes bytes;
        DecodeError::Kind kind;
    };
    const Case cases[] = {
        {"png header", bad_header, DecodeError::Kind::Open},
        {"png pixels cut off", cut_pixels, DecodeError::Kind::Decode},
        {"png pixels that do not inflate", junk_pixels, DecodeError::Kind::Decode},
        {"jpeg cut off in its headers", bad_jpeg, DecodeError::Kind::Decode},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decode_embedded_image(c.bytes);
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(image.error().kind(), c.kind);
        EXPECT_TRUE(image.error().detail().starts_with("embedded image: ")) << image.error().detail();
        EXPECT_GT(image.error().detail().size(), std::string("embedded image: ").size());

        const auto path = dir.write("bad", c.bytes);
        auto loaded = load_still_image(path);
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error().kind(), c.kind);
        EXPECT_TRUE(loaded.error().detail().starts_with(path + ": ")) << loaded.error().detail();
    }
}

// A PNG header followed by the head of a chunk that claims 1.25 GiB: libpng sizes some chunks'
// buffers from the claim before reading them. Each path refuses it with the decoder's text, and the
// decode's peak memory stays far below the claim.
TEST(StillImage, ChunkClaimingGigabytesIsRefusedWithoutItsMemory) {
    constexpr std::uint32_t kClaim = 0x50000000;  // 1.25 GiB
    constexpr long kMostGrowthKiB = 64 * 1024;    // the decoder's own memory limit
    TempFolder dir;
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "eXIf"}) {
        Bytes hostile = rgba_png(1, 1, Bytes(4, 9));
        hostile.resize(33);  // signature and IHDR
        for (int s = 24; s >= 0; s -= 8) hostile.push_back(std::uint8_t(kClaim >> s));
        hostile.insert(hostile.end(), type, type + 4);
        ASSERT_EQ(hostile.size(), 41u);
        const std::string path = dir.write(std::string(type) + ".png", hostile);

        struct Path {
            const char* name;
            std::function<std::string()> decode;
            std::string error;
        };
        const auto message = [](const auto& result) {
            return result ? std::string("decoded") : result.error().message();
        };
        const Path paths[] = {
            {"embedded still", [&] { return message(decode_embedded_image(hostile)); },
             DecodeError::open("embedded image: chunk exceeds the 64 MiB decoding limit").message()},
            {"still file", [&] { return message(load_still_image(path)); },
             DecodeError::open(path + ": chunk exceeds the 64 MiB decoding limit").message()},
            {"animation", [&] { return message(AnimatedImage::decode(hostile)); },
             DecodeError::open("embedded png: chunk exceeds the 64 MiB decoding limit").message()},
        };
        for (const Path& p : paths) {
            SCOPED_TRACE(::testing::Message() << type << " through the " << p.name);
            const ChildRun run = decode_in_child(p.decode);
            EXPECT_EQ(run.error, p.error);
            EXPECT_LT(run.growth.resident, kMostGrowthKiB);
            EXPECT_LT(run.growth.address_space, kMostGrowthKiB);
        }
    }
}

TEST(StillImage, RefusesWhatItCannotDecode) {
    using namespace std::string_view_literals;
    TempFolder dir;
    const auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
    const auto tiff = dir.write("scan.tif", bytes("II\x2a\0rest"sv));
    const auto words = dir.write("words.png", bytes("not a picture"));
    EXPECT_EQ(load_still_image(tiff).error(),
              DecodeError::unsupported(tiff + ": no portable decoder for Tiff stills on this platform"));
    EXPECT_EQ(load_still_image(words).error(), DecodeError::open(words + ": not a recognized still image"));
    EXPECT_EQ(load_still_image(dir.path("missing.png")).error(),
              DecodeError::open(dir.path("missing.png") + ": not a recognized still image"));
    EXPECT_EQ(decode_embedded_image(bytes("\0\0\0\x1c"
                                          "ftypavif"sv))
                  .error(),
              DecodeError::unsupported("embedded image: no portable decoder for Heif stills on this platform"));
    EXPECT_EQ(decode_embedded_image(bytes("BM")).error(),
              DecodeError::unsupported("embedded image: no portable decoder for Bmp stills on this platform"));
    EXPECT_EQ(decode_embedded_image(bytes("RIFF\x10\0\0\0WAVEfmt "sv)).error(),
              DecodeError::open("embedded image: not a recognized image container"));
}
