#include "morvane/decoder/probe.hpp"
#include "video_media.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using morvane::decoder::DecodeError;
using morvane::decoder::MediaProbe;
using morvane::decoder::probe_audio_duration;
using morvane::decoder::probe_media;
using morvane::decoder::Rational;
using morvane::decoder::testing::cached;
using morvane::decoder::testing::picture;
using morvane::decoder::testing::shell_quoted;
using morvane::decoder::testing::TempFolder;
using morvane::decoder::testing::tone;

namespace {

constexpr Rational kMillis{1000, 1};

TEST(Probe, TellsWhatEachFileIs) {
    const std::string still = cached(picture("320x200", "1", 1) + "-frames:v 1", "still.png");
    const std::string photo = cached(picture("64x48", "1", 1) + "-frames:v 1", "photo.jpg");
    const std::string song = cached(tone(2.5) + "-c:a libmp3lame", "song.mp3");
    const std::string wave = cached(tone(2.5), "song.wav");
    // A cover picture inside a sound file does not make it a video.
    const std::string covered = cached("-i " + shell_quoted(song) + " -i " + shell_quoted(still) +
                                           " -map 0 -map 1 -c:a copy -c:v png -disposition:v attached_pic",
                                       "covered.mp3");
    const std::string ntsc = cached(picture("64x48", "30000/1001", 10) + "-c:v libx264 -preset ultrafast", "ntsc.mp4");
    const std::string hd = cached(
        picture("1920x1080", "25", 0.2) + tone(0.2) + "-c:v libx264 -preset ultrafast -c:a aac -shortest", "hd.mp4");
    const std::string landscape = cached(picture("640x360", "30", 1) + "-c:v libx264 -preset ultrafast", "land.mp4");
    const std::string portrait =
        cached("-i " + shell_quoted(landscape) + " -c copy -metadata:s:v:0 rotate=90", "portrait.mp4");

    struct Case {
        std::string path;
        MediaProbe expected;
    };
    const Case cases[] = {
        {still, {kMillis, 0, 320, 200, false, true}},
        {photo, {kMillis, 0, 64, 48, false, true}},
        {wave, {kMillis, 2500, 0, 0, true, false}},
        {ntsc, {Rational{30000, 1001}, 300, 64, 48, false, false}},
        {hd, {Rational{25, 1}, 5, 1920, 1080, true, false}},  // coded 1088 rows, 1080 shown
        {landscape, {Rational{30, 1}, 30, 640, 360, false, false}},
        {portrait, {Rational{30, 1}, 30, 360, 640, false, false}},
    };
    for (const auto& c : cases) {
        auto probe = probe_media(c.path);
        ASSERT_TRUE(probe) << c.path << ": " << probe.error().message();
        EXPECT_EQ(*probe, c.expected) << c.path << ": " << probe->frame_rate.num << "/" << probe->frame_rate.den << " "
                                      << probe->duration << " " << probe->width << "x" << probe->height;
    }
    // An MP3 of 2.5 s, with a cover picture: a sound file of about 2500 ms (its length is estimated).
    auto mp3 = probe_media(covered);
    ASSERT_TRUE(mp3) << mp3.error().message();
    EXPECT_NEAR(double(mp3->duration), 2500.0, 60.0);
    EXPECT_EQ(mp3->frame_rate, kMillis);
    EXPECT_TRUE(mp3->has_audio);
    EXPECT_FALSE(mp3->is_image);
    EXPECT_EQ(mp3->width, 0u);
    auto sound = probe_audio_duration(song);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate, morvane::decoder::kHundredNanos);
    EXPECT_FALSE(probe_audio_duration(landscape));
}

TEST(Probe, BadInputGivesTheOpeningError) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.path("pipe").c_str(), 0600), 0);
    const std::string clip = cached(picture("64x48", "30", 1) + "-c:v libx264", "clip.mp4");
    struct Case {
        std::string path;
        DecodeError expected;
    };
    const Case cases[] = {
        {folder.write("noise.bin", TempFolder::random_bytes(10'000, 11)),
         DecodeError::unsupported("Media Foundation does not recognize this container format")},
        {folder.truncated_copy(clip, "cut.mp4", TempFolder::read(clip).size() / 2),
         DecodeError::unsupported("Media Foundation does not recognize this container format")},
        {folder.write("zero.mp4", {}),
         DecodeError::unsupported("Media Foundation does not recognize this container format")},
        {folder.path("pipe"), DecodeError::open(folder.path("pipe") + ": not a regular file")},
        {"/dev/zero", DecodeError::open("/dev/zero: not a regular file")},
        {std::string("/tmp/\xfe.png"), DecodeError::open("path is not valid UTF-8")},
    };
    for (const auto& c : cases) {
        auto probe = probe_media(c.path);
        ASSERT_FALSE(probe) << c.path;
        EXPECT_EQ(probe.error(), c.expected) << probe.error().message();
    }
    auto missing = probe_media(folder.path("missing.mov"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), DecodeError::Kind::Open);
}

}  // namespace
