// Reads an MP4 file's duration straight from its boxes, for files whose container reports
// none: the movie header of a plain file, or the summed fragment runs of a fragmented one.
// Nothing is decoded; only the moov and moof payloads are read (each at most 64 MiB).
#pragma once

#include "morvane/decoder/rational_time.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>

namespace morvane::decoder {

// The walk's working state; box fields are big-endian.
struct Mp4TrackTimes {
    std::map<std::uint32_t, std::uint32_t> track_timescales;   // tracks with both tkhd and mdhd
    std::map<std::uint32_t, std::uint32_t> default_durations;  // from trex
    std::map<std::uint32_t, std::uint64_t> fragment_times;     // running decode time per track
    std::map<std::uint32_t, std::uint64_t> track_ends;         // largest fragment time reached
    std::uint64_t movie_duration = 0;
    std::uint32_t movie_timescale = 0;
};

// Fold one top-level box's payload into the state; false when it is malformed.
bool parse_moov(Mp4TrackTimes& state, std::span<const std::uint8_t> payload);
bool parse_moof(Mp4TrackTimes& state, std::span<const std::uint8_t> payload);

// The duration in 100-ns units, or nothing for any problem (not MP4, truncated, malformed,
// unknown, zero). A path that is not a regular file is never read.
std::optional<RationalTime> probe_mp4_duration(std::string_view path);

// The same over an open descriptor, read from offset 0 without moving its file position.
std::optional<RationalTime> probe_mp4_duration_fd(int fd);

}  // namespace morvane::decoder
