#include "morvane/decoder/open.hpp"
#include "morvane/decoder/platform_error.hpp"
#include "video_media.hpp"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

#include <sys/stat.h>

using morvane::decoder::DecodeError;
using morvane::decoder::MediaFile;
using morvane::decoder::testing::TempFolder;

namespace {

class OpenMedia : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder();
        clip_ = morvane::decoder::testing::cached(morvane::decoder::testing::picture("160x120", "30", 1) +
                                                      morvane::decoder::testing::tone(1) +
                                                      "-c:v libx264 -c:a aac -shortest",
                                                  "clip.mp4");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static TempFolder* folder_;
    static std::string clip_;
};

TempFolder* OpenMedia::folder_ = nullptr;
std::string OpenMedia::clip_;

TEST_F(OpenMedia, OpensARegularFileAndFindsItsStreams) {
    auto file = MediaFile::open(clip_);
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(file->path(), clip_);
    EXPECT_TRUE(file->first_video_stream().has_value());
    EXPECT_TRUE(file->first_audio_stream().has_value());
    const auto duration = morvane::decoder::media_duration(*file);
    ASSERT_TRUE(duration.has_value());
    EXPECT_EQ(duration->rate, morvane::decoder::kHundredNanos);
    EXPECT_NEAR(static_cast<double>(duration->value), 10'000'000.0, 300'000.0);
}

TEST_F(OpenMedia, RefusesBadPathsWithTheirTexts) {
    ASSERT_EQ(::mkfifo(folder_->path("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder_->path("folder"));
    const std::string missing = folder_->path("missing.mp4");
    struct Case {
        std::string path;
        DecodeError expected;
    };
    const Case cases[] = {
        {std::string("/tmp/bad-\xff\xfe.mp4"), DecodeError::open("path is not valid UTF-8")},
        {std::string("/tmp/overlong-\xc0\xaf.mp4"), DecodeError::open("path is not valid UTF-8")},
        // A FIFO, a device and a folder are refused at once instead of being waited on.
        {folder_->path("pipe"), DecodeError::open(folder_->path("pipe") + ": not a regular file")},
        {"/dev/zero", DecodeError::open("/dev/zero: not a regular file")},
        {folder_->path("folder"), DecodeError::open(folder_->path("folder") + ": not a regular file")},
        {missing, DecodeError::open("byte-stream open failed (No such file or directory (0xFFFFFFFE)); "
                                    "URL open failed (No such file or directory (0xFFFFFFFE))")},
        {folder_->write("noise.bin", TempFolder::random_bytes(4096, 7)),
         DecodeError::unsupported("Media Foundation does not recognize this container format")},
        {folder_->write("empty.mp4", {}),
         DecodeError::unsupported("Media Foundation does not recognize this container format")},
        // Moov at the end: the cut file has no movie header.
        {folder_->truncated_copy(clip_, "cut.mp4", TempFolder::read(clip_).size() / 2),
         DecodeError::unsupported("Media Foundation does not recognize this container format")},
    };
    for (const auto& c : cases) {
        auto file = MediaFile::open(c.path);
        ASSERT_FALSE(file) << c.path;
        EXPECT_EQ(file.error(), c.expected) << c.path << ": " << file.error().message();
    }
}

TEST_F(OpenMedia, ARawPathIsNeverReadAsAProtocol) {
    // Through the library's protocols these would open the clip (twice over) or reach the
    // network; as local file names they name nothing.
    const std::string paths[] = {
        "concat:" + clip_ + "|" + clip_,
        "subfile,,start,0,end,0,,:" + clip_,
        "http://127.0.0.1:9/clip.mp4",
        "pipe:0",
    };
    for (const auto& path : paths) {
        auto file = MediaFile::open(path);
        ASSERT_FALSE(file) << path;
        EXPECT_EQ(file.error().kind(), DecodeError::Kind::Open) << path;
        EXPECT_NE(file.error().message().find("No such file or directory"), std::string::npos)
            << file.error().message();
    }
}

TEST_F(OpenMedia, AFileNamedLikeAProtocolOpensAsAFile) {
    std::filesystem::create_directory(folder_->path("concat:dir"));
    const std::string odd = folder_->path("concat:dir/concat:clip.mp4");
    std::filesystem::copy_file(clip_, odd);
    auto file = MediaFile::open(odd);
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_TRUE(file->first_video_stream().has_value());
}

TEST(PlatformErrorText, DescriptionThenCode) {
    using morvane::decoder::platform_error_text;
    EXPECT_EQ(platform_error_text("Unknown stream \t\r\n", -0x3FF2C94C), "Unknown stream (0xC00D36B4)");
    EXPECT_EQ(platform_error_text("", -0x3FF2C93C), "0xC00D36C4");
    EXPECT_EQ(platform_error_text(AVERROR(ENOENT)), "No such file or directory (0xFFFFFFFE)");
    EXPECT_EQ(platform_error_text(AVERROR_EOF), "End of file (0xDFB9B0BB)");
}

}  // namespace
