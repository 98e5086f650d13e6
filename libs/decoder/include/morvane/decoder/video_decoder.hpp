// Video decoding: opens a video file and delivers its frames as 8-bit NV12 planes, one at a time
// or by time (forward decoding or a seek, whichever this file makes cheaper). Hardware decoding
// is tried first on the process-wide decode device, with software as the silent fall-back.
#pragma once

#include "morvane/decoder/error.hpp"
#include "morvane/decoder/open.hpp"
#include "morvane/decoder/rational_time.hpp"
#include "morvane/decoder/video_frame.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

namespace morvane::decoder {

// Gpu: frames may come as shared GPU surfaces where the hand-off works; Cpu: always planes.
enum class OutputMode : std::uint8_t { Gpu = 0, Cpu = 1 };

struct VideoInfo {
    std::optional<RationalTime> duration;  // 100-ns units; absent when unknown
    std::uint32_t coded_width = 0;
    std::uint32_t coded_height = 0;
    std::uint32_t display_width = 0;  // the visible rectangle's size
    std::uint32_t display_height = 0;
    Rational frame_rate{30, 1};  // each part at least 1; 30/1 when the file gives none
    Rational time_base = kHundredNanos;
    ColorInfo color;
    Rotation rotation = Rotation::Deg0;
    PixelFormat format = PixelFormat::Nv12;
};

using FrameResult = std::expected<std::optional<VideoFrame>, DecodeError>;

// An open decoder behind an interface. One thread at a time; it may move between threads.
class VideoSource {
public:
    virtual ~VideoSource() = default;
    virtual const VideoInfo& info() const = 0;
    // Repositions on the key frame at or before the time. Error: Seek.
    virtual std::expected<void, DecodeError> seek(RationalTime time) = 0;
    // The next frame in presentation order; none at the end of the stream.
    virtual FrameResult next_frame() = 0;
    // The first frame whose timestamp reaches the time; none when the stream ends first.
    virtual FrameResult frame_at(RationalTime time) = 0;
    // A frame for the time that favours speed; past the end, one of the last frames; none only
    // when nothing can be decoded there.
    virtual FrameResult frame_near(RationalTime time) = 0;
};

class VideoDecoder final : public VideoSource {
public:
    // Errors: those of MediaFile::open; Open (no video stream, unreadable properties);
    // Unsupported "no decoder is installed for this codec", "the decoder cannot produce NV12 for
    // this stream", "could not negotiate NV12 output: ...".
    static std::expected<VideoDecoder, DecodeError> open(std::string_view path, OutputMode mode);

    VideoDecoder(VideoDecoder&&) noexcept;
    VideoDecoder& operator=(VideoDecoder&&) noexcept;
    ~VideoDecoder() override;

    const VideoInfo& info() const override;
    std::expected<void, DecodeError> seek(RationalTime time) override;
    FrameResult next_frame() override;
    FrameResult frame_at(RationalTime time) override;
    FrameResult frame_near(RationalTime time) override;

    // The file it reads (its other streams, e.g. whether it has sound).
    const MediaFile& file() const noexcept;
    // Whether it decodes on the hardware device.
    bool hardware() const noexcept;
    // The running cost estimates that choose between decoding forward and seeking.
    double seek_cost_ms() const noexcept;
    double frame_cost_ms() const noexcept;

    struct Impl;

private:
    explicit VideoDecoder(std::unique_ptr<Impl> impl) noexcept;
    std::unique_ptr<Impl> impl_;
};

}  // namespace morvane::decoder
