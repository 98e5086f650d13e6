#include "morvane/render/audio_dsp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render_test_support.hpp"

namespace morvane::render {
namespace {

using testing::media_folder;

std::unique_ptr<DenoisedSource> denoised(const std::string& path) {
    auto inner = decoder::open_audio(path, 48000, 2);
    EXPECT_TRUE(inner) << inner.error().message();
    auto source = DenoisedSource::create(std::move(*inner), 2);
    EXPECT_TRUE(source) << source.error().message();
    return std::move(*source);
}

std::vector<float> read_all(decoder::AudioSource& source, std::size_t chunk_frames = 1000) {
    std::vector<float> all, chunk(chunk_frames * 2);
    while (true) {
        auto got = source.read(chunk);
        EXPECT_TRUE(got);
        if (!got || *got == 0) return all;
        all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*got * 2));
    }
}

double energy(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double e = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) e += double(s[i]) * s[i];
    return e;
}

// Two seconds: white noise alone in the first, a 1 kHz tone over the same noise in the second.
std::string noise_then_tone() {
    return media_folder().ffmpeg(
        "-f lavfi -i anoisesrc=r=48000:a=0.05:c=white:seed=7:d=2 -f lavfi -i "
        "aevalsrc='0.3*sin(2*PI*1000*t)*gte(t\\,1)':s=48000:d=2 -filter_complex amix=inputs=2:normalize=0 -ac 2 "
        "-c:a pcm_f32le",
        "noise_then_tone.wav");
}

TEST(DenoisedSource, LowersWhiteNoiseAndKeepsATone) {
    const std::string path = noise_then_tone();
    auto inner = decoder::open_audio(path, 48000, 2);
    ASSERT_TRUE(inner);
    const auto dry = read_all(**inner);
    const auto wet = read_all(*denoised(path));
    ASSERT_GE(wet.size(), 2u * 90000);
    // Noise alone (after the suppressor has learnt it): at least 10 dB lower.
    EXPECT_LT(energy(wet, 2 * 24000, 2 * 47000), 0.1 * energy(dry, 2 * 24000, 2 * 47000));
    // The tone over the noise: its level stays within 3 dB.
    const double tone_wet = energy(wet, 2 * 60000, 2 * 90000);
    const double tone_dry = energy(dry, 2 * 60000, 2 * 90000);
    EXPECT_GT(tone_wet, 0.5 * tone_dry);
    EXPECT_LT(tone_wet, 1.2 * tone_dry);
}

TEST(DenoisedSource, StaysInSyncWithItsInput) {
    // A sweep has one best alignment; the delivered sound must line up with what went in.
    const std::string path = media_folder().ffmpeg(
        "-f lavfi -i aevalsrc='0.3*sin(2*PI*(300*t+400*t*t))':s=48000:d=2 -ac 2 -c:a pcm_f32le", "sweep.wav");
    auto inner = decoder::open_audio(path, 48000, 2);
    ASSERT_TRUE(inner);
    const auto dry = read_all(**inner);
    const auto wet = read_all(*denoised(path));
    int best = 0;
    double best_sum = -1e300;
    for (int lag = -600; lag <= 600; ++lag) {
        double sum = 0;
        for (std::size_t i = 40000; i < 80000; ++i) {
            sum += double(dry[2 * i]) * wet[2 * static_cast<std::size_t>(static_cast<std::int64_t>(i) + lag)];
        }
        if (sum > best_sum) best_sum = sum, best = lag;
    }
    EXPECT_LE(std::abs(best), 16) << "lag " << best;
}

TEST(DenoisedSource, DeliversOnlyWholeFramesAfterTheDiscardedFirst) {
    struct Case {
        int frames;
        std::size_t delivered;
    };
    for (const Case c : {Case{1000, 480}, Case{959, 0}, Case{960, 480}, Case{4800, 4320}}) {
        const std::string path = media_folder().ffmpeg(
            "-f lavfi -i sine=frequency=500:sample_rate=48000 -af atrim=end_sample=" + std::to_string(c.frames) +
                " -ac 2 -c:a pcm_f32le",
            "short_" + std::to_string(c.frames) + ".wav");
        auto source = denoised(path);
        std::vector<float> some(200);  // 100 frames: the rest waits for the next read
        auto first = source->read(some);
        ASSERT_TRUE(first);
        EXPECT_EQ(*first, std::min<std::size_t>(100, c.delivered)) << c.frames;
        EXPECT_EQ(*first + read_all(*source).size() / 2, c.delivered) << c.frames;
    }
}

TEST(DenoisedSource, ASeekToWhereTheReaderIsKeepsTheSuppressorSettled) {
    const std::string path = noise_then_tone();
    const auto whole = read_all(*denoised(path), 1600);

    // Blocks of 1600 frames, each preceded by a seek to its first frame, as the mixdown does.
    auto stepped = denoised(path);
    std::vector<float> blocks, block(3200);
    for (std::int64_t at = 0; at < 48000; at += 1600) {
        ASSERT_TRUE(stepped->seek(at));
        EXPECT_EQ(stepped->position(), at);
        auto got = stepped->read(block);
        ASSERT_TRUE(got);
        blocks.insert(blocks.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*got * 2));
    }
    ASSERT_EQ(blocks.size(), 2u * 48000);
    EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), whole.begin()));

    // A seek a little ahead drops the frames between and still matches the whole run.
    auto ahead = denoised(path);
    ASSERT_TRUE(ahead->seek(0));
    ASSERT_TRUE(ahead->read(block));
    ASSERT_TRUE(ahead->seek(3000));
    ASSERT_TRUE(ahead->read(block));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), whole.begin() + 6000));

    // A real jump starts afresh: the same frames as a new source sought there.
    ASSERT_TRUE(ahead->seek(0));
    auto fresh = denoised(path);
    ASSERT_TRUE(fresh->seek(0));
    std::vector<float> a(3200), b(3200);
    ASSERT_TRUE(ahead->read(a));
    ASSERT_TRUE(fresh->read(b));
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace morvane::render
