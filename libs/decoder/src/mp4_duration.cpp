#include "morvane/decoder/mp4_duration.hpp"

#include "morvane/core/unique_fd.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace morvane::decoder {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t kMaxParsedPayload = 64ull * 1024 * 1024;

constexpr std::array<std::string_view, 14> kTopLevelTypes = {"emsg", "free", "ftyp", "mdat", "meta", "mfra", "moof",
                                                             "moov", "pdin", "sidx", "skip", "styp", "uuid", "wide"};

std::uint32_t be32(Bytes b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}

std::uint64_t be64(Bytes b, std::size_t at) { return (std::uint64_t{be32(b, at)} << 32) | be32(b, at + 4); }

std::string_view fourcc(Bytes b, std::size_t at) { return {reinterpret_cast<const char*>(b.data() + at), 4}; }

std::uint32_t flags_of(Bytes payload) {
    return (std::uint32_t{payload[1]} << 16) | (std::uint32_t{payload[2]} << 8) | payload[3];
}

// Calls visit(type, payload) for each child box; a child that does not fit ends this level
// quietly. Returns false as soon as visit does.
template <typename Visit>
bool walk_children(Bytes payload, Visit&& visit) {
    std::size_t at = 0;
    while (payload.size() - at >= 8) {
        const std::uint32_t size32 = be32(payload, at);
        const std::string_view type = fourcc(payload, at + 4);
        std::size_t header = 8;
        std::uint64_t size = size32;
        if (size32 == 1) {
            if (payload.size() - at < 16) break;
            size = be64(payload, at + 8);
            header = 16;
        } else if (size32 == 0) {
            size = payload.size() - at;
        }
        if (size < header || size > payload.size() - at) break;
        if (!visit(type, payload.subspan(at + header, static_cast<std::size_t>(size) - header))) {
            return false;
        }
        at += static_cast<std::size_t>(size);
    }
    return true;
}

// A u32 field of a full box whose offset depends on its version (1: `v1_at`, else `v0_at`).
std::optional<std::uint32_t> versioned_u32(Bytes payload, std::size_t v1_at, std::size_t v0_at) {
    if (payload.empty()) return std::nullopt;
    const std::size_t at = payload[0] == 1 ? v1_at : v0_at;
    if (payload.size() < at + 4) return std::nullopt;
    return be32(payload, at);
}

bool parse_mvhd(Mp4TrackTimes& state, Bytes payload) {
    if (payload.empty()) return false;
    const bool v1 = payload[0] == 1;
    const std::size_t timescale_at = v1 ? 20 : 12;
    const std::size_t duration_at = v1 ? 24 : 16;
    const std::size_t duration_size = v1 ? 8 : 4;
    if (payload.size() < timescale_at + 4 || payload.size() < duration_at + duration_size) return false;
    state.movie_timescale = be32(payload, timescale_at);
    state.movie_duration = v1 ? be64(payload, duration_at) : be32(payload, duration_at);
    return true;
}

bool parse_trak(Mp4TrackTimes& state, Bytes payload) {
    std::optional<std::uint32_t> track_id;
    std::optional<std::uint32_t> timescale;
    const bool ok = walk_children(payload, [&](std::string_view type, Bytes child) {
        if (type == "tkhd") {
            track_id = versioned_u32(child, 20, 12);
            return track_id.has_value();
        }
        if (type == "mdia") {
            return walk_children(child, [&](std::string_view inner, Bytes box) {
                if (inner != "mdhd") return true;
                timescale = versioned_u32(box, 20, 12);
                return timescale.has_value();
            });
        }
        return true;
    });
    if (!ok) return false;
    if (track_id && timescale) {
        state.track_timescales[*track_id] = *timescale;
    }
    return true;
}

struct FragmentTrack {
    std::uint32_t id = 0;
    std::optional<std::uint32_t> default_duration;
};

bool parse_tfhd(const Mp4TrackTimes& state, Bytes payload, std::optional<FragmentTrack>& track) {
    if (payload.size() < 8) return false;
    const std::uint32_t flags = flags_of(payload);
    FragmentTrack current{be32(payload, 4), std::nullopt};
    if (flags & 0x000008) {
        const std::size_t at = 8 + ((flags & 0x000001) ? 8 : 0) + ((flags & 0x000002) ? 4 : 0);
        if (payload.size() < at + 4) return false;
        current.default_duration = be32(payload, at);
    } else if (auto found = state.default_durations.find(current.id); found != state.default_durations.end()) {
        current.default_duration = found->second;
    }
    track = current;
    return true;
}

bool parse_trun(Mp4TrackTimes& state, Bytes payload, const FragmentTrack& track) {
    if (payload.size() < 8) return false;
    const std::uint32_t flags = flags_of(payload);
    const std::uint64_t count = be32(payload, 4);
    std::uint64_t total = 0;
    if (flags & 0x000100) {
        const std::uint64_t first = 8 + ((flags & 0x000001) ? 4 : 0) + ((flags & 0x000004) ? 4 : 0);
        const std::uint64_t record =
            4 + ((flags & 0x000200) ? 4 : 0) + ((flags & 0x000400) ? 4 : 0) + ((flags & 0x000800) ? 4 : 0);
        // Every duration field must lie inside the payload; checked once for the last record.
        if (count > 0 && first + (count - 1) * record + 4 > payload.size()) return false;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint32_t duration = be32(payload, static_cast<std::size_t>(first + i * record));
            if (total > std::numeric_limits<std::uint64_t>::max() - duration) return false;
            total += duration;
        }
    } else {
        if (!track.default_duration) return false;
        total = count * *track.default_duration;
    }
    std::uint64_t& time = state.fragment_times[track.id];
    if (time > std::numeric_limits<std::uint64_t>::max() - total) return false;
    time += total;
    std::uint64_t& end = state.track_ends[track.id];
    end = std::max(end, time);
    return true;
}

bool parse_traf(Mp4TrackTimes& state, Bytes payload) {
    std::optional<FragmentTrack> track;
    return walk_children(payload, [&](std::string_view type, Bytes child) {
        if (type == "tfhd") return parse_tfhd(state, child, track);
        if (type == "tfdt") {
            if (!track || child.empty()) return false;
            const bool v1 = child[0] == 1;
            if (child.size() < (v1 ? 12u : 8u)) return false;
            state.fragment_times[track->id] = v1 ? be64(child, 4) : be32(child, 4);
            return true;
        }
        if (type == "trun") return track && parse_trun(state, child, *track);
        return true;
    });
}

bool read_exact(int fd, std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<RationalTime> result_of(const Mp4TrackTimes& state) {
    using i128 = core::Int128;
    constexpr i128 kLimit = i128{1} << 63;
    i128 best = 0;
    if (state.movie_timescale != 0) {
        best = i128{state.movie_duration} * 10'000'000 / state.movie_timescale;
        if (best >= kLimit) return std::nullopt;
    }
    for (const auto& [track, end] : state.track_ends) {
        const auto scale = state.track_timescales.find(track);
        if (scale == state.track_timescales.end() || scale->second == 0) continue;
        const i128 value = i128{end} * 10'000'000 / scale->second;
        if (value >= kLimit) return std::nullopt;
        best = std::max(best, value);
    }
    if (best < 1) return std::nullopt;
    return RationalTime{static_cast<std::int64_t>(best), kHundredNanos};
}

}  // namespace

bool parse_moov(Mp4TrackTimes& state, std::span<const std::uint8_t> payload) {
    return walk_children(payload, [&](std::string_view type, Bytes child) {
        if (type == "mvhd") return parse_mvhd(state, child);
        if (type == "trak") return parse_trak(state, child);
        if (type == "mvex") {
            return walk_children(child, [&](std::string_view inner, Bytes box) {
                if (inner != "trex") return true;
                if (box.size() < 16) return false;
                state.default_durations[be32(box, 4)] = be32(box, 12);
                return true;
            });
        }
        return true;
    });
}

bool parse_moof(Mp4TrackTimes& state, std::span<const std::uint8_t> payload) {
    return walk_children(
        payload, [&](std::string_view type, Bytes child) { return type != "traf" || parse_traf(state, child); });
}

std::optional<RationalTime> probe_mp4_duration_fd(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 8) {
        return std::nullopt;
    }
    const auto file_size = static_cast<std::uint64_t>(info.st_size);
    Mp4TrackTimes state;
    std::uint64_t offset = 0;
    bool first = true;
    std::vector<std::uint8_t> payload;
    while (true) {
        std::array<std::uint8_t, 16> header{};
        if (!read_exact(fd, offset, header.data(), 8)) return std::nullopt;
        const Bytes head(header);
        const std::uint32_t size32 = be32(head, 0);
        const std::string_view type = fourcc(head, 4);
        std::uint64_t header_size = 8;
        std::uint64_t size = size32;
        if (size32 == 1) {
            if (!read_exact(fd, offset + 8, header.data() + 8, 8)) return std::nullopt;
            size = be64(head, 8);
            header_size = 16;
        } else if (size32 == 0) {
            size = file_size - offset;
        }
        if (size < header_size || size > file_size - offset) return std::nullopt;
        const bool known = std::find(kTopLevelTypes.begin(), kTopLevelTypes.end(), type) != kTopLevelTypes.end();
        if (first && !known) return std::nullopt;
        first = false;
        if (type == "moov" || type == "moof") {
            const std::uint64_t payload_size = size - header_size;
            if (payload_size > kMaxParsedPayload) return std::nullopt;
            payload.resize(static_cast<std::size_t>(payload_size));
            if (!read_exact(fd, offset + header_size, payload.data(), payload.size())) return std::nullopt;
            const bool parsed = type == "moov" ? parse_moov(state, payload) : parse_moof(state, payload);
            if (!parsed) return std::nullopt;
        }
        offset += size;
        if (file_size - offset < 8) break;
    }
    return result_of(state);
}

std::optional<RationalTime> probe_mp4_duration(std::string_view path) {
    auto fd = core::open_regular_file(path);
    if (!fd) return std::nullopt;
    return probe_mp4_duration_fd(fd->get());
}

}  // namespace morvane::decoder
