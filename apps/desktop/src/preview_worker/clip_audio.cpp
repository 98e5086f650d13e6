// Volume and fades, ducking music under voice, and beat marks. Volume and fades go to the clip
// that carries the sound: a clip whose sound was extracted hands them to its audible partners.
#include "morvane/core/log.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace morvane::desktop::clip_audio {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::clip_audio"); }

// Ticks at the frame rate, rounded, never negative; too large saturates, not a number is 0.
std::int64_t fade_ticks(float seconds, models::Rational rate) {
    const double ticks = std::round(static_cast<double>(seconds) * rate.num / rate.den);
    if (std::isnan(ticks) || ticks <= 0) {
        return 0;
    }
    if (ticks >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(ticks);
}

// One edit whose success is an Updated change of the clip: logged and published; anything else
// logged only.
void apply_updating(WorkerContext& ctx, engine::EditCommand command, std::string_view field, std::uint64_t id,
                    std::string_view failed, std::string_view done, std::string_view unexpected) {
    auto applied = ctx.engine.apply(std::move(command));
    if (!applied) {
        log()->error("{}: {} {}={}", failed, applied.error().message(), field, id);
        return;
    }
    const engine::EngineChange* change = applied->change();
    if (change == nullptr || change->kind != engine::EngineChange::Kind::Updated) {
        log()->error("{}: {} {}={}", unexpected, engine::to_string(*applied), field, id);
        return;
    }
    log()->info("{} {}={}", done, field, id);
    publish::publish_projection(ctx.engine, ctx.link);
}

}  // namespace

void set_clip_audio(WorkerContext& ctx, command::SetClipAudio&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("set-clip-audio ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    const models::Timeline& timeline = ctx.engine.project().timeline;
    std::vector<models::ClipId> targets;
    if (timeline.clip_is_audible(*clip)) {
        targets.push_back(*clip);
    } else {
        for (const models::ClipId member : edit_helpers::linked_group_of(timeline, *clip)) {
            if (timeline.clip_is_audible(member)) {
                targets.push_back(member);
            }
        }
    }
    if (targets.empty()) {
        log()->warn("set-clip-audio ignored: no audible clip to adjust clip_id={}", clip->value);
        return;
    }
    const models::Rational rate = timeline.frame_rate;
    const models::RationalTime fade_in{fade_ticks(cmd.fade_in_s, rate), rate};
    const models::RationalTime fade_out{fade_ticks(cmd.fade_out_s, rate), rate};
    auto applied = edit_helpers::apply_to_each(ctx.engine, targets, [&](models::ClipId target) {
        return engine::cmd::SetClipAudio{target, cmd.volume, fade_in, fade_out};
    });
    if (!applied) {
        log()->error("set clip audio failed: {} clip_id={}", applied.error().second, applied.error().first.value);
    } else {
        log()->info("set clip audio clip_id={} volume={} fade_in_s={} fade_out_s={} clips={}", clip->value,
                    cmd.volume ? std::to_string(*cmd.volume) : std::string("none"), cmd.fade_in_s, cmd.fade_out_s,
                    targets.size());
    }
    publish::publish_projection(ctx.engine, ctx.link);
}

void duck_under_voice(WorkerContext& ctx, command::DuckUnderVoice&& cmd) {
    const auto music = parse_id<models::ClipId>(cmd.clip_id);
    if (!music) {
        log()->error("duck-under-voice ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    const models::Timeline& timeline = ctx.engine.project().timeline;
    const models::Clip* found = timeline.clip(*music);
    if (found == nullptr) {
        log()->warn("duck-under-voice ignored: unknown clip music_id={}", music->value);
        return;
    }
    const auto music_lane = timeline.track_of_clip(*music);
    const models::TimeRange range = found->timeline;
    const auto length = [](const models::TimeRange& r) { return std::max<models::Int128>(r.duration.value, 1); };
    std::vector<models::ClipId> voices;
    for (const models::TrackId lane : timeline.order) {
        const models::Track* track = timeline.track(lane);
        if (track == nullptr || track->kind != models::TrackKind::Audio || !track->duck_source || lane == music_lane) {
            continue;
        }
        for (const models::Clip* clip : track->clips_sorted()) {
            const models::TimeRange& other = clip->timeline;
            if (other.start.rate == range.start.rate && range.start.value < other.start.value + length(other) &&
                other.start.value < range.start.value + length(range)) {
                voices.push_back(clip->id);
            }
        }
    }
    if (voices.empty()) {
        log()->warn("duck-under-voice: no voice-lane clips overlap the selected music music_id={}", music->value);
        return;
    }
    apply_updating(ctx, engine::cmd::DuckUnderVoice{{*music}, std::move(voices), {0.025f, 0.66f, 0.08f, 0.32f}},
                   "music_id", music->value, "duck under voice failed", "ducked music under voice",
                   "unexpected duck-under-voice outcome");
}

void detect_beats(WorkerContext& ctx, command::DetectBeats&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("detect-beats ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    apply_updating(ctx, engine::cmd::DetectBeats{*clip}, "clip_id", clip->value, "detect beats failed",
                   "detected beats", "unexpected detect-beats outcome");
}

void clear_beats(WorkerContext& ctx, command::ClearBeats&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("clear-beats ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    apply_updating(ctx, engine::cmd::ClearBeats{*clip}, "clip_id", clip->value, "clear beats failed", "cleared beats",
                   "unexpected clear-beats outcome");
}

}  // namespace morvane::desktop::clip_audio
