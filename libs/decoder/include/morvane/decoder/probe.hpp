// What a media file is before it enters a project: a still image, a video (with or without
// sound) or a sound file, with its pixel size, frame rate and length. Nothing is decoded.
#pragma once

#include "morvane/decoder/error.hpp"
#include "morvane/decoder/rational_time.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

namespace morvane::decoder {

struct MediaProbe {
    Rational frame_rate;        // the unit of `duration`: the reduced video rate, or 1000/1
    std::int64_t duration = 0;  // frames of a video, milliseconds of a sound file, 0 for a still
    std::uint32_t width = 0;    // displayed size: crop size, swapped for a quarter turn; 0 for sound
    std::uint32_t height = 0;
    bool has_audio = false;
    bool is_image = false;

    bool operator==(const MediaProbe&) const = default;
};

// Errors: a still's size error; otherwise the video open's error (for an unknown container the
// Unsupported "Media Foundation does not recognize this container format").
std::expected<MediaProbe, DecodeError> probe_media(std::string_view path);

// The length of the file's sound in 100-ns units; nothing when it cannot be opened, has no
// audio stream or no known duration.
std::optional<RationalTime> probe_audio_duration(std::string_view path);

}  // namespace morvane::decoder
