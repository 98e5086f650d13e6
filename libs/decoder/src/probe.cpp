#include "morvane/decoder/probe.hpp"

#include "morvane/decoder/open.hpp"
#include "morvane/decoder/sniff.hpp"
#include "morvane/decoder/video_decoder.hpp"
#include "morvane/core/utf8.hpp"

#include <algorithm>
#include <string>

namespace morvane::decoder {
namespace {

constexpr Rational kMilliseconds{1000, 1};

MediaProbe still(StillSize size) { return {kMilliseconds, 0, size.width, size.height, false, true}; }

// The duration counted in frames of the reduced rate; 0 when either is unusable or it is below 1.
std::int64_t duration_in_frames(const std::optional<RationalTime>& duration, Rational rate) {
    if (!duration || !duration->rate.is_valid() || !rate.is_valid()) return 0;
    const std::int64_t frames = duration->rate == rate ? duration->value : duration->rescale(rate).value;
    return std::max<std::int64_t>(frames, 0);
}

}  // namespace

std::optional<RationalTime> probe_audio_duration(std::string_view path) {
    auto file = MediaFile::open(path);
    if (!file || !file->first_audio_stream()) return std::nullopt;
    return media_duration(*file);
}

std::expected<MediaProbe, DecodeError> probe_media(std::string_view path) {
    if (!core::is_valid_utf8(path)) {
        return std::unexpected(DecodeError::open("path is not valid UTF-8"));
    }
    const std::string text(path);
    if (sniff_file(text)) {
        auto size = probe_still_size(text);
        if (!size) return std::unexpected(size.error());
        return still(*size);
    }

    auto video = VideoDecoder::open(path, OutputMode::Cpu);
    if (!video) {
        const auto sound = probe_audio_duration(path);
        if (!sound) return std::unexpected(video.error());
        const std::int64_t millis = sound->rate.is_valid() ? sound->rescale(kMilliseconds).value : 0;
        return MediaProbe{kMilliseconds, std::max<std::int64_t>(millis, 0), 0, 0, true, false};
    }

    const VideoInfo& info = video->info();
    const bool quarter_turn = info.rotation == Rotation::Deg90 || info.rotation == Rotation::Deg270;
    const Rational rate = info.frame_rate.reduced();
    return MediaProbe{
        rate,
        duration_in_frames(info.duration, rate),
        quarter_turn ? info.display_height : info.display_width,
        quarter_turn ? info.display_width : info.display_height,
        video->file().first_audio_stream().has_value(),
        false,
    };
}

}  // namespace morvane::decoder
