// The state behind a VideoDecoder, shared by its decoding and its frames-by-time sources.
#pragma once

#include "decode_device.hpp"
#include "morvane/decoder/frames_by_time.hpp"
#include "morvane/decoder/video_decoder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <optional>

namespace morvane::decoder {

struct VideoDecoder::Impl {
    MediaFile file;
    int stream = -1;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* transfer = nullptr;  // a hardware frame downloaded to memory
    SwsContext* scaler = nullptr;
    const DecodeDevice* device = nullptr;  // set when decoding on the hardware device
    std::int64_t start_100ns = 0;

    VideoInfo info;
    VisibleRect crop;
    std::optional<RationalTime> last_timestamp;
    CostEstimates costs;
    OutputMode mode = OutputMode::Cpu;
    bool zero_copy_off = false;
    bool ended = false;
    bool draining = false;  // the demuxer is exhausted; the codec is handing out what it holds
    // The last frame's layout, to notice a change of size or format mid-stream.
    int frame_width = 0;
    int frame_height = 0;
    int frame_format = -1;

    explicit Impl(MediaFile media) : file(std::move(media)) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();
};

}  // namespace morvane::decoder
