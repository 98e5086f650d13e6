#include "morvane/decoder/video_decoder.hpp"

#include "media_file_impl.hpp"
#include "morvane/core/log.hpp"
#include "morvane/decoder/platform_error.hpp"
#include "nv12_frame.hpp"
#include "video_decoder_impl.hpp"

extern "C" {
#include <libavutil/hwcontext.h>
}

#include <algorithm>

namespace morvane::decoder {
namespace {

constexpr int kReadBudget = 1024;
constexpr AVRational kHundredNanosBase{1, 10'000'000};

std::shared_ptr<spdlog::logger> log() { return core::logger("morvane_decoder::wmf"); }

AVPixelFormat pick_hardware_format(AVCodecContext*, const AVPixelFormat* offered) {
    for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == AV_PIX_FMT_VAAPI) return *f;
    }
    // Offered no hardware format: failing here sends the open to the software retry.
    return AV_PIX_FMT_NONE;
}

bool codec_supports_device(const AVCodec* codec) {
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(codec, i);
        if (config == nullptr) return false;
        if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) &&
            config->device_type == AV_HWDEVICE_TYPE_VAAPI) {
            return true;
        }
    }
}

Rational stream_frame_rate(const AVStream* stream) {
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return {30, 1};
    return {std::max(rate.num, 1), std::max(rate.den, 1)};
}

// The properties of the open stream, before any frame is decoded.
std::expected<void, DecodeError> read_video_info(VideoDecoder::Impl& d) {
    const AVStream* stream = d.file.impl().format->streams[d.stream];
    const AVCodecContext* codec = d.codec;
    if (codec->width <= 0 || codec->height <= 0) {
        return std::unexpected(DecodeError::open("video stream reports no frame size"));
    }
    VideoInfo& info = d.info;
    info.coded_width = static_cast<std::uint32_t>(codec->width);
    info.coded_height = static_cast<std::uint32_t>(codec->height);
    d.crop = {0, 0, info.coded_width, info.coded_height};
    info.display_width = d.crop.width;
    info.display_height = d.crop.height;
    info.frame_rate = stream_frame_rate(stream);
    info.time_base = kHundredNanos;
    info.rotation = stream_rotation(stream);
    info.format = PixelFormat::Nv12;
    info.color =
        color_info(codec->color_range, codec->color_trc, codec->colorspace, codec->color_primaries, codec->pix_fmt);
    info.duration = media_duration(d.file);
    d.start_100ns = start_time_100ns(d.file.impl().format);
    return {};
}

// Opens the file and a decoder of its first video stream that can deliver NV12, on the device
// when one is given.
std::expected<std::unique_ptr<VideoDecoder::Impl>, DecodeError> open_nv12_reader(std::string_view path,
                                                                                 const DecodeDevice* device) {
    auto file = MediaFile::open(path);
    if (!file) return std::unexpected(file.error());
    const auto stream = file->first_video_stream();
    if (!stream) {
        return std::unexpected(DecodeError::open(platform_error_text(AVERROR_STREAM_NOT_FOUND)));
    }
    auto d = std::make_unique<VideoDecoder::Impl>(std::move(*file));
    d->stream = *stream;
    AVFormatContext* format = d->file.impl().format;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard = static_cast<int>(i) == d->stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVStream* video = format->streams[d->stream];
    const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
    if (codec == nullptr) {
        return std::unexpected(DecodeError::unsupported("no decoder is installed for this codec"));
    }
    const auto coded_format = static_cast<AVPixelFormat>(video->codecpar->format);
    if (device == nullptr && coded_format != AV_PIX_FMT_NONE && coded_format != AV_PIX_FMT_NV12 &&
        !sws_isSupportedInput(coded_format)) {
        return std::unexpected(DecodeError::unsupported("the decoder cannot produce NV12 for this stream"));
    }
    if (device != nullptr && !codec_supports_device(codec)) {
        return std::unexpected(DecodeError::unsupported("the hardware decoder rejected this stream's format"));
    }
    d->codec = avcodec_alloc_context3(codec);
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    d->transfer = av_frame_alloc();
    if (d->codec == nullptr || d->packet == nullptr || d->frame == nullptr || d->transfer == nullptr) {
        return std::unexpected(DecodeError::open(std::string(kMissingObjectText)));
    }
    if (const int copied = avcodec_parameters_to_context(d->codec, video->codecpar); copied < 0) {
        return std::unexpected(DecodeError::open(platform_error_text(copied)));
    }
    d->codec->pkt_timebase = video->time_base;
    if (device != nullptr) {
        d->codec->hw_device_ctx = av_buffer_ref(device->device);
        d->codec->get_format = pick_hardware_format;
        d->device = device;
    } else {
        d->codec->thread_count = 0;  // as many as the machine has
    }
    if (const int opened = avcodec_open2(d->codec, codec, nullptr); opened < 0) {
        return std::unexpected(
            DecodeError::unsupported("could not negotiate NV12 output: " + platform_error_text(opened)));
    }
    return d;
}

// A decoded picture whose size, format or colour differs from the current ones changes the
// stream's properties; the duration stays.
void refresh_on_change(VideoDecoder::Impl& d, const AVFrame* frame) {
    const ColorInfo color = color_info(frame->color_range, frame->color_trc, frame->colorspace, frame->color_primaries,
                                       static_cast<AVPixelFormat>(frame->format));
    const VisibleRect crop = visible_rect(frame);
    if (frame->width == d.frame_width && frame->height == d.frame_height && frame->format == d.frame_format &&
        color == d.info.color && crop == d.crop) {
        return;
    }
    d.frame_width = frame->width;
    d.frame_height = frame->height;
    d.frame_format = frame->format;
    d.info.coded_width = static_cast<std::uint32_t>(frame->width);
    d.info.coded_height = static_cast<std::uint32_t>(frame->height);
    d.crop = crop;
    d.info.display_width = crop.width;
    d.info.display_height = crop.height;
    d.info.color = color;
}

std::int64_t frame_timestamp_100ns(VideoDecoder::Impl& d, const AVFrame* frame) {
    std::int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = frame->pts;
    if (pts == AV_NOPTS_VALUE) {
        // No time at all: one frame duration after the previous frame.
        const std::int64_t previous = d.last_timestamp ? d.last_timestamp->value : -1;
        const Rational rate = d.info.frame_rate;
        return previous < 0 ? 0 : previous + to_hundred_nanos({1, {rate.num, rate.den}});
    }
    const AVRational base = d.file.impl().format->streams[d.stream]->time_base;
    return av_rescale_q(pts, base, kHundredNanosBase) - d.start_100ns;
}

// Pulls the next picture out of the codec, feeding it packets; false at the end of the stream.
std::expected<bool, DecodeError> receive_picture(VideoDecoder::Impl& d) {
    int empty_reads = 0;
    while (true) {
        const int received = avcodec_receive_frame(d.codec, d.frame);
        if (received == 0) return true;
        if (received == AVERROR_EOF) return false;
        if (received != AVERROR(EAGAIN) && received != AVERROR_INVALIDDATA) {
            return std::unexpected(DecodeError::decode(platform_error_text(received)));
        }
        // A damaged picture is skipped like a packet that gave nothing; both count against
        // the budget so a stalled stream ends the call instead of spinning.
        if (++empty_reads > kReadBudget) {
            return std::unexpected(DecodeError::decode("source reader produced no frame within the read budget"));
        }
        if (received == AVERROR_INVALIDDATA) continue;
        if (d.draining) return false;
        AVFormatContext* format = d.file.impl().format;
        const int read = av_read_frame(format, d.packet);
        if (read == AVERROR(EAGAIN)) continue;
        if (read == AVERROR_EOF || (read < 0 && format->pb != nullptr && avio_feof(format->pb))) {
            // Hand out what the codec still holds, so the last frames are not lost.
            d.draining = true;
            avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        if (read < 0) {
            d.ended = true;
            return std::unexpected(DecodeError::decode("source reader reported an unrecoverable stream error"));
        }
        if (d.packet->stream_index != d.stream) {
            av_packet_unref(d.packet);
            --empty_reads;  // another stream's packet is no read of ours
            continue;
        }
        const int sent = avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
            return std::unexpected(DecodeError::decode(platform_error_text(sent)));
        }
    }
}

}  // namespace

VideoDecoder::Impl::~Impl() {
    sws_freeContext(scaler);
    av_frame_free(&transfer);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
}

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
VideoDecoder::VideoDecoder(VideoDecoder&&) noexcept = default;
VideoDecoder& VideoDecoder::operator=(VideoDecoder&&) noexcept = default;
VideoDecoder::~VideoDecoder() = default;

std::expected<VideoDecoder, DecodeError> VideoDecoder::open(std::string_view path, OutputMode mode) {
    ensure_media_framework();
    const DecodeDevice* device = decode_device();
    std::unique_ptr<Impl> impl;
    if (device != nullptr) {
        auto hardware = open_nv12_reader(path, device);
        if (hardware) {
            impl = std::move(*hardware);
        } else {
            log()->debug("hardware decode path failed; retrying in software error={}", hardware.error().message());
        }
    }
    if (!impl) {
        auto software = open_nv12_reader(path, nullptr);
        if (!software) return std::unexpected(software.error());
        impl = std::move(*software);
    }
    if (auto read = read_video_info(*impl); !read) {
        return std::unexpected(read.error());
    }
    impl->mode = mode;
    log()->info("opened video decoder path={} hardware={} mode={} width={} height={}", path, impl->device != nullptr,
                mode == OutputMode::Gpu ? "Gpu" : "Cpu", impl->info.coded_width, impl->info.coded_height);
    return VideoDecoder(std::move(impl));
}

const VideoInfo& VideoDecoder::info() const { return impl_->info; }
const MediaFile& VideoDecoder::file() const noexcept { return impl_->file; }
bool VideoDecoder::hardware() const noexcept { return impl_->device != nullptr; }
double VideoDecoder::seek_cost_ms() const noexcept { return impl_->costs.seek_ms; }
double VideoDecoder::frame_cost_ms() const noexcept { return impl_->costs.frame_ms; }

std::expected<void, DecodeError> VideoDecoder::seek(RationalTime time) {
    Impl& d = *impl_;
    const Rational rate{std::max(time.rate.num, 1), std::max(time.rate.den, 1)};
    const std::int64_t position = to_hundred_nanos({time.value, rate});
    if (d.info.duration && position >= d.info.duration->value) {
        // Positioned past the end: the next read reports the end of the stream.
        d.ended = true;
        d.draining = false;
        d.last_timestamp.reset();
        return {};
    }
    AVFormatContext* format = d.file.impl().format;
    const std::int64_t target =
        av_rescale_q(position + d.start_100ns, kHundredNanosBase, format->streams[d.stream]->time_base);
    if (const int sought = av_seek_frame(format, d.stream, target, AVSEEK_FLAG_BACKWARD); sought < 0) {
        return std::unexpected(DecodeError::seek(platform_error_text(sought)));
    }
    avcodec_flush_buffers(d.codec);
    d.ended = false;
    d.draining = false;
    d.last_timestamp.reset();
    return {};
}

FrameResult VideoDecoder::next_frame() {
    Impl& d = *impl_;
    if (d.ended) return std::nullopt;
    auto got = receive_picture(d);
    if (!got) return std::unexpected(got.error());
    if (!*got) {
        d.ended = true;
        return std::nullopt;
    }
    const AVFrame* picture = d.frame;
    if (picture->hw_frames_ctx != nullptr) {
        av_frame_unref(d.transfer);
        if (const int moved = av_hwframe_transfer_data(d.transfer, d.frame, 0); moved < 0) {
            av_frame_unref(d.frame);
            return std::unexpected(DecodeError::decode(platform_error_text(moved)));
        }
        av_frame_copy_props(d.transfer, d.frame);
        picture = d.transfer;
    }
    refresh_on_change(d, picture);
    const RationalTime timestamp{frame_timestamp_100ns(d, picture), kHundredNanos};
    d.last_timestamp = timestamp;

    if (d.mode == OutputMode::Gpu && !d.zero_copy_off) {
        // No surface hand-off exists on this platform: the decoder behaves as one without a
        // decode device and delivers planes from the first frame on.
        const DecodeError unavailable = DecodeError::unsupported("decoder is on the software path");
        log()->info("zero-copy GPU output unavailable; delivering CPU planes error={}", unavailable.message());
        d.zero_copy_off = true;
    }
    auto planes = nv12_planes(picture, d.scaler);
    av_frame_unref(d.frame);
    av_frame_unref(d.transfer);
    if (!planes) return std::unexpected(planes.error());
    return VideoFrame{std::move(*planes), timestamp,       d.info.coded_width, d.info.coded_height, d.crop,
                      d.info.color,       d.info.rotation, PixelFormat::Nv12};
}

}  // namespace morvane::decoder
