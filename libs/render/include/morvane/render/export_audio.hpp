// The mixdown: every audible media clip of a project as a source with its times in 48 kHz sample
// frames, mixed into interleaved stereo f32 blocks for any start position. The export mixes one
// block per video frame; playback mixes blocks at the playhead with the same plan.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "morvane/decoder/audio.hpp"
#include "morvane/models/project.hpp"

namespace morvane::render {

inline constexpr std::uint32_t kMixRate = 48000;
inline constexpr std::uint16_t kMixChannels = 2;

// ticks at num/den as 48 kHz sample frames, truncated toward zero and saturated; 0 for a rate
// with a non-positive part.
std::int64_t sample_frames(std::int64_t ticks, std::int32_t num, std::int32_t den) noexcept;

// How a clip's timeline offsets map to source offsets.
struct Retime {
    struct Identity {};
    struct Rate {
        std::int32_t num = 1;
        std::int32_t den = 1;
    };
    struct Curve {
        models::ScalarParam curve;
    };
    std::variant<Identity, Rate, Curve> value;
};

struct MixSource {
    std::string path;
    std::int64_t timeline_start = 0;
    std::int64_t timeline_end = 0;
    std::int64_t source_start = 0;
    std::int64_t source_length = 0;
    Retime retime;
    double curve_area = 1.0;
    models::ScalarParam volume;  // keyframe ticks in sample frames
    std::int64_t fade_in = 0;
    std::int64_t fade_out = 0;
    bool denoise = false;
    std::unique_ptr<decoder::AudioSource> source;
    bool exhausted = false;

    // The source offset of timeline offset k.
    double source_offset(std::int64_t k) const noexcept;
    // Whether any frame needs a gain other than exactly 1.
    bool scaled() const noexcept;
    // Adds frames into `out` from output frame `at` on, with the gain at each clip-local position.
    void accumulate(std::span<const float> frames, std::span<float> out, std::size_t at,
                    std::int64_t block_start) const;
};

// Opens a media file's audio at 48 kHz stereo; tests and playback may pass their own.
using AudioOpener =
    std::function<std::expected<std::unique_ptr<decoder::AudioSource>, decoder::DecodeError>(const std::string& path)>;

class MixPlan {
public:
    // None when no clip contributes sound. Opens no file.
    static std::optional<MixPlan> build(const models::Project& project, AudioOpener opener = {});

    // Fills `out` (interleaved stereo, twice the block's frames) with the block starting at
    // timeline frame `start`. A failure's message names the step and the path; the buffer is then
    // not to be used.
    std::expected<void, decoder::DecodeError> mix_block(std::int64_t start, std::span<float> out);

    const std::vector<MixSource>& sources() const noexcept { return sources_; }

private:
    std::expected<void, decoder::DecodeError> open(MixSource& source);

    std::vector<MixSource> sources_;
    AudioOpener opener_;
    std::vector<float> decode_;
    std::vector<float> resample_;
};

}  // namespace morvane::render
