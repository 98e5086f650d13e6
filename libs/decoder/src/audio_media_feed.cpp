// The feed of a media file's first audio track: demuxed and decoded by FFmpeg, times counted from
// the container's start like the video decoder's, seeks landing a little early so the decoder
// has primed by the time the wanted sample comes.
#include "media_file_impl.hpp"
#include "morvane/decoder/audio.hpp"
#include "morvane/decoder/open.hpp"
#include "morvane/decoder/platform_error.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace morvane::decoder {
namespace {

// Decoders of overlapping transforms need a little audio before the target to settle.
constexpr std::int64_t kSeekPrerollHundredNanos = 2'000'000;
constexpr AVRational kHundredNanos{1, 10'000'000};

std::optional<SampleKind> kind_of(AVSampleFormat format) {
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8: return SampleKind::U8;
        case AV_SAMPLE_FMT_S16: return SampleKind::S16;
        case AV_SAMPLE_FMT_S32: return SampleKind::S32;
        case AV_SAMPLE_FMT_FLT: return SampleKind::F32;
        case AV_SAMPLE_FMT_DBL: return SampleKind::F64;
        default: return std::nullopt;
    }
}

class MediaAudioFeed final : public AudioFeed {
public:
    MediaAudioFeed(MediaFile file, int stream) : file_(std::move(file)), stream_(stream) {}
    ~MediaAudioFeed() override {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
    }

    std::expected<void, DecodeError> start() {
        AVStream* st = file_.impl().format->streams[stream_];
        const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
        if (decoder == nullptr) {
            return std::unexpected(DecodeError::unsupported("could not negotiate PCM output for the audio track"));
        }
        codec_ = avcodec_alloc_context3(decoder);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) {
            return std::unexpected(DecodeError::open(platform_error_text(AVERROR(ENOMEM))));
        }
        if (const int rc = avcodec_parameters_to_context(codec_, st->codecpar); rc < 0) {
            return std::unexpected(DecodeError::open(platform_error_text(rc)));
        }
        codec_->pkt_timebase = st->time_base;
        if (const int rc = avcodec_open2(codec_, decoder, nullptr); rc < 0) {
            return std::unexpected(DecodeError::open(platform_error_text(rc)));
        }
        start_ = start_time_100ns(file_.impl().format);
        if (const auto d = media_duration(file_)) {
            duration_ = to_hundred_nanos(*d);
        }
        return {};
    }

    std::expected<std::optional<AudioChunk>, DecodeError> next() override {
        for (;;) {
            const int got = avcodec_receive_frame(codec_, frame_);
            if (got == 0) {
                return chunk_of_frame();
            }
            if (got == AVERROR_EOF) {
                return std::nullopt;
            }
            if (got != AVERROR(EAGAIN)) {
                return std::unexpected(DecodeError::decode(platform_error_text(got)));
            }
            if (auto fed = feed_packet(); !fed) {
                return std::unexpected(fed.error());
            }
        }
    }

    std::expected<void, DecodeError> seek(std::int64_t time_100ns) override {
        AVStream* st = file_.impl().format->streams[stream_];
        const std::int64_t at = std::max<std::int64_t>(time_100ns - kSeekPrerollHundredNanos, 0) + start_;
        const std::int64_t ts = av_rescale_q(at, kHundredNanos, st->time_base);
        if (const int rc = avformat_seek_file(file_.impl().format, stream_, INT64_MIN, ts, ts, 0); rc < 0) {
            return std::unexpected(DecodeError::seek(platform_error_text(rc)));
        }
        avcodec_flush_buffers(codec_);
        flushing_ = false;
        next_time_.reset();
        return {};
    }

    std::optional<std::int64_t> duration_100ns() const override { return duration_; }

private:
    std::expected<void, DecodeError> feed_packet() {
        if (flushing_) {
            return {};
        }
        for (;;) {
            const int read = av_read_frame(file_.impl().format, packet_);
            if (read < 0) {
                // End of file (or a read failure, which ends the track the same way): drain.
                flushing_ = true;
                avcodec_send_packet(codec_, nullptr);
                return {};
            }
            if (packet_->stream_index != stream_) {
                av_packet_unref(packet_);
                continue;
            }
            const int sent = avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
            // A damaged packet is skipped; the stamps of the next ones leave silence in its place.
            if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
                return std::unexpected(DecodeError::decode(platform_error_text(sent)));
            }
            return {};
        }
    }

    std::expected<std::optional<AudioChunk>, DecodeError> chunk_of_frame() {
        AVStream* st = file_.impl().format->streams[stream_];
        const auto kind = kind_of(AVSampleFormat(frame_->format));
        if (!kind) {
            return std::unexpected(DecodeError::unsupported("could not negotiate PCM output for the audio track"));
        }
        AudioChunk chunk;
        const std::int64_t pts = frame_->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            chunk.time_100ns = av_rescale_q(pts, st->time_base, kHundredNanos) - start_;
        } else {
            chunk.time_100ns = next_time_.value_or(0);
        }
        chunk.rate = std::uint32_t(frame_->sample_rate);
        chunk.channels = std::uint16_t(frame_->ch_layout.nb_channels);
        chunk.channel_mask = frame_->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame_->ch_layout.u.mask : 0;
        chunk.kind = *kind;
        chunk.planar = av_sample_fmt_is_planar(AVSampleFormat(frame_->format)) != 0;
        chunk.frames = std::size_t(std::max(frame_->nb_samples, 0));
        const int planes = chunk.planar ? chunk.channels : 1;
        for (int i = 0; i < planes; ++i) {
            chunk.planes.push_back(frame_->extended_data[i]);
        }
        if (chunk.rate > 0) {
            next_time_ = chunk.time_100ns + std::int64_t(chunk.frames) * 10'000'000 / chunk.rate;
        }
        return chunk;
    }

    MediaFile file_;
    int stream_;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::int64_t start_ = 0;
    std::optional<std::int64_t> duration_;
    std::optional<std::int64_t> next_time_;
    bool flushing_ = false;
};

}  // namespace

std::expected<std::unique_ptr<AudioDecoder>, DecodeError> AudioDecoder::open(const std::string& path,
                                                                             std::uint32_t rate,
                                                                             std::uint16_t channels) {
    if (rate == 0 || channels == 0) {
        return std::unexpected(DecodeError::unsupported("zero audio rate or channels"));
    }
    ensure_media_framework();
    auto file = MediaFile::open(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    const auto stream = file->first_audio_stream();
    if (!stream) {
        return std::unexpected(DecodeError::unsupported("no audio track found"));
    }
    // Only the audio track is demuxed into packets worth decoding.
    AVFormatContext* format = file->impl().format;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard = int(i) == *stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    auto feed = std::make_unique<MediaAudioFeed>(std::move(*file), *stream);
    if (auto started = feed->start(); !started) {
        return std::unexpected(started.error());
    }
    return from_feed(std::move(feed), rate, channels);
}

}  // namespace morvane::decoder
