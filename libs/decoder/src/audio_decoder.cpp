// The audio logic over any feed: libswresample converts, remixes and resamples; output frames are
// counted from the first time stamp after an open or a seek, so positions stay exact however long
// the resampler holds samples back; stamps that jump ahead become silence.
#include "morvane/core/int128.hpp"
#include "morvane/decoder/audio.hpp"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <bit>
#include <cstring>

namespace morvane::decoder {
namespace {

constexpr int kReadBudget = 1024;
constexpr std::int64_t kHundredNanosPerSecond = 10'000'000;

using i128 = core::Int128;

// time x rate / 10^7 to the nearest frame.
std::int64_t frames_at(std::int64_t time_100ns, std::uint32_t rate) {
    return std::int64_t((i128(std::max<std::int64_t>(time_100ns, 0)) * rate + kHundredNanosPerSecond / 2) /
                        kHundredNanosPerSecond);
}

AVSampleFormat av_format(SampleKind kind, bool planar) {
    switch (kind) {
        case SampleKind::U8: return planar ? AV_SAMPLE_FMT_U8P : AV_SAMPLE_FMT_U8;
        case SampleKind::S16: return planar ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16;
        case SampleKind::S32: return planar ? AV_SAMPLE_FMT_S32P : AV_SAMPLE_FMT_S32;
        case SampleKind::F32: return planar ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_FLT;
        case SampleKind::F64: return planar ? AV_SAMPLE_FMT_DBLP : AV_SAMPLE_FMT_DBL;
    }
    return AV_SAMPLE_FMT_NONE;
}

struct InputFormat {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint64_t mask = 0;
    SampleKind kind = SampleKind::F32;
    bool planar = false;
    bool operator==(const InputFormat&) const = default;
};

InputFormat format_of(const AudioChunk& c) { return {c.rate, c.channels, c.channel_mask, c.kind, c.planar}; }

struct SwrFree {
    void operator()(SwrContext* s) const noexcept { swr_free(&s); }
};
using Resampler = std::unique_ptr<SwrContext, SwrFree>;

// Which source channels feed each output channel when no speaker layout tells: a mono source goes
// to every channel at full level, one output channel takes the mean, otherwise channel j takes
// source channel min(j, n - 1).
std::vector<double> plain_matrix(int in, int out) {
    std::vector<double> m(std::size_t(in) * out, 0.0);
    for (int j = 0; j < out; ++j) {
        if (in == 1) {
            m[std::size_t(j) * in] = 1.0;
        } else if (out == 1) {
            for (int i = 0; i < in; ++i) m[std::size_t(i)] = 1.0 / in;
        } else {
            m[std::size_t(j) * in + std::size_t(std::min(j, in - 1))] = 1.0;
        }
    }
    return m;
}

std::expected<Resampler, DecodeError> make_resampler(const InputFormat& in, std::uint32_t rate,
                                                     std::uint16_t channels) {
    AVChannelLayout in_layout{};
    AVChannelLayout out_layout{};
    if (in.mask != 0 && std::popcount(in.mask) == in.channels) {
        av_channel_layout_from_mask(&in_layout, in.mask);
    } else {
        av_channel_layout_default(&in_layout, in.channels);
    }
    av_channel_layout_default(&out_layout, channels);
    // Speaker layouts give a proper fold-down (centre and surrounds into left and right); when
    // the library has none for these counts, the plain mapping serves.
    for (const bool plain : {in.channels == 1, true}) {
        SwrContext* raw = nullptr;
        const int made = swr_alloc_set_opts2(&raw, &out_layout, AV_SAMPLE_FMT_FLT, int(rate), &in_layout,
                                             av_format(in.kind, in.planar), int(in.rate), 0, nullptr);
        Resampler swr(raw);
        if (made < 0 || !swr) {
            break;
        }
        // Float output is not clipped later, so the fold-down keeps its sum at full scale.
        av_opt_set_double(swr.get(), "rematrix_maxval", 1.0, 0);
        if (plain) {
            const auto m = plain_matrix(in.channels, channels);
            swr_set_matrix(swr.get(), m.data(), in.channels);
        }
        if (swr_init(swr.get()) >= 0) {
            av_channel_layout_uninit(&in_layout);
            av_channel_layout_uninit(&out_layout);
            return swr;
        }
    }
    av_channel_layout_uninit(&in_layout);
    av_channel_layout_uninit(&out_layout);
    return std::unexpected(DecodeError::unsupported("could not negotiate PCM output for the audio track"));
}

}  // namespace

struct AudioDecoder::State {
    std::unique_ptr<AudioFeed> feed;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::optional<std::int64_t> duration;

    std::vector<float> buffer;  // frames at the requested rate and channels
    std::size_t consumed = 0;   // frames at the front already used
    std::int64_t head = 0;      // index of the first unconsumed frame
    std::optional<std::int64_t> position;
    bool ended = false;

    Resampler swr;
    InputFormat input;
    bool anchored = false;
    std::int64_t next_out = 0;       // index of the next frame the resampler will give
    std::optional<AudioChunk> held;  // a chunk waiting behind the silence of a gap

    std::size_t available() const { return buffer.size() / channels - consumed; }

    void clear() {
        buffer.clear();
        consumed = 0;
        head = 0;
        swr.reset();
        anchored = false;
        held.reset();
    }

    void append_silence(std::int64_t frames) {
        buffer.resize(buffer.size() + std::size_t(frames) * channels, 0.0f);
        next_out += frames;
    }

    // Feeds samples (none to drain) and appends what comes out.
    std::size_t convert(const std::uint8_t* const* planes, int frames) {
        std::size_t total = 0;
        for (bool first = true;; first = false) {
            const int room = std::max(swr_get_out_samples(swr.get(), first ? frames : 0), 0) + 32;
            const std::size_t old = buffer.size();
            buffer.resize(old + std::size_t(room) * channels);
            auto* out = reinterpret_cast<std::uint8_t*>(buffer.data() + old);
            const int got = swr_convert(swr.get(), &out, room,
                                        first ? const_cast<const std::uint8_t**>(planes) : nullptr, first ? frames : 0);
            buffer.resize(old + std::size_t(std::max(got, 0)) * channels);
            if (got <= 0) {
                break;
            }
            total += std::size_t(got);
            next_out += got;
            if (planes != nullptr && got < room) {
                break;  // everything the input allows is out; the rest waits for more input
            }
        }
        return total;
    }

    std::size_t drain() { return swr ? convert(nullptr, 0) : 0; }

    // Appends decoded frames; false when nothing could be appended because the stream ended.
    std::expected<bool, DecodeError> fill() {
        if (ended) {
            return false;
        }
        if (consumed > 0) {
            buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(consumed * channels));
            consumed = 0;
        }
        for (int attempt = 0; attempt < kReadBudget; ++attempt) {
            std::optional<AudioChunk> chunk;
            if (held) {
                chunk = std::move(held);
                held.reset();
            } else {
                auto next = feed->next();
                if (!next) {
                    return std::unexpected(next.error());
                }
                if (!*next) {
                    const std::size_t drained = drain();
                    swr.reset();
                    ended = true;
                    return drained > 0;
                }
                chunk = std::move(*next);
            }
            if (chunk->frames == 0 || chunk->rate == 0 || chunk->channels == 0) {
                continue;
            }
            const std::int64_t stamp = frames_at(chunk->time_100ns, rate);
            if (!anchored) {
                anchored = true;
                next_out = stamp;
                head = stamp;
            } else {
                // Where the resampler would place this chunk: after what it still holds.
                const std::int64_t pending = swr ? swr_get_delay(swr.get(), rate) : 0;
                const std::int64_t gap = stamp - (next_out + pending);
                if (gap > std::int64_t(rate) / 500) {  // over 2 ms: a hole in the stream
                    const std::size_t drained = drain();
                    swr.reset();
                    const std::int64_t silence = std::min<std::int64_t>(stamp - next_out, rate);
                    if (silence > 0) {
                        append_silence(silence);
                    }
                    held = std::move(chunk);
                    if (drained > 0 || silence > 0) {
                        return true;
                    }
                    continue;
                }
            }
            if (!swr || !(format_of(*chunk) == input)) {
                drain();
                auto made = make_resampler(format_of(*chunk), rate, channels);
                if (!made) {
                    return std::unexpected(made.error());
                }
                swr = std::move(*made);
                input = format_of(*chunk);
            }
            if (convert(chunk->planes.data(), int(chunk->frames)) > 0) {
                return true;
            }
        }
        return std::unexpected(DecodeError::decode("source reader produced no audio within the read budget"));
    }

    std::expected<void, DecodeError> anchor(std::optional<std::int64_t> requested) {
        if (available() == 0 && !ended) {
            if (auto ok = fill(); !ok) {
                return std::unexpected(ok.error());
            }
        }
        if (available() == 0) {
            position = requested.value_or(0);
        } else {
            position = requested ? std::max(*requested, head) : head;
        }
        return {};
    }
};

AudioDecoder::AudioDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioDecoder::~AudioDecoder() = default;

std::expected<std::unique_ptr<AudioDecoder>, DecodeError> AudioDecoder::from_feed(std::unique_ptr<AudioFeed> feed,
                                                                                  std::uint32_t rate,
                                                                                  std::uint16_t channels) {
    if (rate == 0 || channels == 0) {
        return std::unexpected(DecodeError::unsupported("zero audio rate or channels"));
    }
    auto state = std::make_unique<State>();
    state->rate = rate;
    state->channels = channels;
    if (const auto d = feed->duration_100ns()) {
        state->duration = std::int64_t(i128(std::max<std::int64_t>(*d, 0)) * rate / kHundredNanosPerSecond);
    }
    state->feed = std::move(feed);
    return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(state)));
}

std::optional<std::int64_t> AudioDecoder::position() const { return state_->position; }
std::optional<std::int64_t> AudioDecoder::duration() const { return state_->duration; }

std::expected<std::size_t, DecodeError> AudioDecoder::read(std::span<float> out) {
    State& s = *state_;
    const std::size_t wanted = out.size() / s.channels;
    if (wanted == 0) {
        return 0;
    }
    if (!s.position) {
        if (auto ok = s.anchor(std::nullopt); !ok) {
            return std::unexpected(ok.error());
        }
    }
    std::int64_t p = *s.position;
    std::size_t written = 0;
    while (written < wanted) {
        const std::size_t available = s.available();
        if (available == 0) {
            auto appended = s.fill();
            if (!appended) {
                return std::unexpected(appended.error());
            }
            if (!*appended && s.available() == 0) {
                break;
            }
            continue;
        }
        if (s.head < p) {
            const auto skip = std::size_t(std::min<std::int64_t>(std::int64_t(available), p - s.head));
            s.consumed += skip;
            s.head += std::int64_t(skip);
        } else if (p < s.head) {
            const auto n = std::size_t(std::min<std::int64_t>(std::int64_t(wanted - written), s.head - p));
            std::fill_n(out.begin() + std::ptrdiff_t(written * s.channels), n * s.channels, 0.0f);
            written += n;
            p += std::int64_t(n);
        } else {
            const std::size_t n = std::min(wanted - written, available);
            std::memcpy(out.data() + written * s.channels, s.buffer.data() + s.consumed * s.channels,
                        n * s.channels * sizeof(float));
            s.consumed += n;
            s.head += std::int64_t(n);
            written += n;
            p += std::int64_t(n);
        }
    }
    s.position = p;
    return written;
}

std::expected<void, DecodeError> AudioDecoder::seek(std::int64_t frame) {
    State& s = *state_;
    const std::int64_t target = std::max<std::int64_t>(frame, 0);
    if (s.position && *s.position == target) {
        return {};
    }
    if (s.position && target > *s.position && target - *s.position <= std::int64_t(s.rate)) {
        s.position = target;  // the next read skips the frames in between
        return {};
    }
    if (s.duration && target >= *s.duration) {
        s.clear();
        s.ended = true;
        s.position = target;
        return {};
    }
    const auto time = std::int64_t(i128(target) * kHundredNanosPerSecond / s.rate);
    if (auto ok = s.feed->seek(time); !ok) {
        return std::unexpected(ok.error());
    }
    s.clear();
    s.ended = false;
    s.position.reset();
    return s.anchor(target);
}

std::expected<std::unique_ptr<AudioSource>, DecodeError> open_audio(const std::string& path, std::uint32_t rate,
                                                                    std::uint16_t channels) {
    auto decoder = AudioDecoder::open(path, rate, channels);
    if (!decoder) {
        return std::unexpected(decoder.error());
    }
    return std::unique_ptr<AudioSource>(std::move(*decoder));
}

}  // namespace morvane::decoder
