#include "morvane/decoder/sniff.hpp"

#include "image_test_media.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string_view>

using morvane::decoder::DecodeError;
using morvane::decoder::ImageContainer;
using morvane::decoder::StillSize;
using namespace morvane::decoder::testing;

namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

struct SniffCase {
    const char* name;
    std::string_view bytes;
    std::optional<ImageContainer> expected;
};

void PrintTo(const SniffCase& c, std::ostream* os) { *os << c.name; }

using namespace std::string_view_literals;

const SniffCase sniff_cases[] = {
    {"png", "\x89PNG\r\n\x1a\n"sv, ImageContainer::Png},
    {"png signature one byte short", "\x89PNG\r\n\x1a"sv, std::nullopt},
    {"jpeg with three bytes", "\xff\xd8\xff"sv, ImageContainer::Jpeg},
    {"jpeg two bytes", "\xff\xd8"sv, std::nullopt},
    {"webp", "RIFF\x10\0\0\0WEBPVP8 "sv, ImageContainer::WebP},
    {"riff wave is not webp", "RIFF\x10\0\0\0WAVEfmt "sv, std::nullopt},
    {"riff webp one byte short", "RIFF\x10\0\0\0WEB"sv, std::nullopt},
    {"gif87a", "GIF87a"sv, ImageContainer::Gif},
    {"gif89a", "GIF89a\x01\0"sv, ImageContainer::Gif},
    {"gif of another version", "GIF90a"sv, std::nullopt},
    {"tiff little endian", "II\x2a\0"sv, ImageContainer::Tiff},
    {"tiff big endian", "MM\0\x2a"sv, ImageContainer::Tiff},
    {"bmp", "BM"sv, ImageContainer::Bmp},
    {"heic",
     "\0\0\0\x18"
     "ftypheic"sv,
     ImageContainer::Heif},
    {"avif",
     "\0\0\0\x1c"
     "ftypavif"sv,
     ImageContainer::Heif},
    {"mif1",
     "\0\0\0\x1c"
     "ftypmif1"sv,
     ImageContainer::Heif},
    {"plain iso media is not an image",
     "\0\0\0\x20"
     "ftypisom"sv,
     std::nullopt},
    {"ftyp with brand cut short",
     "\0\0\0\x20"
     "ftypavi"sv,
     std::nullopt},
    {"empty", ""sv, std::nullopt},
    {"text", "hello world"sv, std::nullopt},
};

class Sniffing : public ::testing::TestWithParam<SniffCase> {};

}  // namespace

TEST_P(Sniffing, RecognisesLeadingBytes) {
    const auto& c = GetParam();
    EXPECT_EQ(morvane::decoder::sniff_container(bytes_of(c.bytes)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Containers, Sniffing, ::testing::ValuesIn(sniff_cases), [](const auto& param_info) {
    std::string n = param_info.param.name;
    for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return n;
});

TEST(Sniffing, ContainerNamesAreTheMessagesNames) {
    EXPECT_EQ(morvane::decoder::container_name(ImageContainer::WebP), "WebP");
    EXPECT_EQ(morvane::decoder::container_name(ImageContainer::Gif), "Gif");
    EXPECT_EQ(morvane::decoder::container_name(ImageContainer::Heif), "Heif");
}

TEST(SniffFile, ReadsOnlyTheLeadingBytes) {
    TempFolder dir;
    // A PNG signature followed by junk: sniffing does not look past the leading bytes.
    Bytes png = bytes_of("\x89PNG\r\n\x1a\n"sv);
    png.resize(100000, 0x55);
    EXPECT_EQ(morvane::decoder::sniff_file(dir.write("a.bin", png)), ImageContainer::Png);
    EXPECT_EQ(morvane::decoder::sniff_file(dir.write("b.jpg", bytes_of("\xff\xd8\xff"sv))), ImageContainer::Jpeg);
    EXPECT_EQ(morvane::decoder::sniff_file(dir.write("empty.png", {})), std::nullopt);
}

TEST(SniffFile, WhatCannotBeReadIsNotRecognised) {
    TempFolder dir;
    EXPECT_EQ(morvane::decoder::sniff_file(dir.path("missing.png")), std::nullopt);
    EXPECT_EQ(morvane::decoder::sniff_file(dir.path("")), std::nullopt);
    // A FIFO nobody writes to must not block the caller.
    const std::string fifo = dir.path("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(morvane::decoder::sniff_file(fifo), std::nullopt);
}

TEST(ProbeStillSize, ReadsPngAndJpegHeaders) {
    TempFolder dir;
    const auto png = dir.write("wide.png", rgba_png(7, 3, Bytes(7 * 3 * 4, 200)));
    EXPECT_EQ(morvane::decoder::probe_still_size(png), (StillSize{7, 3}));
    const auto jpeg = dir.write("photo.jpg", encode_jpeg(33, 17, Bytes(33 * 17 * 3, 90)));
    EXPECT_EQ(morvane::decoder::probe_still_size(jpeg), (StillSize{33, 17}));
    // A PNG whose pixel data is cut off still has a readable header.
    auto cut = rgba_png(5, 9, Bytes(5 * 9 * 4, 1));
    const std::string_view text(reinterpret_cast<const char*>(cut.data()), cut.size());
    cut.resize(text.find("IDAT") + 6);
    EXPECT_EQ(morvane::decoder::probe_still_size(dir.write("cut.png", cut)), (StillSize{5, 9}));
}

TEST(ProbeStillSize, FailsWithItsTexts) {
    TempFolder dir;
    const auto gif = dir.write("a.gif", bytes_of("GIF89a\x01\0\x01\0\0\0\0;"sv));
    const auto webp = dir.write("a.webp", bytes_of("RIFF\x10\0\0\0WEBPVP8 "sv));
    const auto text = dir.write("notes.txt", bytes_of("just some words"));
    auto bad_png = rgba_png(2, 2, Bytes(16, 0));
    bad_png[16] ^= 0xff;  // the IHDR width, so its checksum no longer matches
    const auto broken = dir.write("broken.png", bad_png);
    auto bad_jpeg = bytes_of("\xff\xd8\xff\xe0 not really a jpeg"sv);
    const auto jpeg = dir.write("broken.jpg", bad_jpeg);

    struct Case {
        std::string path;
        DecodeError::Kind kind;
        std::string message;  // empty: only the prefix is checked
    };
    const Case cases[] = {
        {gif, DecodeError::Kind::Unsupported, gif + ": no portable decoder for Gif stills on this platform"},
        {webp, DecodeError::Kind::Unsupported, webp + ": no portable decoder for WebP stills on this platform"},
        {text, DecodeError::Kind::Open, text + ": not a recognized still image"},
        {dir.path("gone.png"), DecodeError::Kind::Open, dir.path("gone.png") + ": not a recognized still image"},
        {broken, DecodeError::Kind::Open, ""},
        {jpeg, DecodeError::Kind::Open, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto size = morvane::decoder::probe_still_size(c.path);
        ASSERT_FALSE(size.has_value());
        EXPECT_EQ(size.error().kind(), c.kind);
        if (c.message.empty()) {
            EXPECT_TRUE(size.error().detail().starts_with(c.path + ": ")) << size.error().detail();
            EXPECT_GT(size.error().detail().size(), c.path.size() + 2);
        } else {
            EXPECT_EQ(size.error().detail(), c.message);
        }
    }
}

TEST(ProbeStillSize, RefusesAPictureBeyondTheDecodersLimits) {
    TempFolder dir;
    // Headers only: the size alone is enough to refuse, before any pixel is decoded.
    const auto grey = encode_png({.width = 1, .height = 1, .color_type = PNG_COLOR_TYPE_GRAY});
    auto size = morvane::decoder::probe_still_size(dir.write("grey.png", with_png_size(grey, 5000, 5000)));
    ASSERT_TRUE(size.has_value()) << size.error().message();  // 25 MB of grey fits the limit
    EXPECT_EQ(*size, (StillSize{5000, 5000}));
    const auto path = dir.write("huge.png", with_png_size(rgba_png(1, 1, Bytes(4, 0)), 5000, 5000));
    size = morvane::decoder::probe_still_size(path);
    ASSERT_FALSE(size.has_value());
    EXPECT_EQ(size.error().kind(), DecodeError::Kind::Open);
    EXPECT_EQ(size.error().detail(), path + ": image of 5000x5000 exceeds the 64 MiB decoding limit");
}
