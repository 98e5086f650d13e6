// Live values streamed while the user drags (a transform, a look, generated content) and the
// commits of transforms and keyframes. A live value is no edit: no history, no revision, no
// publish; it only changes what the next preview frame shows.
#include "morvane/core/log.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include <utility>

namespace morvane::desktop::overrides {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::overrides"); }

std::string transform_text(const models::TransformSample& t) {
    return fmt::format("[{}, {}, {}, {}, {}, {}, {}]", t.position_x, t.position_y, t.anchor_x, t.anchor_y, t.scale,
                       t.rotation, t.opacity);
}

// What a marker at one tick stands for: the keyframes of the clip's transform there.
struct KeyframeEntry {
    models::ParamTarget target;
    models::ParamValue value;
    models::Easing easing;
};

template <class V>
void keyframe_at(std::vector<KeyframeEntry>& entries, const models::Param<V>& param, models::ParamTarget target,
                 std::int64_t tick) {
    for (const models::Keyframe<V>& keyframe : param.keyframes()) {
        if (keyframe.tick == tick) {
            entries.push_back({std::move(target), models::ParamValue{keyframe.value}, keyframe.easing});
            return;
        }
    }
}

// The anchor's keyframes are not examined: timeline markers never carry them.
std::vector<KeyframeEntry> keyframes_at(const models::AnimatedTransform& transform, std::int64_t tick) {
    std::vector<KeyframeEntry> entries;
    keyframe_at(entries, transform.position, {models::ParamTarget::Position{}}, tick);
    keyframe_at(entries, transform.scale, {models::ParamTarget::Scale{}}, tick);
    keyframe_at(entries, transform.rotation, {models::ParamTarget::Rotation{}}, tick);
    keyframe_at(entries, transform.opacity, {models::ParamTarget::Opacity{}}, tick);
    return entries;
}

bool any_keyframed(const models::AnimatedTransform& t) {
    return !t.position.is_constant() || !t.anchor_point.is_constant() || !t.scale.is_constant() ||
           !t.rotation.is_constant() || !t.opacity.is_constant();
}

// The clip with its keyframe entries at the timeline tick, or none after logging why not.
struct MarkerKeyframes {
    models::ClipId clip;
    std::vector<KeyframeEntry> entries;
};
std::optional<MarkerKeyframes> marker_keyframes(WorkerContext& ctx, const std::string& text, std::int64_t tick,
                                                std::string_view action, std::string_view tick_field) {
    const auto clip = parse_id<models::ClipId>(text);
    if (!clip) {
        log()->error("{} ignored: unparsable clip id clip={}", action, text);
        return std::nullopt;
    }
    const models::Clip* found = ctx.engine.project().timeline.clip(*clip);
    if (found == nullptr) {
        log()->error("{} ignored: clip not on the timeline clip_id={}", action, clip->value);
        return std::nullopt;
    }
    auto entries = keyframes_at(found->transform, tick - found->timeline.start.value);
    if (entries.empty()) {
        log()->error("{} ignored: no keyframes at tick clip_id={} {}={}", action, clip->value, tick_field, tick);
        return std::nullopt;
    }
    return MarkerKeyframes{*clip, std::move(entries)};
}

// An edit of a marker's keyframes with the failure line it logs.
using MarkerEdit = std::pair<engine::EditCommand, std::string_view>;

// Applies, per keyframe entry in order, the edits `edits(entry)` lists, as one undo step; the
// first failure is logged and rolls the group back. True when every edit took.
template <class Edits>
bool apply_marker_edits(WorkerContext& ctx, const MarkerKeyframes& found, Edits&& edits) {
    ctx.engine.begin_history_group();
    for (const KeyframeEntry& entry : found.entries) {
        for (auto& [command, failed] : edits(entry)) {
            if (auto applied = edit_helpers::apply_edit(ctx.engine, std::move(command)); !applied) {
                log()->error("{}: {} clip_id={} param={}", failed, applied.error(), found.clip.value,
                             entry.target.name());
                (void)ctx.engine.rollback_history_group();
                return false;
            }
        }
    }
    ctx.engine.end_history_group();
    return true;
}

// One keyframe edit, one undo step; published only when it took.
template <class Make>
void keyframe_edit(WorkerContext& ctx, const std::string& text, std::int64_t tick, const models::ParamTarget& target,
                   std::string_view action, std::string_view failed, std::string_view done, Make&& make) {
    const auto clip = parse_id<models::ClipId>(text);
    if (!clip) {
        log()->error("{} ignored: unparsable clip id clip={}", action, text);
        return;
    }
    auto applied = edit_helpers::apply_edit(ctx.engine, make(*clip, edit_helpers::at_tick(ctx.engine, tick)));
    if (!applied) {
        log()->error("{}: {} clip_id={} param={}", failed, applied.error(), clip->value, target.name());
        return;
    }
    log()->info("{} clip_id={} param={} tick={}", done, clip->value, target.name(), tick);
    publish::publish_projection(ctx.engine, ctx.link);
}

}  // namespace

void drop_other_clips_overrides(engine::Engine& engine, models::ClipId clip) {
    if (engine.transform_override && engine.transform_override->clip != clip) {
        engine.transform_override.reset();
    }
    if (engine.look_override() && engine.look_override()->clip != clip) {
        engine.set_look_override(std::nullopt);
    }
    if (engine.preview_override() && engine.preview_override()->clip != clip) {
        engine.set_preview_override(std::nullopt);
    }
}

void transform_override(WorkerContext& ctx, command::TransformOverride&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("transform override ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    drop_other_clips_overrides(ctx.engine, *clip);
    ctx.engine.transform_override = engine::TransformOverride{*clip, cmd.transform};
}

void look_override(WorkerContext& ctx, command::LookOverride&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("look override ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    engine::LookOverride look;
    look.clip = *clip;
    if (auto filter = edit_helpers::filter_choice(cmd.filter_id, cmd.intensity)) {
        look.filter = engine::LookOverride::FilterStrength{std::move(filter->id), filter->intensity};
    }
    look.adjust = edit_helpers::clamped_adjustments(cmd.adjust);
    drop_other_clips_overrides(ctx.engine, *clip);
    ctx.engine.set_look_override(std::move(look));
}

void generator_override(WorkerContext& ctx, const std::string& clip_id, models::Generator generator) {
    const auto clip = parse_id<models::ClipId>(clip_id);
    if (!clip) {
        log()->error("generator override ignored: unparsable clip id clip={}", clip_id);
        return;
    }
    drop_other_clips_overrides(ctx.engine, *clip);
    ctx.engine.set_preview_override(engine::PreviewOverride{*clip, std::move(generator)});
}

void fit_fill(WorkerContext& ctx, command::FitFill&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("fit/fill ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    const models::Project& project = ctx.engine.project();
    const models::Clip* found = project.clip(*clip);
    const models::CanvasSize canvas = project.canvas_size();
    std::optional<std::pair<double, double>> content;
    if (found != nullptr) {
        if (const auto* media = found->content.media()) {
            if (const models::MediaSource* entry = project.media(media->media)) {
                content.emplace(entry->width, entry->height);
            }
        } else {
            content.emplace(canvas.width, canvas.height);
        }
    }
    if (content) {
        content->first *= found->crop.w;
        content->second *= found->crop.h;
    }
    if (!content || !(content->first > 0) || !(content->second > 0) || canvas.width == 0 || canvas.height == 0) {
        log()->error("fit/fill ignored: unknown clip or degenerate content clip_id={}", clip->value);
        return;
    }
    const double sx = canvas.width / content->first;
    const double sy = canvas.height / content->second;
    double scale = 1.0;
    if (cmd.fill) {
        const double ratio = std::max(sx, sy) / std::min(sx, sy);
        scale = std::isnan(ratio) ? sx : ratio;
    }
    const models::TransformSample now = found->transform.sample(found->local_tick(cmd.tick));
    models::TransformSample fitted = now;
    fitted.position_x = 0.0f;
    fitted.position_y = 0.0f;
    fitted.scale = static_cast<float>(scale);
    set_transform(ctx, command::SetTransform{std::move(cmd.clip_id), cmd.tick, fitted});
}

void set_transform(WorkerContext& ctx, command::SetTransform&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("set-transform ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    const models::Clip* found = ctx.engine.project().clip(*clip);
    const bool keyframed = found != nullptr && any_keyframed(found->transform);
    auto applied = ctx.engine.apply(
        engine::cmd::SetClipTransform{*clip, cmd.transform, edit_helpers::at_tick(ctx.engine, cmd.tick)});
    if (applied) {
        log()->info("set clip transform clip_id={} transform={}", clip->value, transform_text(cmd.transform));
        if (keyframed) {
            if (auto posted = ctx.ui().bump_keyframe_epoch(); !posted) {
                log()->error("failed to bump keyframe commit epoch: {}", posted.error());
            }
        }
    } else {
        log()->error("set transform failed: {} clip_id={}", applied.error().message(), clip->value);
    }
    publish::publish_projection(ctx.engine, ctx.link);
}

void set_param_keyframe(WorkerContext& ctx, command::SetParamKeyframe&& cmd) {
    keyframe_edit(ctx, cmd.clip_id, cmd.tick, cmd.target, "set-param-keyframe", "set param keyframe failed",
                  "set param keyframe", [&](models::ClipId clip, models::RationalTime at) {
                      return engine::cmd::SetParamKeyframe{clip, cmd.target, at, cmd.value, cmd.easing};
                  });
}

void remove_param_keyframe(WorkerContext& ctx, command::RemoveParamKeyframe&& cmd) {
    keyframe_edit(ctx, cmd.clip_id, cmd.tick, cmd.target, "remove-param-keyframe", "remove param keyframe failed",
                  "removed param keyframe", [&](models::ClipId clip, models::RationalTime at) {
                      return engine::cmd::RemoveParamKeyframe{clip, cmd.target, at};
                  });
}

void retime_keyframes(WorkerContext& ctx, command::RetimeKeyframes&& cmd) {
    if (!parse_id<models::ClipId>(cmd.clip_id)) {
        log()->error("retime-keyframes ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    if (cmd.from_tick == cmd.to_tick) {
        return;
    }
    auto found = marker_keyframes(ctx, cmd.clip_id, cmd.from_tick, "retime-keyframes", "from_tick");
    if (!found) {
        return;
    }
    const auto from = edit_helpers::at_tick(ctx.engine, cmd.from_tick);
    const auto to = edit_helpers::at_tick(ctx.engine, cmd.to_tick);
    const bool moved = apply_marker_edits(ctx, *found, [&](const KeyframeEntry& entry) {
        return std::vector<MarkerEdit>{
            {engine::cmd::RemoveParamKeyframe{found->clip, entry.target, from}, "retime keyframes failed removing"},
            {engine::cmd::SetParamKeyframe{found->clip, entry.target, to, entry.value, entry.easing},
             "retime keyframes failed setting"}};
    });
    if (!moved) {
        return;
    }
    log()->info("retimed keyframes clip_id={} from_tick={} to_tick={}", found->clip.value, cmd.from_tick, cmd.to_tick);
    publish::publish_projection(ctx.engine, ctx.link);
}

void remove_keyframes(WorkerContext& ctx, command::RemoveKeyframes&& cmd) {
    auto found = marker_keyframes(ctx, cmd.clip_id, cmd.tick, "remove-keyframes", "tick");
    if (!found) {
        return;
    }
    const auto at = edit_helpers::at_tick(ctx.engine, cmd.tick);
    const bool removed = apply_marker_edits(ctx, *found, [&](const KeyframeEntry& entry) {
        return std::vector<MarkerEdit>{
            {engine::cmd::RemoveParamKeyframe{found->clip, entry.target, at}, "remove keyframes failed"}};
    });
    if (!removed) {
        return;
    }
    log()->info("removed keyframes at tick clip_id={} tick={}", found->clip.value, cmd.tick);
    publish::publish_projection(ctx.engine, ctx.link);
}

}  // namespace morvane::desktop::overrides
