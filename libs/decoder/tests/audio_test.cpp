#include "morvane/decoder/audio.hpp"

#include "audio_test_media.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using morvane::decoder::AudioDecoder;
using morvane::decoder::DecodeError;
using namespace morvane::decoder::testing;

namespace {

std::vector<float> ramp(std::size_t n, float from = 0.0f, float step = 1e-4f) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = from + step * float(i);
    return v;
}

}  // namespace

TEST(AudioDecoder, FirstReadStartsAtTheFirstStamp) {
    auto d = scripted({{.time_100ns = 5'000'000, .samples = ramp(4800, 0.1f)}}, 48000, 1);
    EXPECT_EQ(d->position(), std::nullopt);
    std::vector<float> out(100);
    ASSERT_EQ(d->read(out).value(), 100u);
    EXPECT_EQ(d->position(), 24100);
    EXPECT_FLOAT_EQ(out[0], 0.1f);
    EXPECT_FLOAT_EQ(out[99], 0.1f + 99e-4f);
}

TEST(AudioDecoder, GapsInTheStampsAreSilence) {
    // 10 ms of sound, 10 ms missing, 10 ms of sound.
    auto d = scripted({{.time_100ns = 0, .samples = std::vector<float>(480, 0.5f)},
                       {.time_100ns = 200'000, .samples = std::vector<float>(480, -0.5f)}},
                      48000, 1);
    const auto all = read_all(*d, 1, 256);
    ASSERT_EQ(all.size(), 1440u);
    EXPECT_EQ(all[479], 0.5f);
    EXPECT_EQ(all[480], 0.0f);
    EXPECT_EQ(all[959], 0.0f);
    EXPECT_EQ(all[960], -0.5f);
    EXPECT_EQ(d->position(), 1440);
}

TEST(AudioDecoder, ConvertsAndRemixesChannels) {
    const std::int16_t pcm[] = {-32768, 16384, 0, 32767};
    auto ints = scripted({{.pcm16 = std::vector<std::int16_t>(std::begin(pcm), std::end(pcm))}}, 48000, 1);
    const auto converted = read_all(*ints, 1);
    ASSERT_EQ(converted.size(), 4u);
    EXPECT_EQ(converted[0], -1.0f);
    EXPECT_EQ(converted[1], 0.5f);
    EXPECT_EQ(converted[2], 0.0f);

    auto mono = scripted({{.samples = {0.25f, -0.75f}}}, 48000, 2);
    EXPECT_EQ(read_all(*mono, 2), (std::vector<float>{0.25f, 0.25f, -0.75f, -0.75f}));

    auto stereo = scripted({{.channels = 2, .samples = {0.5f, 0.1f, 1.0f, 1.0f}}}, 48000, 1);
    const auto mean = read_all(*stereo, 1);
    ASSERT_EQ(mean.size(), 2u);
    EXPECT_NEAR(mean[0], 0.3f, 1e-6);
    EXPECT_NEAR(mean[1], 1.0f, 1e-6);
}

TEST(AudioDecoder, FoldsSurroundDownWithoutLosingTheCentre) {
    // 5.1 frames: only the centre speaks, then only the front left, then every channel at full scale.
    const std::vector<float> frames = {0,    0, 0.8f, 0, 0, 0,  //
                                       0.8f, 0, 0,    0, 0, 0,  //
                                       1,    1, 1,    1, 1, 1};
    auto stereo = scripted({{.channels = 6, .samples = frames}}, 48000, 2);
    const auto two = read_all(*stereo, 2);
    ASSERT_EQ(two.size(), 6u);
    EXPECT_GT(two[0], 0.2f);  // the centre (dialogue) reaches both sides equally
    EXPECT_FLOAT_EQ(two[0], two[1]);
    EXPECT_GT(two[2], 0.2f);  // the front left stays on the left
    EXPECT_EQ(two[3], 0.0f);
    EXPECT_LE(two[4], 1.0f + 1e-6f);  // no clipping of a full-scale mix

    auto mono = scripted({{.channels = 6, .samples = frames}}, 48000, 1);
    const auto one = read_all(*mono, 1);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_GT(one[0], 0.1f);
    EXPECT_GT(one[1], 0.1f);
    EXPECT_LE(one[2], 1.0f + 1e-6f);
    EXPECT_GT(one[2], 0.5f);
}

TEST(AudioDecoder, ResamplesToTheRequestedRate) {
    std::vector<float> sine(44100);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        sine[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 441.0 * double(i) / 44100.0));
    }
    auto d = scripted({{.rate = 44100, .samples = sine}}, 48000, 1);
    const auto out = read_all(*d, 1, 700);
    EXPECT_NEAR(double(out.size()), 48000.0, 2.0);
    for (std::size_t p : {1000u, 24000u, 40001u}) {
        const double expected = 0.5 * std::sin(2 * std::numbers::pi * 441.0 * double(p) / 48000.0);
        EXPECT_NEAR(out[p], expected, 0.01) << p;
    }
    // The resampler is flushed: the last frames still carry the sound.
    const float tail =
        *std::max_element(out.end() - 40, out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_GT(std::fabs(tail), 0.05f);
}

TEST(AudioDecoder, ShortSeeksSkipAndLongOnesMoveTheFeed) {
    auto log = std::make_shared<FeedLog>();
    std::vector<SampleRun> runs;
    for (int i = 0; i < 10; ++i) {
        runs.push_back({.time_100ns = std::int64_t(i) * 5'000'000, .samples = ramp(24000, float(i), 1e-5f)});
    }
    auto d = scripted(runs, 48000, 1, 50'000'000, log);
    std::vector<float> out(10);
    ASSERT_EQ(d->read(out).value(), 10u);

    ASSERT_TRUE(d->seek(10 + 48000).has_value());  // exactly one second ahead
    EXPECT_EQ(log->seeks, 0);
    ASSERT_EQ(d->read(out).value(), 10u);
    EXPECT_NEAR(out[0], 2.0f + 10e-5f, 1e-4);  // frame 48010 lies in the third run

    ASSERT_TRUE(d->seek(48020 + 48001).has_value());  // one frame more than a second
    EXPECT_EQ(log->seeks, 1);
    EXPECT_EQ(d->position(), 96021);
    ASSERT_EQ(d->read(out).value(), 10u);
    EXPECT_NEAR(out[0], 4.0f + 21e-5f, 1e-4);

    ASSERT_TRUE(d->seek(-5).has_value());  // back to the start
    EXPECT_EQ(d->position(), 0);
    ASSERT_EQ(d->read(out).value(), 10u);
    EXPECT_EQ(out[3], 3e-5f);

    ASSERT_TRUE(d->seek(240000).has_value());  // the duration: ends without touching the feed
    EXPECT_EQ(log->seeks, 2);
    EXPECT_EQ(d->read(out).value(), 0u);
    EXPECT_EQ(d->position(), 240000);
}

TEST(AudioDecoder, ReadsNothingIntoTooSmallAnArray) {
    auto d = scripted({{.channels = 2, .samples = {0.5f, 0.5f}}}, 48000, 2);
    std::vector<float> out = {7.0f};
    EXPECT_EQ(d->read(out).value(), 0u);
    EXPECT_EQ(out[0], 7.0f);
}

TEST(AudioDecoder, RefusesZeroRateOrChannelsFirst) {
    for (auto [rate, channels] : {std::pair<std::uint32_t, std::uint16_t>{0, 2}, {48000, 0}}) {
        auto d = AudioDecoder::open("/definitely/missing.wav", rate, channels);
        ASSERT_FALSE(d.has_value());
        EXPECT_EQ(d.error(), DecodeError::unsupported("zero audio rate or channels"));
    }
}

class AudioFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempFolder();
        wav_ = cached("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -ac 2 -c:a pcm_s16le", "tone.wav");
        m4a_ = cached("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -c:a aac -b:a 128k", "tone.m4a");
        video_ =
            cached("-f lavfi -i testsrc=size=64x64:rate=10:duration=1 -an -c:v libx264 -pix_fmt yuv420p", "silent.mp4");
        ASSERT_FALSE(wav_.empty() || m4a_.empty() || video_.empty());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    static inline TempFolder* dir_ = nullptr;
    static inline std::string wav_, m4a_, video_;
};

TEST_F(AudioFiles, WavReadsWholeAndSeeksExactly) {
    auto d = AudioDecoder::open(wav_, 48000, 2);
    ASSERT_TRUE(d.has_value()) << d.error().message();
    EXPECT_EQ((*d)->duration(), 96000);
    const auto all = read_all(**d, 2, 4096);
    ASSERT_EQ(all.size(), 96000u * 2);
    EXPECT_EQ((*d)->position(), 96000);
    for (std::int64_t target : {70000, 123, 50000, 0, 95990}) {
        ASSERT_TRUE((*d)->seek(target).has_value());
        std::vector<float> out(10 * 2);
        ASSERT_EQ((*d)->read(out).value(), 10u);
        for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], all[std::size_t(target) * 2 + i]) << target;
        }
    }
}

TEST_F(AudioFiles, AacIsResampledAndSeeksLandOnTheSameSamples) {
    auto d = AudioDecoder::open(m4a_, 48000, 1);
    ASSERT_TRUE(d.has_value()) << d.error().message();
    const auto all = read_all(**d, 1, 32768);
    EXPECT_NEAR(double(all.size()), 144000.0, 2048.0);
    const float loudest = *std::max_element(all.begin(), all.end());
    EXPECT_GT(loudest, 0.05f);
    for (std::int64_t target : {100000, 7000, 60000}) {
        ASSERT_TRUE((*d)->seek(target).has_value());
        std::vector<float> out(2000);
        ASSERT_EQ((*d)->read(out).value(), 2000u);
        float worst = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            worst = std::max(worst, std::fabs(out[i] - all[std::size_t(target) + i]));
        }
        // Within half a sample of the continuous read: no pre-roll shift.
        EXPECT_LT(worst, 0.02f) << target;
    }
}

TEST_F(AudioFiles, FilesWithoutAudioOrMissingFail) {
    auto video = AudioDecoder::open(video_, 48000, 2);
    ASSERT_FALSE(video.has_value());
    EXPECT_EQ(video.error(), DecodeError::unsupported("no audio track found"));
    auto missing = morvane::decoder::open_audio(dir_->path("nothing.wav"), 48000, 2);
    ASSERT_FALSE(missing.has_value());
}
