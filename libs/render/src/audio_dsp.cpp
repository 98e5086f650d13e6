#include "morvane/render/audio_dsp.hpp"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace morvane::render {
namespace {

// The suppressor's own delay at 48 kHz (its band split and overlapped analysis), measured with a
// swept tone; the rest of a frame is added so that the whole delay is one frame.
constexpr std::size_t kSuppressorLatency = 336;
constexpr std::size_t kPadding = kDenoiseFrame - kSuppressorLatency;

// How far ahead of the reader a seek may land and still keep the denoisers' state: the frames in
// between are read and dropped. One second.
constexpr std::int64_t kKeepStateAhead = 48000;

float finite_or_zero(float v) { return std::isnan(v) ? 0.0f : v; }

}  // namespace

struct ChannelDenoiser::State {
    std::unique_ptr<webrtc::AudioProcessing> apm;
    webrtc::StreamConfig config{48000, 1};
    std::array<float, kDenoiseFrame> unit{};
    std::deque<float> delay;  // the padding, then the suppressor's output
};

ChannelDenoiser::ChannelDenoiser(std::unique_ptr<State> state) : state_(std::move(state)) {}
ChannelDenoiser::~ChannelDenoiser() = default;

std::expected<std::unique_ptr<ChannelDenoiser>, decoder::DecodeError> ChannelDenoiser::create() {
    auto state = std::make_unique<State>();
    state->apm.reset(webrtc::AudioProcessing::Create());
    if (!state->apm || state->apm->noise_suppression()->Enable(true) != webrtc::AudioProcessing::kNoError ||
        state->apm->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh) !=
            webrtc::AudioProcessing::kNoError) {
        return std::unexpected(decoder::DecodeError::unsupported("the noise suppressor cannot be set up"));
    }
    state->delay.assign(kPadding, 0.0f);
    return std::unique_ptr<ChannelDenoiser>(new ChannelDenoiser(std::move(state)));
}

void ChannelDenoiser::process(std::span<const float, kDenoiseFrame> in, std::span<float, kDenoiseFrame> out) {
    State& s = *state_;
    for (std::size_t i = 0; i < kDenoiseFrame; ++i) s.unit[i] = finite_or_zero(in[i]) / 32768.0f;
    const float* src[1] = {s.unit.data()};
    float* dst[1] = {s.unit.data()};
    if (s.apm->ProcessStream(src, s.config, s.config, dst) != webrtc::AudioProcessing::kNoError) {
        // The frame passes unprocessed rather than dropping sound.
        for (std::size_t i = 0; i < kDenoiseFrame; ++i) s.unit[i] = finite_or_zero(in[i]) / 32768.0f;
    }
    for (const float v : s.unit) s.delay.push_back(v * 32768.0f);
    for (std::size_t i = 0; i < kDenoiseFrame; ++i) {
        out[i] = s.delay.front();
        s.delay.pop_front();
    }
}

DenoisedSource::DenoisedSource(std::unique_ptr<decoder::AudioSource> inner, std::uint16_t channels,
                               std::vector<std::unique_ptr<ChannelDenoiser>> denoisers)
    : inner_(std::move(inner)),
      channels_(channels),
      denoisers_(std::move(denoisers)),
      queues_(channels),
      in_frame_(kDenoiseFrame),
      out_frame_(std::size_t{channels} * kDenoiseFrame) {}

DenoisedSource::~DenoisedSource() = default;

std::expected<std::unique_ptr<DenoisedSource>, decoder::DecodeError> DenoisedSource::create(
    std::unique_ptr<decoder::AudioSource> inner, std::uint16_t channels) {
    if (channels == 0) return std::unexpected(decoder::DecodeError::unsupported("zero audio rate or channels"));
    std::vector<std::unique_ptr<ChannelDenoiser>> denoisers;
    for (std::uint16_t c = 0; c < channels; ++c) {
        auto made = ChannelDenoiser::create();
        if (!made) return std::unexpected(made.error());
        denoisers.push_back(std::move(*made));
    }
    return std::unique_ptr<DenoisedSource>(new DenoisedSource(std::move(inner), channels, std::move(denoisers)));
}

std::expected<void, decoder::DecodeError> DenoisedSource::reset() {
    for (auto& d : denoisers_) {
        auto fresh = ChannelDenoiser::create();
        if (!fresh) return std::unexpected(fresh.error());
        d = std::move(*fresh);
    }
    for (auto& q : queues_) q.clear();
    ready_.clear();
    ready_at_ = 0;
    priming_ = true;
    ended_ = false;
    return {};
}

std::expected<void, decoder::DecodeError> DenoisedSource::seek(std::int64_t frame) {
    frame = std::max<std::int64_t>(frame, 0);
    // Continuing where the reader is (or a little ahead) keeps the suppressor settled.
    if (delivered_ && frame >= *delivered_ && frame - *delivered_ <= kKeepStateAhead) {
        std::int64_t skip = frame - *delivered_;
        while (skip > 0 && !ended_) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(skip, 4096));
            skip_buffer_.resize(n * channels_);
            auto got = fill(skip_buffer_);
            if (!got) return std::unexpected(got.error());
            if (*got == 0) break;
            skip -= static_cast<std::int64_t>(*got);
        }
        delivered_ = frame;
        return {};
    }
    if (auto fresh = reset(); !fresh) return fresh;
    auto sought = inner_->seek(frame);
    if (!sought) return sought;
    delivered_ = inner_->position().value_or(frame);
    return {};
}

std::optional<std::int64_t> DenoisedSource::position() const { return delivered_ ? delivered_ : inner_->position(); }

std::expected<std::size_t, decoder::DecodeError> DenoisedSource::read(std::span<float> out) {
    auto got = fill(out);
    if (got && delivered_) *delivered_ += static_cast<std::int64_t>(*got);
    return got;
}

std::expected<std::size_t, decoder::DecodeError> DenoisedSource::fill(std::span<float> out) {
    const std::size_t wanted = out.size() / channels_;
    std::size_t done = 0;
    while (true) {
        const std::size_t waiting = (ready_.size() - ready_at_) / channels_;
        const std::size_t take = std::min(waiting, wanted - done);
        std::copy_n(ready_.begin() + static_cast<std::ptrdiff_t>(ready_at_), take * channels_,
                    out.begin() + static_cast<std::ptrdiff_t>(done * channels_));
        ready_at_ += take * channels_;
        done += take;
        if (ready_at_ == ready_.size()) {
            ready_.clear();
            ready_at_ = 0;
        }
        if (done == wanted || ended_) return done;

        const std::size_t ask = std::max(wanted - done, kDenoiseFrame);
        read_buffer_.assign(ask * channels_, 0.0f);
        auto got = inner_->read(read_buffer_);
        if (!got) return std::unexpected(got.error());
        if (*got == 0) {
            ended_ = true;
            return done;
        }
        for (std::size_t i = 0; i < *got * channels_; ++i) queues_[i % channels_].push_back(read_buffer_[i]);
        while (std::all_of(queues_.begin(), queues_.end(), [](const auto& q) { return q.size() >= kDenoiseFrame; })) {
            for (std::size_t c = 0; c < channels_; ++c) {
                auto& q = queues_[c];
                for (std::size_t i = 0; i < kDenoiseFrame; ++i) {
                    in_frame_[i] = std::clamp(finite_or_zero(q[i]) * 32768.0f, -32768.0f, 32767.0f);
                }
                q.erase(q.begin(), q.begin() + kDenoiseFrame);
                denoisers_[c]->process(
                    std::span<const float, kDenoiseFrame>(in_frame_.data(), kDenoiseFrame),
                    std::span<float, kDenoiseFrame>(out_frame_.data() + c * kDenoiseFrame, kDenoiseFrame));
            }
            if (!priming_) {
                for (std::size_t i = 0; i < kDenoiseFrame; ++i) {
                    for (std::size_t c = 0; c < channels_; ++c) {
                        ready_.push_back(std::clamp(out_frame_[c * kDenoiseFrame + i] / 32768.0f, -1.0f, 1.0f));
                    }
                }
            }
            priming_ = false;
        }
    }
}

}  // namespace morvane::render
