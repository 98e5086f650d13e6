// Audio of a media file as interleaved 32-bit float frames at the rate and channel count the
// caller asks for, whatever the file holds: decoded, converted, remixed (a multi-channel track is
// folded down, a mono one spread over every channel) and resampled. Positions are frame indices
// at the requested rate counted from the media's time zero, anchored on the stream's time stamps;
// gaps in the stamps are silence.
#pragma once

#include "morvane/decoder/error.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvane::decoder {

// Decoded audio read from a current position. One thread at a time; may move between threads.
class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Writes whole frames (out.size() / channels; the rest of `out` is left untouched) from the
    // current position and returns how many. Fewer than asked means the stream ended; 0 means
    // nothing is left. The position advances by the frames written.
    virtual std::expected<std::size_t, DecodeError> read(std::span<float> out) = 0;

    // Makes that frame (negative counts as 0) the next one to read.
    virtual std::expected<void, DecodeError> seek(std::int64_t frame) = 0;

    // The current position; none before the first read or seek after opening.
    virtual std::optional<std::int64_t> position() const = 0;
};

// Sample layouts a feed may deliver.
enum class SampleKind { U8, S16, S32, F32, F64 };

// One run of decoded samples as a feed delivers it. The planes stay valid until the feed is
// called again.
struct AudioChunk {
    std::int64_t time_100ns = 0;  // time stamp of the first frame
    std::uint32_t rate = 0;       // frames per second
    std::uint16_t channels = 0;
    std::uint64_t channel_mask = 0;  // speaker positions (WAVE channel-mask bits); 0 for the usual order
    SampleKind kind = SampleKind::F32;
    bool planar = false;  // one plane per channel, else one interleaved plane
    std::vector<const std::uint8_t*> planes;
    std::size_t frames = 0;
};

// Where decoded samples come from: the media file's first audio track, or a stand-in.
class AudioFeed {
public:
    virtual ~AudioFeed() = default;
    // The next run of samples (possibly empty), or none at the end of the stream.
    virtual std::expected<std::optional<AudioChunk>, DecodeError> next() = 0;
    // Repositions so that the next runs start at or before the time.
    virtual std::expected<void, DecodeError> seek(std::int64_t time_100ns) = 0;
    // Length of the track in 100-ns units, when known.
    virtual std::optional<std::int64_t> duration_100ns() const = 0;
};

class AudioDecoder final : public AudioSource {
public:
    // The file's first audio track. Unsupported "zero audio rate or channels" before anything
    // else; Unsupported "no audio track found" for a file without one; the opener's errors as
    // they come.
    static std::expected<std::unique_ptr<AudioDecoder>, DecodeError> open(const std::string& path, std::uint32_t rate,
                                                                          std::uint16_t channels);

    // The same over any feed.
    static std::expected<std::unique_ptr<AudioDecoder>, DecodeError> from_feed(std::unique_ptr<AudioFeed> feed,
                                                                               std::uint32_t rate,
                                                                               std::uint16_t channels);

    ~AudioDecoder() override;

    std::expected<std::size_t, DecodeError> read(std::span<float> out) override;
    std::expected<void, DecodeError> seek(std::int64_t frame) override;
    std::optional<std::int64_t> position() const override;

    // Length in frames at the requested rate, when known.
    std::optional<std::int64_t> duration() const;

    struct State;

private:
    explicit AudioDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// AudioDecoder::open behind the AudioSource interface.
std::expected<std::unique_ptr<AudioSource>, DecodeError> open_audio(const std::string& path, std::uint32_t rate,
                                                                    std::uint16_t channels);

}  // namespace morvane::decoder
