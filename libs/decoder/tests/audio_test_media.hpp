// Audio for the decoder's tests: files made with the ffmpeg command line, and a scripted feed that
// delivers exact runs of samples with chosen time stamps (what no encoder can be made to write).
#pragma once

#include "image_test_media.hpp"
#include "morvane/decoder/audio.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace morvane::decoder::testing {

// One run of samples, interleaved.
struct SampleRun {
    std::int64_t time_100ns = 0;
    std::uint32_t rate = 48000;
    std::uint16_t channels = 1;
    std::vector<float> samples;  // used when `pcm16` is empty
    std::vector<std::int16_t> pcm16;
    std::uint64_t mask = 0;
};

struct FeedLog {
    int seeks = 0;
    std::int64_t last_seek = -1;
};

class ScriptedFeed final : public AudioFeed {
public:
    ScriptedFeed(std::vector<SampleRun> runs, std::optional<std::int64_t> duration, std::shared_ptr<FeedLog> log)
        : runs_(std::move(runs)), duration_(duration), log_(std::move(log)) {}

    std::expected<std::optional<AudioChunk>, DecodeError> next() override {
        if (at_ >= runs_.size()) {
            return std::nullopt;
        }
        const SampleRun& r = runs_[at_++];
        AudioChunk c;
        c.time_100ns = r.time_100ns;
        c.rate = r.rate;
        c.channels = r.channels;
        c.channel_mask = r.mask;
        c.kind = r.pcm16.empty() ? SampleKind::F32 : SampleKind::S16;
        c.planes = {r.pcm16.empty() ? reinterpret_cast<const std::uint8_t*>(r.samples.data())
                                    : reinterpret_cast<const std::uint8_t*>(r.pcm16.data())};
        c.frames = (r.pcm16.empty() ? r.samples.size() : r.pcm16.size()) / r.channels;
        return c;
    }

    // Lands on the last run starting at or before the time.
    std::expected<void, DecodeError> seek(std::int64_t time_100ns) override {
        log_->seeks++;
        log_->last_seek = time_100ns;
        at_ = 0;
        while (at_ + 1 < runs_.size() && runs_[at_ + 1].time_100ns <= time_100ns) ++at_;
        return {};
    }

    std::optional<std::int64_t> duration_100ns() const override { return duration_; }

private:
    std::vector<SampleRun> runs_;
    std::size_t at_ = 0;
    std::optional<std::int64_t> duration_;
    std::shared_ptr<FeedLog> log_;
};

inline std::unique_ptr<AudioDecoder> scripted(std::vector<SampleRun> runs, std::uint32_t rate, std::uint16_t channels,
                                              std::optional<std::int64_t> duration = std::nullopt,
                                              std::shared_ptr<FeedLog> log = std::make_shared<FeedLog>()) {
    auto d = AudioDecoder::from_feed(std::make_unique<ScriptedFeed>(std::move(runs), duration, std::move(log)), rate,
                                     channels);
    EXPECT_TRUE(d.has_value());
    return d ? std::move(*d) : nullptr;
}

// Everything left in the source, read in blocks of `block` frames.
inline std::vector<float> read_all(AudioSource& source, std::uint16_t channels, std::size_t block = 1000) {
    std::vector<float> all;
    std::vector<float> buffer(block * channels);
    for (;;) {
        auto got = source.read(buffer);
        EXPECT_TRUE(got.has_value()) << (got ? "" : got.error().message());
        if (!got || *got == 0) break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(*got * channels));
    }
    return all;
}

}  // namespace morvane::decoder::testing
