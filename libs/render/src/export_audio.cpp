#include "morvane/render/export_audio.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "morvane/core/int128.hpp"
#include "morvane/models/retiming.hpp"
#include "morvane/render/audio_dsp.hpp"

namespace morvane::render {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t saturate(core::Int128 v) noexcept {
    return v > kMax ? kMax : v < kMin ? kMin : static_cast<std::int64_t>(v);
}

std::int64_t to_i64(double v) noexcept {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return kMax;
    if (v <= -9.2233720368547758e18) return kMin;
    return static_cast<std::int64_t>(v);
}

std::int64_t frames(models::RationalTime t) noexcept { return sample_frames(t.value, t.rate.num, t.rate.den); }

decoder::DecodeError mix_error(const char* step, const std::string& path, const decoder::DecodeError& e) {
    return decoder::DecodeError::decode(std::string(step) + " " + path + ": " + e.message());
}

bool constant_one(const models::ScalarParam& p) {
    const auto* c = p.as_constant();
    return c != nullptr && c->value == 1.0f;
}

}  // namespace

std::int64_t sample_frames(std::int64_t ticks, std::int32_t num, std::int32_t den) noexcept {
    if (num <= 0 || den <= 0) return 0;
    return saturate(core::Int128{ticks} * den * kMixRate / num);
}

double MixSource::source_offset(std::int64_t k) const noexcept {
    if (std::holds_alternative<Retime::Identity>(retime.value)) return static_cast<double>(k);
    if (const auto* rate = std::get_if<Retime::Rate>(&retime.value)) {
        return static_cast<double>(k) * rate->num / rate->den;
    }
    const auto& curve = std::get<Retime::Curve>(retime.value).curve;
    const std::int64_t len = timeline_end - timeline_start;
    const std::int64_t span = len < 2 ? 1 : len;
    const double t = static_cast<double>(k) / static_cast<double>(span);
    const double mapped = curve_area > 0.0 ? models::SpeedCurve::integrate(curve, t) / curve_area : t;
    return static_cast<double>(source_length) * mapped;
}

bool MixSource::scaled() const noexcept { return !constant_one(volume) || fade_in != 0 || fade_out != 0; }

void MixSource::accumulate(std::span<const float> in, std::span<float> out, std::size_t at,
                           std::int64_t block_start) const {
    const std::size_t out_frames = out.size() / 2;
    const std::size_t n = at >= out_frames ? 0 : std::min(in.size() / 2, out_frames - at);
    if (!scaled()) {
        for (std::size_t i = 0; i < 2 * n; ++i) out[2 * at + i] += in[i];
        return;
    }
    const std::int64_t len = timeline_end - timeline_start;
    for (std::size_t f = 0; f < n; ++f) {
        const std::int64_t p = block_start + static_cast<std::int64_t>(at + f) - timeline_start;
        const float g = models::Clip::volume_at(p, len, volume, fade_in, fade_out);
        out[2 * (at + f)] += in[2 * f] * g;
        out[2 * (at + f) + 1] += in[2 * f + 1] * g;
    }
}

std::optional<MixPlan> MixPlan::build(const models::Project& project, AudioOpener opener) {
    const models::Timeline& timeline = project.timeline;
    const std::int32_t tn = timeline.frame_rate.num;
    const std::int32_t td = timeline.frame_rate.den;
    MixPlan plan;
    for (const models::TrackId id : timeline.order) {
        const models::Track* track = timeline.track(id);
        if (track == nullptr || track->muted) continue;
        for (const models::Clip* clip : track->clips_sorted()) {
            if (clip->freeze_frame || clip->reversed) continue;
            if (const auto* c = clip->volume.as_constant(); c != nullptr && !(c->value > 0.0f)) continue;
            if (!timeline.clip_is_audible(clip->id)) continue;
            const auto* media = clip->content.media();
            if (media == nullptr) continue;
            const models::MediaSource* entry = project.media(media->media);
            if (entry == nullptr || !entry->has_audio) continue;

            MixSource s;
            s.path = entry->path;
            s.timeline_start = sample_frames(clip->timeline.start.value, tn, td);
            s.timeline_end = sample_frames(
                saturate(core::Int128{clip->timeline.start.value} + clip->timeline.duration.value), tn, td);
            s.source_start = frames(media->source.start);
            s.source_length =
                sample_frames(media->source.duration.value, media->source.start.rate.num, media->source.start.rate.den);
            if (clip->has_speed_curve()) {
                s.retime.value = Retime::Curve{clip->speed_curve};
            } else if (clip->speed.num != clip->speed.den) {
                s.retime.value = Retime::Rate{clip->speed.num, clip->speed.den};
            }
            s.curve_area = clip->speed_curve_area();
            s.volume = clip->volume;
            if (auto* keyed = std::get_if<models::ScalarParam::Keyframed>(&s.volume.state)) {
                for (auto& k : keyed->keyframes) k.tick = sample_frames(k.tick, tn, td);
            }
            s.fade_in = sample_frames(clip->fade_in, tn, td);
            s.fade_out = sample_frames(clip->fade_out, tn, td);
            s.denoise = clip->denoise;
            plan.sources_.push_back(std::move(s));
        }
    }
    if (plan.sources_.empty()) return std::nullopt;
    plan.opener_ =
        opener ? std::move(opener)
               : AudioOpener([](const std::string& path) { return decoder::open_audio(path, kMixRate, kMixChannels); });
    return plan;
}

std::expected<void, decoder::DecodeError> MixPlan::open(MixSource& s) {
    auto opened = opener_(s.path);
    if (!opened) return std::unexpected(mix_error("open audio source", s.path, opened.error()));
    if (!s.denoise) {
        s.source = std::move(*opened);
        return {};
    }
    auto wrapped = DenoisedSource::create(std::move(*opened), kMixChannels);
    if (!wrapped) return std::unexpected(mix_error("open audio source", s.path, wrapped.error()));
    s.source = std::move(*wrapped);
    return {};
}

std::expected<void, decoder::DecodeError> MixPlan::mix_block(std::int64_t a, std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    const auto n = static_cast<std::int64_t>(out.size() / 2);
    const std::int64_t b = saturate(core::Int128{a} + n);
    for (MixSource& s : sources_) {
        if (!(s.timeline_start < b && a < s.timeline_end) || s.exhausted) continue;
        const std::int64_t first = std::max(a, s.timeline_start);
        const std::int64_t last = std::min(b, s.timeline_end);
        if (!s.source) {
            if (auto opened = open(s); !opened) return opened;
        }
        if (std::holds_alternative<Retime::Identity>(s.retime.value)) {
            const std::int64_t target = saturate(core::Int128{s.source_start} + (first - s.timeline_start));
            if (auto sought = s.source->seek(target); !sought) {
                return std::unexpected(mix_error("seek audio source", s.path, sought.error()));
            }
            std::int64_t gap = 0;
            if (const auto at = s.source->position()) gap = std::clamp<std::int64_t>(*at - target, 0, last - first);
            const std::int64_t from = first + gap;
            if (from >= last) continue;
            const auto want = static_cast<std::size_t>(last - from);
            decode_.resize(2 * want);
            auto got = s.source->read(decode_);
            if (!got) return std::unexpected(mix_error("decode audio source", s.path, got.error()));
            if (*got < want) s.exhausted = true;
            s.accumulate(std::span(decode_).first(2 * *got), out, static_cast<std::size_t>(from - a), a);
            continue;
        }
        if (first >= last) continue;
        double lo_d = std::numeric_limits<double>::infinity();
        double hi_d = -std::numeric_limits<double>::infinity();
        for (std::int64_t k = first - s.timeline_start; k < last - s.timeline_start; ++k) {
            const double x = s.source_offset(k);
            lo_d = std::min(lo_d, x);
            hi_d = std::max(hi_d, x);
        }
        const std::int64_t lo = to_i64(std::floor(lo_d));
        const std::int64_t hi = saturate(core::Int128{to_i64(std::ceil(hi_d))} + 1);
        if (hi - lo <= 0) continue;
        if (auto sought = s.source->seek(saturate(core::Int128{s.source_start} + lo)); !sought) {
            return std::unexpected(mix_error("seek audio source", s.path, sought.error()));
        }
        decode_.resize(2 * static_cast<std::size_t>(hi - lo));
        auto got = s.source->read(decode_);
        if (!got) return std::unexpected(mix_error("decode audio source", s.path, got.error()));
        const std::size_t delivered = *got;
        if (delivered < static_cast<std::size_t>(hi - lo)) s.exhausted = true;
        const auto count = static_cast<std::size_t>(last - first);
        resample_.resize(2 * count);
        for (std::size_t j = 0; j < count; ++j) {
            const std::int64_t k = first - s.timeline_start + static_cast<std::int64_t>(j);
            const double x = s.source_offset(k) - static_cast<double>(lo);
            const double fl = std::floor(x);
            const std::size_t i = fl < 0 ? 0 : static_cast<std::size_t>(fl);
            const float f = static_cast<float>(x - std::max(fl, 0.0));
            if (i < delivered) {
                const std::size_t next = i + 1 < delivered ? i + 1 : i;
                for (std::size_t c = 0; c < 2; ++c) {
                    const float l0 = decode_[2 * i + c];
                    resample_[2 * j + c] = l0 + (decode_[2 * next + c] - l0) * f;
                }
            } else {
                resample_[2 * j] = resample_[2 * j + 1] = 0.0f;
            }
        }
        s.accumulate(resample_, out, static_cast<std::size_t>(first - a), a);
    }
    // Hard clipping; a NaN sample becomes silence before anything turns it into integers.
    for (float& v : out) v = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    return {};
}

}  // namespace morvane::render
