// A clip's playback rate and the audio settings that travel with it. A video clip and the sound
// linked to it stay in step: with linkage on, each change goes to the whole linked group as one
// undo step.
#include "morvane/core/log.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <algorithm>
#include <utility>

namespace morvane::desktop::clip_retime {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::clip_retime"); }

// Applies `make(target)` to the clip, or to its linked group with linkage on, and publishes;
// `done` logs the success line with the number of targets.
template <class Make, class Done>
void retime_group(WorkerContext& ctx, const std::string& clip_id, std::string_view action, std::string_view failure,
                  Make&& make, Done&& done) {
    const auto clip = parse_id<models::ClipId>(clip_id);
    if (!clip) {
        log()->error("{} ignored: unparsable clip id clip={}", action, clip_id);
        return;
    }
    const std::vector<models::ClipId> targets =
        ctx.linkage ? edit_helpers::linked_group_of(ctx.engine.project().timeline, *clip) : std::vector{*clip};
    if (auto applied = edit_helpers::apply_to_each(ctx.engine, targets, make); !applied) {
        log()->error("{}: {} clip_id={}", failure, applied.error().second, applied.error().first.value);
    } else {
        done(*clip, targets.size());
    }
    publish::publish_projection(ctx.engine, ctx.link);
}

}  // namespace

void set_clip_speed(WorkerContext& ctx, command::SetClipSpeed&& cmd) {
    retime_group(
        ctx, cmd.clip_id, "set-clip-speed", "set clip speed failed",
        [&](models::ClipId target) {
            return engine::cmd::SetClipSpeed{target, models::Rational{cmd.num, cmd.den}, cmd.reversed};
        },
        [&](models::ClipId clip, std::size_t clips) {
            log()->info("retimed clip clip_id={} num={} den={} reversed={} clips={}", clip.value, cmd.num, cmd.den,
                        cmd.reversed, clips);
        });
}

void set_clip_pitch(WorkerContext& ctx, command::SetClipPitch&& cmd) {
    retime_group(
        ctx, cmd.clip_id, "set-clip-pitch", "set clip pitch failed",
        [&](models::ClipId target) {
            return engine::cmd::SetClipPitch{target, cmd.preserve};
        },
        [&](models::ClipId clip, std::size_t clips) {
            log()->info("set clip pitch clip_id={} preserve={} clips={}", clip.value, cmd.preserve, clips);
        });
}

void set_denoise(WorkerContext& ctx, command::SetDenoise&& cmd) {
    retime_group(
        ctx, cmd.clip_id, "set-denoise", "set denoise failed",
        [&](models::ClipId target) {
            return engine::cmd::SetDenoise{target, cmd.denoise};
        },
        [&](models::ClipId clip, std::size_t clips) {
            log()->info("set denoise clip_id={} denoise={} clips={}", clip.value, cmd.denoise, clips);
        });
}

void set_speed_curve(WorkerContext& ctx, command::SetSpeedCurve&& cmd) {
    std::optional<models::ScalarParam> curve;
    if (cmd.points) {
        curve = models::ScalarParam::keyframed(*cmd.points);
    }
    const std::size_t points = cmd.points ? cmd.points->size() : 0;
    retime_group(
        ctx, cmd.clip_id, "set-speed-curve", "set speed curve failed",
        [&](models::ClipId target) {
            return engine::cmd::SetSpeedCurve{target, curve};
        },
        [&](models::ClipId clip, std::size_t clips) {
            log()->info("set speed ramp clip_id={} points={} clips={}", clip.value, points, clips);
        });
}

void set_speed_curve_point(WorkerContext& ctx, command::SetSpeedCurvePoint&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("set-speed-curve-point ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    const models::Clip* found = ctx.engine.project().clip(*clip);
    if (found == nullptr) {
        log()->error("set-speed-curve-point ignored: unknown clip clip_id={}", clip->value);
        return;
    }
    if (found->speed_curve.is_constant() || cmd.index >= found->speed_curve.keyframes().size()) {
        log()->warn("set-speed-curve-point ignored: index out of range clip_id={} index={}", clip->value, cmd.index);
        return;
    }
    std::vector<models::Keyframe<float>> points = found->speed_curve.keyframes();
    points[cmd.index].value = std::clamp(cmd.speed, 0.05f, 100.0f);
    set_speed_curve(ctx, command::SetSpeedCurve{std::move(cmd.clip_id), std::move(points)});
}

}  // namespace morvane::desktop::clip_retime
