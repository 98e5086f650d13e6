#include "morvane/decoder/peaks.hpp"

#include "audio_test_media.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using morvane::decoder::compute_peaks;
using morvane::decoder::DecodeError;
using morvane::decoder::fold_peaks;
using morvane::decoder::waveform_buckets;
using morvane::decoder::waveform_peaks;
using namespace morvane::decoder::testing;

TEST(FoldPeaks, MapsPeaksOntoBuckets) {
    struct Case {
        std::vector<float> peaks;
        std::size_t buckets;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{0.1f, 0.5f, 0.2f, 0.3f, 0.4f}, 2, {0.5f, 0.4f}},  // buckets share peak 2
        {{0.1f, 0.2f, 0.9f, 0.3f, 0.4f}, 2, {0.9f, 0.9f}},
        {{0.1f, 0.2f, 0.3f}, 3, {0.1f, 0.2f, 0.3f}},
        {{0.1f, 0.2f}, 5, {0.1f, 0.1f, 0.2f, 0.2f, 0.2f}},  // the middle bucket straddles both
        {{0.7f}, 3, {0.7f, 0.7f, 0.7f}},
        {{}, 2, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fold_peaks(c.peaks, c.buckets), c.expected) << c.peaks.size() << " onto " << c.buckets;
    }
    std::vector<float> ten(10);
    for (std::size_t i = 0; i < 10; ++i) ten[i] = float(i) / 10;
    const auto forty = fold_peaks(ten, 40);
    ASSERT_EQ(forty.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(forty[i], ten[i / 4]) << i;
    }
}

TEST(ComputePeaks, TakesTheLargestMagnitudePerRun) {
    std::vector<float> samples(1000, 0.0f);
    samples[10] = 0.25f;
    samples[500] = -1.5f;  // counts as 1
    samples[999] = -0.125f;
    auto source = scripted({{.samples = samples}}, 48000, 1);
    const auto peaks = compute_peaks(*source, 480);
    ASSERT_TRUE(peaks.has_value()) << peaks.error().message();
    EXPECT_EQ(*peaks, (std::vector<float>{0.25f, 1.0f, 0.125f}));

    auto silent = scripted({{.samples = std::vector<float>(96, 0.0f)}}, 48000, 1);
    EXPECT_EQ(compute_peaks(*silent, 48).value(), (std::vector<float>{0.0f, 0.0f}));
}

class PeakFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempFolder();
        tone_ = cached("-f lavfi -i sine=frequency=300:sample_rate=48000:duration=2 -c:a pcm_f32le", "tone.wav");
        stereo_ = cached("-f lavfi -i sine=frequency=300:sample_rate=44100:duration=1 -ac 2 -c:a aac", "stereo.m4a");
        video_ =
            cached("-f lavfi -i testsrc=size=64x64:rate=10:duration=1 -an -c:v libx264 -pix_fmt yuv420p", "silent.mp4");
        empty_ = dir_->path("empty.wav");
        ASSERT_FALSE(tone_.empty() || stereo_.empty() || video_.empty());
        // A well-formed WAV whose data chunk is empty.
        const unsigned char header[44] = {'R', 'I', 'F', 'F', 36, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm', 't',
                                          ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x80, 0xbb, 0,   0,   0,   0x77,
                                          1,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
        std::ofstream(empty_, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    static inline TempFolder* dir_ = nullptr;
    static inline std::string tone_, stereo_, video_, empty_;
};

TEST_F(PeakFiles, ResolutionSetsTheRunLength) {
    struct Case {
        double rate;
        std::size_t max_count;
        std::size_t count;
        double reported;
    };
    const Case cases[] = {
        {100, 2'000'000, 200, 100.0},
        {100'000, 2'000'000, 96000, 48000.0},
        {7, 2'000'000, 15, 48000.0 / 6857},  // 14 whole runs and a short one
        {100, 50, 50, 25.0},                 // folded to the cap, the rate scaled with it
    };
    for (const Case& c : cases) {
        auto peaks = waveform_peaks(tone_, c.rate, c.max_count);
        ASSERT_TRUE(peaks.has_value()) << peaks.error().message();
        EXPECT_EQ(peaks->peaks.size(), c.count) << c.rate;
        EXPECT_DOUBLE_EQ(peaks->peaks_per_second, c.reported) << c.rate;
    }
    const auto peaks = waveform_peaks(tone_, 100, 2'000'000).value();
    EXPECT_NEAR(peaks.peaks[100], 0.125f, 0.01f);  // the test tone's amplitude
}

TEST_F(PeakFiles, BucketsSpreadOverTheWholeTrack) {
    auto buckets = waveform_buckets(stereo_, 40);
    ASSERT_TRUE(buckets.has_value()) << buckets.error().message();
    ASSERT_EQ(buckets->size(), 40u);
    for (float b : *buckets) {
        EXPECT_GE(b, 0.0f);
        EXPECT_LE(b, 1.0f);
    }
    EXPECT_GT((*buckets)[20], 0.05f);
}

TEST_F(PeakFiles, BadRequestsAndTracksFailWithTheirTexts) {
    struct Case {
        const char* name;
        std::expected<std::vector<float>, DecodeError> result;
        DecodeError error;
    };
    const auto peaks_of = [](auto r) -> std::expected<std::vector<float>, DecodeError> {
        if (!r) return std::unexpected(r.error());
        return r->peaks;
    };
    const Case cases[] = {
        {"zero buckets", waveform_buckets(tone_, 0), DecodeError::unsupported("zero waveform buckets")},
        {"zero rate", peaks_of(waveform_peaks(tone_, 0, 10)), DecodeError::unsupported("invalid waveform resolution")},
        {"rate not a number", peaks_of(waveform_peaks(tone_, std::nan(""), 10)),
         DecodeError::unsupported("invalid waveform resolution")},
        {"zero count", peaks_of(waveform_peaks(tone_, 100, 0)),
         DecodeError::unsupported("invalid waveform resolution")},
        {"no audio track", waveform_buckets(video_, 40), DecodeError::unsupported("no audio track found")},
        {"empty track", waveform_buckets(empty_, 40), DecodeError::unsupported("audio stream has no samples")},
        {"empty track at a rate", peaks_of(waveform_peaks(empty_, 100, 10)),
         DecodeError::unsupported("audio stream has no samples")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.result.has_value());
        EXPECT_EQ(c.result.error(), c.error);
    }
}
