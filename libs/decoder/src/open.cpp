#include "morvane/decoder/open.hpp"

#include "media_file_impl.hpp"
#include "morvane/decoder/mp4_duration.hpp"
#include "morvane/decoder/platform_error.hpp"
#include "morvane/core/unique_fd.hpp"
#include "morvane/core/utf8.hpp"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace morvane::decoder {
namespace {

constexpr int kIoBufferSize = 64 * 1024;
constexpr std::string_view kUnknownContainer = "Media Foundation does not recognize this container format";

int read_packet(void* opaque, std::uint8_t* buffer, int size) {
    const int fd = *static_cast<int*>(opaque);
    while (true) {
        const ssize_t got = ::read(fd, buffer, static_cast<std::size_t>(size));
        if (got > 0) return static_cast<int>(got);
        if (got == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

std::int64_t seek_stream(void* opaque, std::int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? info.st_size : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

// The options of every open: sub-resources a container names may only be local files.
AVDictionary* open_options() {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    return options;
}

// A failed attempt: its media-library code (0 when no call was made) and its text.
struct AttemptFailure {
    int code = 0;
    std::string text;
};

std::expected<void, AttemptFailure> open_and_read_streams(MediaFile::Impl& impl, const std::string& url) {
    AVDictionary* options = open_options();
    const int opened = avformat_open_input(&impl.format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        impl.format = nullptr;  // freed by the library on failure
        return std::unexpected(AttemptFailure{opened, platform_error_text(opened)});
    }
    if (const int found = avformat_find_stream_info(impl.format, nullptr); found < 0) {
        return std::unexpected(AttemptFailure{found, platform_error_text(found)});
    }
    return {};
}

std::expected<void, AttemptFailure> attempt_byte_stream(MediaFile::Impl& impl, core::UniqueFd fd,
                                                        const std::string& url) {
    impl.fd = fd.release();
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer != nullptr) {
        impl.io = avio_alloc_context(buffer, kIoBufferSize, 0, &impl.fd, read_packet, nullptr, seek_stream);
    }
    if (impl.io == nullptr) {
        av_free(buffer);
        return std::unexpected(AttemptFailure{0, std::string(kMissingObjectText)});
    }
    impl.format = avformat_alloc_context();
    if (impl.format == nullptr) {
        return std::unexpected(AttemptFailure{0, std::string(kMissingObjectText)});
    }
    impl.format->pb = impl.io;
    impl.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return open_and_read_streams(impl, url);
}

std::string errno_text(int error) { return platform_error_text(std::strerror(error), AVERROR(error)); }

DecodeError not_regular(std::string_view path) { return DecodeError::open(std::string(path) + ": not a regular file"); }

}  // namespace

void ensure_media_framework() {
    static std::once_flag started;
    std::call_once(started, [] {
        // The library's own chatter about damaged input would flood the console; its errors
        // reach callers as error values.
        av_log_set_level(AV_LOG_ERROR);
    });
}

MediaFile::Impl::~Impl() {
    if (format != nullptr) {
        avformat_close_input(&format);  // leaves a custom reader alone
    }
    if (io != nullptr) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

std::optional<int> first_stream(const AVFormatContext* format, AVMediaType kind) noexcept {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != kind) continue;
        if (kind == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        return static_cast<int>(i);
    }
    return std::nullopt;
}

std::int64_t start_time_100ns(const AVFormatContext* format) noexcept {
    if (format->start_time == AV_NOPTS_VALUE) return 0;
    return av_rescale_q(format->start_time, AV_TIME_BASE_Q, AVRational{1, 10'000'000});
}

MediaFile::MediaFile(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
MediaFile::MediaFile(MediaFile&&) noexcept = default;
MediaFile& MediaFile::operator=(MediaFile&&) noexcept = default;
MediaFile::~MediaFile() = default;

const std::string& MediaFile::path() const noexcept { return impl_->path; }

std::optional<int> MediaFile::first_video_stream() const noexcept {
    return first_stream(impl_->format, AVMEDIA_TYPE_VIDEO);
}

std::optional<int> MediaFile::first_audio_stream() const noexcept {
    return first_stream(impl_->format, AVMEDIA_TYPE_AUDIO);
}

std::expected<MediaFile, DecodeError> MediaFile::open(std::string_view path) {
    if (!core::is_valid_utf8(path)) {
        return std::unexpected(DecodeError::open("path is not valid UTF-8"));
    }
    ensure_media_framework();
    // The library only ever sees the local-file form of the path, never the path as a URL.
    const std::string url = "file:" + std::string(path);

    AttemptFailure byte_stream;
    {
        auto impl = std::make_unique<Impl>();
        impl->path = std::string(path);
        auto fd = core::open_regular_file(path);
        if (!fd && fd.error() == core::kNotRegularFile) {
            return std::unexpected(not_regular(path));
        }
        if (fd) {
            auto opened = attempt_byte_stream(*impl, std::move(*fd), url);
            if (opened) {
                return MediaFile(std::move(impl));
            }
            byte_stream = std::move(opened.error());
        } else {
            byte_stream = {AVERROR(fd.error()), errno_text(fd.error())};
        }
    }

    AttemptFailure by_url;
    if (auto regular = core::check_regular_file(path); !regular && regular.error() == core::kNotRegularFile) {
        return std::unexpected(not_regular(path));
    } else if (!regular) {
        // The library's file protocol would fail the same way; it is not handed a path that
        // might meanwhile have become something it could block on.
        by_url = {AVERROR(regular.error()), errno_text(regular.error())};
    } else {
        auto impl = std::make_unique<Impl>();
        impl->path = std::string(path);
        auto opened = open_and_read_streams(*impl, url);
        if (opened) {
            return MediaFile(std::move(impl));
        }
        by_url = std::move(opened.error());
    }

    if (byte_stream.code == AVERROR_INVALIDDATA || by_url.code == AVERROR_INVALIDDATA) {
        return std::unexpected(DecodeError::unsupported(std::string(kUnknownContainer)));
    }
    return std::unexpected(
        DecodeError::open("byte-stream open failed (" + byte_stream.text + "); URL open failed (" + by_url.text + ")"));
}

std::optional<RationalTime> media_duration(const MediaFile& file) {
    const auto& impl = file.impl();
    if (impl.format->duration != AV_NOPTS_VALUE && impl.format->duration > 0) {
        const std::int64_t ticks = av_rescale_q(impl.format->duration, AV_TIME_BASE_Q, AVRational{1, 10'000'000});
        if (ticks > 0) return RationalTime{ticks, kHundredNanos};
    }
    return impl.fd >= 0 ? probe_mp4_duration_fd(impl.fd) : probe_mp4_duration(impl.path);
}

}  // namespace morvane::decoder
