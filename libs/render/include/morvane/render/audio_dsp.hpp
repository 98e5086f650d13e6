// Per-clip sound effects of the mixdown: the gain (the clip's volume with its fades, evaluated per
// sample frame by Clip::volume_at) and noise reduction, a source wrapper that runs a clip's decoded
// audio through a speech noise suppressor before it is mixed.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "morvane/decoder/audio.hpp"

namespace morvane::render {

// The suppressor works on 48 kHz audio in frames of this many samples of one channel.
inline constexpr std::size_t kDenoiseFrame = 480;

// One channel's noise suppressor: keeps its state from frame to frame and delays its output by
// exactly one frame, so dropping the first output frame puts the sound back in sync.
class ChannelDenoiser {
public:
    // Fails only when the suppressor cannot be set up.
    static std::expected<std::unique_ptr<ChannelDenoiser>, decoder::DecodeError> create();
    ~ChannelDenoiser();
    // One frame of samples in the 16-bit range (NaN counts as 0) into one frame of the same size.
    void process(std::span<const float, kDenoiseFrame> in, std::span<float, kDenoiseFrame> out);

    struct State;

private:
    explicit ChannelDenoiser(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A source whose sound goes through one denoiser per channel. The first processed frame after
// opening and after a jump is thrown away; samples that never fill a whole frame at the end are
// dropped. A seek to where the reader already is, or a little ahead of it, keeps the denoisers'
// state (the skipped frames are read and dropped), so a caller that seeks every block to its
// next frame does not restart the suppressor each time. One thread at a time.
class DenoisedSource final : public decoder::AudioSource {
public:
    static std::expected<std::unique_ptr<DenoisedSource>, decoder::DecodeError> create(
        std::unique_ptr<decoder::AudioSource> inner, std::uint16_t channels);
    ~DenoisedSource() override;

    std::expected<std::size_t, decoder::DecodeError> read(std::span<float> out) override;
    std::expected<void, decoder::DecodeError> seek(std::int64_t frame) override;
    // The frame the next read delivers: the inner position until the first seek, then the seek
    // target advanced by every frame delivered.
    std::optional<std::int64_t> position() const override;

private:
    DenoisedSource(std::unique_ptr<decoder::AudioSource> inner, std::uint16_t channels,
                   std::vector<std::unique_ptr<ChannelDenoiser>> denoisers);
    std::expected<void, decoder::DecodeError> reset();
    // Frames delivered into `out` (whole frames), reading and processing as needed.
    std::expected<std::size_t, decoder::DecodeError> fill(std::span<float> out);

    std::unique_ptr<decoder::AudioSource> inner_;
    std::size_t channels_;
    std::vector<std::unique_ptr<ChannelDenoiser>> denoisers_;
    std::vector<std::vector<float>> queues_;  // per channel, de-interleaved
    std::vector<float> in_frame_;
    std::vector<float> out_frame_;
    std::vector<float> ready_;  // interleaved, denoised
    std::size_t ready_at_ = 0;  // samples of `ready_` already delivered
    std::vector<float> read_buffer_;
    std::vector<float> skip_buffer_;
    bool priming_ = true;
    bool ended_ = false;
    std::optional<std::int64_t> delivered_;
};

}  // namespace morvane::render
