// The library-side state of an open MediaFile, shared by the sources of this library (video,
// audio, probe). Not a public header: it carries the media library's types.
#pragma once

#include "morvane/decoder/open.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

#include <optional>
#include <string>

namespace morvane::decoder {

struct MediaFile::Impl {
    std::string path;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;  // our own reader; null when the URL attempt opened the file
    int fd = -1;                // the descriptor behind `io`, else -1

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();
};

// The first stream of a kind; for video, cover pictures attached to audio files do not count.
std::optional<int> first_stream(const AVFormatContext* format, AVMediaType kind) noexcept;

// The container's start time in 100-ns units (0 when unknown): decoders subtract it so that a
// file's first frame is at time 0.
std::int64_t start_time_100ns(const AVFormatContext* format) noexcept;

}  // namespace morvane::decoder
