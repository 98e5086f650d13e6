#include "morvane/encoder/encoder.hpp"

#include "morvane/decoder/open.hpp"
#include "morvane/decoder/platform_error.hpp"
#include "morvane/encoder/yuv.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace morvane::encoder {
namespace {

using decoder::platform_error_text;
using i128 = core::Int128;

constexpr std::int64_t kAudioBitRate = 128'000;

EncodeError start_error(int code) { return EncodeError::start(platform_error_text(code)); }
EncodeError encode_error(int code) { return EncodeError::encode(platform_error_text(code)); }

// A time in units of `base` (1/rate for audio, one frame for video), rounded to the nearest unit.
std::int64_t to_units(RationalTime time, AVRational base) {
    const std::int64_t hundred_nanos = decoder::to_hundred_nanos(time);
    const i128 numerator = i128{hundred_nanos} * base.den;
    const i128 divisor = i128{10'000'000} * base.num;
    const i128 magnitude = numerator < 0 ? -numerator : numerator;
    const i128 rounded = (magnitude + divisor / 2) / divisor;
    return static_cast<std::int64_t>(numerator < 0 ? -rounded : rounded);
}

struct Colour {
    AVColorPrimaries primaries;
    AVColorTransferCharacteristic transfer;
    AVColorSpace matrix;
};
constexpr Colour kBt709Tags{AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709};
constexpr Colour kBt601Tags{AVCOL_PRI_SMPTE170M, AVCOL_TRC_BT709, AVCOL_SPC_SMPTE170M};

class FfmpegEncoder final : public VideoEncoder {
public:
    FfmpegEncoder() = default;
    FfmpegEncoder(const FfmpegEncoder&) = delete;
    FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

    ~FfmpegEncoder() override {
        av_audio_fifo_free(fifo_);
        av_frame_free(&audio_frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        if (format_ != nullptr) {
            avio_closep(&format_->pb);
            avformat_free_context(format_);
        }
    }

    std::expected<void, EncodeError> open(std::string_view path, const EncoderConfig& config);

    std::expected<void, EncodeError> write_frame(const VideoFrame& frame) override;
    std::expected<void, EncodeError> write_audio(std::span<const float> samples, RationalTime time) override;
    std::expected<void, EncodeError> finish() override;

private:
    std::expected<void, EncodeError> add_video(const EncoderConfig& config);
    std::expected<void, EncodeError> add_audio(const AudioConfig& audio);
    // Sends a frame (null drains) and writes every packet the codec hands back.
    int encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
    int encode_audio_frames(bool flush);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* video_stream_ = nullptr;
    AVStream* audio_stream_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* audio_frame_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    std::int64_t fifo_pts_ = 0;  // time of the first sample waiting in the fifo, in samples
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::optional<AudioConfig> audio_config_;
    bool bt709_ = true;
    bool finished_ = false;
};

std::expected<void, EncodeError> FfmpegEncoder::add_video(const EncoderConfig& config) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) return std::unexpected(start_error(AVERROR_ENCODER_NOT_FOUND));
    video_ = avcodec_alloc_context3(codec);
    if (video_ == nullptr) return std::unexpected(EncodeError::start(std::string(decoder::kMissingObjectText)));
    const Colour& tags = bt709_ ? kBt709Tags : kBt601Tags;
    video_->width = static_cast<int>(config.width);
    video_->height = static_cast<int>(config.height);
    video_->pix_fmt = AV_PIX_FMT_NV12;
    video_->framerate = AVRational{config.frame_rate.num, config.frame_rate.den};
    video_->time_base = AVRational{config.frame_rate.den, config.frame_rate.num};
    video_->sample_aspect_ratio = AVRational{1, 1};
    video_->bit_rate = video_bitrate(config.width, config.height, config.frame_rate);
    video_->field_order = AV_FIELD_PROGRESSIVE;
    video_->color_primaries = tags.primaries;
    video_->color_trc = tags.transfer;
    video_->colorspace = tags.matrix;
    video_->color_range = AVCOL_RANGE_MPEG;
    if (config.max_keyframe_interval) {
        video_->gop_size = static_cast<int>(std::clamp<std::uint32_t>(*config.max_keyframe_interval, 1, INT32_MAX));
    }
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int opened = avcodec_open2(video_, codec, nullptr); opened < 0)
        return std::unexpected(start_error(opened));
    video_stream_ = avformat_new_stream(format_, nullptr);
    if (video_stream_ == nullptr) return std::unexpected(EncodeError::start(std::string(decoder::kMissingObjectText)));
    video_stream_->time_base = video_->time_base;
    video_stream_->avg_frame_rate = video_->framerate;
    if (const int copied = avcodec_parameters_from_context(video_stream_->codecpar, video_); copied < 0) {
        return std::unexpected(start_error(copied));
    }
    return {};
}

std::expected<void, EncodeError> FfmpegEncoder::add_audio(const AudioConfig& audio) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) return std::unexpected(start_error(AVERROR_ENCODER_NOT_FOUND));
    audio_ = avcodec_alloc_context3(codec);
    if (audio_ == nullptr) return std::unexpected(EncodeError::start(std::string(decoder::kMissingObjectText)));
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio_->sample_rate = static_cast<int>(audio.sample_rate);
    av_channel_layout_default(&audio_->ch_layout, audio.channels);
    audio_->bit_rate = kAudioBitRate;
    audio_->time_base = AVRational{1, audio_->sample_rate};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int opened = avcodec_open2(audio_, codec, nullptr); opened < 0)
        return std::unexpected(start_error(opened));
    audio_stream_ = avformat_new_stream(format_, nullptr);
    if (audio_stream_ == nullptr) return std::unexpected(EncodeError::start(std::string(decoder::kMissingObjectText)));
    audio_stream_->time_base = audio_->time_base;
    if (const int copied = avcodec_parameters_from_context(audio_stream_->codecpar, audio_); copied < 0) {
        return std::unexpected(start_error(copied));
    }
    fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, audio.channels, std::max(audio_->frame_size, 1024) * 4);
    audio_frame_ = av_frame_alloc();
    if (fifo_ == nullptr || audio_frame_ == nullptr) {
        return std::unexpected(EncodeError::start(std::string(decoder::kMissingObjectText)));
    }
    return {};
}

std::expected<void, EncodeError> FfmpegEncoder::open(std::string_view path, const EncoderConfig& config) {
    width_ = config.width;
    height_ = config.height;
    bt709_ = config.matrix != YuvMatrix::Bt601;
    audio_config_ = config.audio;
    decoder::ensure_media_framework();
    const std::string target(path);
    ::unlink(target.c_str());  // a file already there is replaced; failing to remove it is not an error yet

    // The container is MP4 whatever the file is called: staged files may have no extension.
    if (const int made =
            avformat_alloc_output_context2(&format_, av_guess_format("mp4", nullptr, nullptr), nullptr, nullptr);
        made < 0 || format_ == nullptr) {
        return std::unexpected(made < 0 ? start_error(made)
                                        : EncodeError::start(std::string(decoder::kMissingObjectText)));
    }
    packet_ = av_packet_alloc();
    if (packet_ == nullptr) return std::unexpected(EncodeError::start(std::string(decoder::kMissingObjectText)));
    if (auto added = add_video(config); !added) return added;
    if (config.audio) {
        if (auto added = add_audio(*config.audio); !added) return added;
    }
    // Only the local file named by the path is written, never a URL the path might spell.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avio_open2(&format_->pb, ("file:" + target).c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return std::unexpected(start_error(opened));
    if (const int written = avformat_write_header(format_, nullptr); written < 0) {
        return std::unexpected(start_error(written));
    }
    return {};
}

int FfmpegEncoder::encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    int sent = avcodec_send_frame(codec, frame);
    if (sent < 0) return sent;
    while (true) {
        const int received = avcodec_receive_packet(codec, packet_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 0;
        if (received < 0) return received;
        av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        if (const int written = av_interleaved_write_frame(format_, packet_); written < 0) return written;
    }
}

// Full frames of the codec's size out of the fifo; with `flush`, the remainder as a last,
// shorter frame.
int FfmpegEncoder::encode_audio_frames(bool flush) {
    const int frame_size = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    while (av_audio_fifo_size(fifo_) >= frame_size || (flush && av_audio_fifo_size(fifo_) > 0)) {
        const int count = std::min(frame_size, av_audio_fifo_size(fifo_));
        av_frame_unref(audio_frame_);
        audio_frame_->nb_samples = count;
        audio_frame_->format = audio_->sample_fmt;
        audio_frame_->sample_rate = audio_->sample_rate;
        if (const int copied = av_channel_layout_copy(&audio_frame_->ch_layout, &audio_->ch_layout); copied < 0) {
            return copied;
        }
        if (const int allocated = av_frame_get_buffer(audio_frame_, 0); allocated < 0) return allocated;
        if (const int read = av_audio_fifo_read(fifo_, reinterpret_cast<void**>(audio_frame_->data), count); read < 0) {
            return read;
        }
        audio_frame_->pts = fifo_pts_;
        fifo_pts_ += count;
        if (const int encoded = encode(audio_, audio_stream_, audio_frame_); encoded < 0) return encoded;
    }
    return 0;
}

std::expected<void, EncodeError> FfmpegEncoder::write_frame(const VideoFrame& frame) {
    if (frame.width != width_ || frame.height != height_) {
        return std::unexpected(EncodeError::encode("frame " + std::to_string(frame.width) + "x" +
                                                   std::to_string(frame.height) + " does not match output " +
                                                   std::to_string(width_) + "x" + std::to_string(height_)));
    }
    if (frame.format != decoder::PixelFormat::Rgba8) {
        return std::unexpected(EncodeError::unsupported("encoder expects Rgba8 frames, got " +
                                                        std::string(decoder::pixel_format_name(frame.format))));
    }
    const auto* planes = std::get_if<std::vector<decoder::Plane>>(&frame.pixels);
    if (planes == nullptr) return std::unexpected(EncodeError::unsupported("encoder needs CPU frames"));
    if (planes->empty()) return std::unexpected(EncodeError::encode("frame has no plane"));
    const decoder::Plane& plane = planes->front();
    // A stride shorter than a row would make the conversion read past the rows it was given.
    if (plane.stride < std::uint64_t{width_} * 4) {
        return std::unexpected(EncodeError::encode("frame plane stride is smaller than a row of pixels"));
    }
    if (plane.data.size() / plane.stride < height_) {
        return std::unexpected(EncodeError::encode("frame plane is too small"));
    }
    const std::uint64_t nv12_bytes = std::uint64_t{width_} * height_ * 3 / 2;
    if (nv12_bytes > std::numeric_limits<std::uint32_t>::max()) {
        return std::unexpected(EncodeError::encode("sample exceeds u32 bytes"));
    }
    // The converted picture is handed to the codec without another copy.
    auto* nv12 = new std::vector<std::uint8_t>(
        rgba_to_nv12(plane.data, width_, height_, static_cast<std::size_t>(plane.stride), bt709_));
    AVBufferRef* buffer = av_buffer_create(
        nv12->data(), static_cast<int>(nv12->size()),
        [](void* opaque, std::uint8_t*) { delete static_cast<std::vector<std::uint8_t>*>(opaque); }, nv12, 0);
    if (buffer == nullptr) {
        delete nv12;
        return std::unexpected(EncodeError::encode(std::string(decoder::kMissingObjectText)));
    }
    AVFrame* picture = av_frame_alloc();
    if (picture == nullptr) {
        av_buffer_unref(&buffer);
        return std::unexpected(EncodeError::encode(std::string(decoder::kMissingObjectText)));
    }
    picture->buf[0] = buffer;
    picture->format = AV_PIX_FMT_NV12;
    picture->width = static_cast<int>(width_);
    picture->height = static_cast<int>(height_);
    picture->data[0] = buffer->data;
    picture->data[1] = buffer->data + std::size_t{width_} * height_;
    picture->linesize[0] = static_cast<int>(width_);
    picture->linesize[1] = static_cast<int>(width_);
    picture->pts = to_units(frame.timestamp, video_->time_base);
    const int encoded = encode(video_, video_stream_, picture);
    av_frame_free(&picture);
    if (encoded < 0) return std::unexpected(encode_error(encoded));
    return {};
}

std::expected<void, EncodeError> FfmpegEncoder::write_audio(std::span<const float> samples, RationalTime time) {
    if (!audio_config_) return std::unexpected(EncodeError::unsupported("this encoder has no audio track"));
    if (samples.empty()) return {};
    const std::size_t channels = audio_config_->channels;
    if (channels == 0 || samples.size() % channels != 0) {
        return std::unexpected(EncodeError::encode("audio block length is not a frame multiple"));
    }
    const std::size_t frames = samples.size() / channels;
    if (frames > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::unexpected(EncodeError::encode("sample exceeds u32 bytes"));
    }
    // 16-bit PCM is what reaches the codec; it takes its samples as planar floats.
    std::vector<std::vector<float>> planar(channels, std::vector<float>(frames));
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < channels; ++c) {
            planar[c][f] = static_cast<float>(pcm16_sample(samples[f * channels + c])) / 32768.0f;
        }
    }
    std::vector<void*> pointers;
    for (auto& channel : planar) pointers.push_back(channel.data());
    if (av_audio_fifo_size(fifo_) == 0) {
        fifo_pts_ = to_units(time, audio_->time_base);
    }
    if (const int written = av_audio_fifo_write(fifo_, pointers.data(), static_cast<int>(frames)); written < 0) {
        return std::unexpected(encode_error(written));
    }
    if (const int encoded = encode_audio_frames(false); encoded < 0) return std::unexpected(encode_error(encoded));
    return {};
}

std::expected<void, EncodeError> FfmpegEncoder::finish() {
    if (finished_) return {};
    finished_ = true;  // a failed completion is not tried again
    auto failed = [](int code) {
        return std::unexpected(EncodeError::encode("Finalize failed: " + platform_error_text(code)));
    };
    if (const int drained = encode(video_, video_stream_, nullptr); drained < 0) return failed(drained);
    if (audio_ != nullptr) {
        if (const int flushed = encode_audio_frames(true); flushed < 0) return failed(flushed);
        if (const int drained = encode(audio_, audio_stream_, nullptr); drained < 0) return failed(drained);
    }
    if (const int trailer = av_write_trailer(format_); trailer < 0) return failed(trailer);
    if (const int closed = avio_closep(&format_->pb); closed < 0) return failed(closed);
    return {};
}

}  // namespace

std::uint32_t video_bitrate(std::uint32_t width, std::uint32_t height, Rational frame_rate) noexcept {
    const double rate = static_cast<double>(frame_rate.num) / static_cast<double>(frame_rate.den);
    const double bits = static_cast<double>(height) * static_cast<double>(width) * rate * 0.1;
    return static_cast<std::uint32_t>(std::clamp(bits, 1'000'000.0, 60'000'000.0));
}

std::int16_t pcm16_sample(float sample) noexcept {
    if (std::isnan(sample)) return 0;
    const float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

std::expected<std::unique_ptr<VideoEncoder>, EncodeError> open_encoder(std::string_view path,
                                                                       const EncoderConfig& config) {
    if (config.width == 0 || config.height == 0) {
        return std::unexpected(EncodeError::unsupported("zero output dimensions"));
    }
    if (config.width % 2 != 0 || config.height % 2 != 0) {
        return std::unexpected(EncodeError::unsupported("H.264 output size must be even, got " +
                                                        std::to_string(config.width) + "x" +
                                                        std::to_string(config.height)));
    }
    if (config.frame_rate.num < 1 || config.frame_rate.den < 1) {
        return std::unexpected(EncodeError::unsupported("invalid frame rate"));
    }
    if (config.audio && (config.audio->sample_rate == 0 || config.audio->channels == 0)) {
        return std::unexpected(EncodeError::unsupported("invalid audio config"));
    }
    auto encoder = std::make_unique<FfmpegEncoder>();
    if (auto opened = encoder->open(path, config); !opened) return std::unexpected(opened.error());
    return encoder;
}

}  // namespace morvane::encoder
