// Writes one MP4 file with an H.264 video stream and, optionally, an AAC audio stream, from
// rendered RGBA frames and interleaved 32-bit float audio blocks with their presentation times.
#pragma once

#include "morvane/decoder/video_frame.hpp"
#include "morvane/encoder/error.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace morvane::encoder {

using decoder::Rational;
using decoder::RationalTime;
using decoder::VideoFrame;
using decoder::YuvMatrix;

struct AudioConfig {
    std::uint32_t sample_rate = 48000;
    std::uint16_t channels = 2;
};

struct EncoderConfig {
    std::optional<AudioConfig> audio;                    // absent: video only
    std::optional<std::uint32_t> max_keyframe_interval;  // frames; 0 counts as 1; absent: the codec's default
    YuvMatrix matrix = YuvMatrix::Bt709;                 // Bt601 selects BT.601, anything else BT.709
    std::uint32_t width = 0;                             // both non-zero and even
    std::uint32_t height = 0;
    Rational frame_rate{30, 1};  // both parts at least 1
};

// One encoder, used by one thread. Dropping it without `finish` leaves an incomplete file.
class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    // An Rgba8 frame of the configured size with its pixels in memory; only the first plane is
    // read. Errors: Encode "frame {w}x{h} does not match output {W}x{H}"; Unsupported "encoder
    // expects Rgba8 frames, got {format}"; Unsupported "encoder needs CPU frames"; Encode "frame
    // has no plane", "frame plane stride is smaller than a row of pixels", "frame plane is too small".
    virtual std::expected<void, EncodeError> write_frame(const VideoFrame& frame) = 0;
    // Interleaved samples of the configured channel count; `time` is the block's first frame.
    // An empty block writes nothing. Errors: Unsupported "this encoder has no audio track";
    // Encode "audio block length is not a frame multiple".
    virtual std::expected<void, EncodeError> write_audio(std::span<const float> samples, RationalTime time) = 0;
    // Drains both encoders and completes the file; a second call does nothing.
    // Error: Encode "Finalize failed: ...".
    virtual std::expected<void, EncodeError> finish() = 0;
};

// Creates the file (replacing one at `path`) as MP4 whatever its name. Errors: Unsupported
// "zero output dimensions", "H.264 output size must be even, got {w}x{h}", "invalid frame rate",
// "invalid audio config"; Start with the media library's text.
std::expected<std::unique_ptr<VideoEncoder>, EncodeError> open_encoder(std::string_view path,
                                                                       const EncoderConfig& config);

// Bits per second: width x height x frame rate x 0.1, kept within 1,000,000 and 60,000,000.
std::uint32_t video_bitrate(std::uint32_t width, std::uint32_t height, Rational frame_rate) noexcept;

// A float sample as 16-bit PCM: clamped to [-1, 1], times 32767, truncated; NaN gives 0.
std::int16_t pcm16_sample(float sample) noexcept;

}  // namespace morvane::encoder
