// A clip's look (crop and flips, colour adjustments, filter preset, LUT, animations) and the
// canvas settings. Each is one edit and one undo step, published only when it took.
#include "morvane/core/log.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

namespace morvane::desktop::clip_look {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::clip_look"); }

std::optional<models::ClipId> clip_of(const std::string& text, std::string_view action) {
    auto clip = parse_id<models::ClipId>(text);
    if (!clip) {
        log()->error("{} ignored: unparsable clip id clip={}", action, text);
    }
    return clip;
}

// Applies the edit; publishes after success. The error text, or nothing.
std::optional<std::string> commit(WorkerContext& ctx, engine::EditCommand command) {
    if (auto applied = edit_helpers::apply_edit(ctx.engine, std::move(command)); !applied) {
        return std::move(applied.error());
    }
    publish::publish_projection(ctx.engine, ctx.link);
    return std::nullopt;
}

std::string adjust_text(const models::ColorAdjustments& a) {
    return fmt::format("[{}, {}, {}, {}, {}]", a.brightness, a.contrast, a.saturation, a.exposure, a.temperature);
}

}  // namespace

void set_canvas_settings(WorkerContext& ctx, command::SetCanvasSettings&& cmd) {
    constexpr std::array kAspects{models::CanvasAspect::Auto,        models::CanvasAspect::Wide16x9,
                                  models::CanvasAspect::Tall9x16,    models::CanvasAspect::Square1x1,
                                  models::CanvasAspect::Portrait4x5, models::CanvasAspect::Cinema21x9};
    const models::CanvasAspect aspect =
        cmd.aspect < kAspects.size() ? kAspects[cmd.aspect] : models::CanvasAspect::Auto;
    if (auto failed = commit(ctx, engine::cmd::SetCanvas{aspect, cmd.background})) {
        log()->error("set canvas failed: {}", *failed);
        return;
    }
    log()->info("set canvas settings aspect={} background=[{}, {}, {}]", models::to_string(aspect), cmd.background[0],
                cmd.background[1], cmd.background[2]);
}

void set_clip_lut(WorkerContext& ctx, command::SetClipLut&& cmd) {
    const auto clip = clip_of(cmd.clip_id, "set-clip-lut");
    if (!clip) {
        return;
    }
    std::optional<models::Lut> lut;
    if (!cmd.path.empty()) {
        // Not a number goes on unchanged: the model's check names it.
        const float intensity = std::isnan(cmd.intensity) ? cmd.intensity : std::clamp(cmd.intensity, 0.0f, 1.0f);
        lut = models::Lut{cmd.path, intensity};
    }
    if (auto failed = commit(ctx, engine::cmd::SetClipLut{*clip, lut})) {
        log()->error("set clip LUT failed: {} clip_id={} path={} intensity={}", *failed, clip->value, cmd.path,
                     cmd.intensity);
        return;
    }
    log()->info("set clip LUT clip_id={} lut={}", clip->value,
                lut ? fmt::format("{} at {}", lut->path, lut->intensity) : std::string("none"));
}

void set_clip_crop(WorkerContext& ctx, command::SetClipCrop&& cmd) {
    const auto clip = clip_of(cmd.clip_id, "set-clip-crop");
    if (!clip) {
        return;
    }
    if (auto failed =
            commit(ctx, engine::cmd::SetClipCrop{*clip, {cmd.x, cmd.y, cmd.w, cmd.h}, cmd.flip_h, cmd.flip_v})) {
        log()->error("set clip crop failed: {} clip_id={}", *failed, clip->value);
        return;
    }
    log()->info("set clip crop clip_id={} x={} y={} w={} h={} flip_h={} flip_v={}", clip->value, cmd.x, cmd.y, cmd.w,
                cmd.h, cmd.flip_h, cmd.flip_v);
}

void set_clip_adjust(WorkerContext& ctx, command::SetClipAdjust&& cmd) {
    // The drag that streamed these values is over, committed or not.
    ctx.engine.set_look_override(std::nullopt);
    const auto clip = clip_of(cmd.clip_id, "set-clip-adjust");
    if (!clip) {
        return;
    }
    const models::ColorAdjustments adjust = edit_helpers::clamped_adjustments(cmd.adjust);
    if (auto failed = commit(ctx, engine::cmd::SetClipAdjustments{*clip, adjust})) {
        log()->error("set clip adjustments failed: {} clip_id={} adjust={}", *failed, clip->value, adjust_text(adjust));
        return;
    }
    log()->info("set clip adjustments clip_id={} adjust={}", clip->value, adjust_text(adjust));
}

void set_clip_filter(WorkerContext& ctx, command::SetClipFilter&& cmd) {
    ctx.engine.set_look_override(std::nullopt);
    const auto clip = clip_of(cmd.clip_id, "set-clip-filter");
    if (!clip) {
        return;
    }
    auto filter = edit_helpers::filter_choice(cmd.filter_id, cmd.intensity);
    const std::string shown = filter ? fmt::format("{} at {}", filter->id, filter->intensity) : std::string("none");
    if (auto failed = commit(ctx, engine::cmd::SetClipFilter{*clip, std::move(filter)})) {
        log()->error("set clip filter failed: {} clip_id={} filter_id={} intensity={}", *failed, clip->value,
                     cmd.filter_id, cmd.intensity);
        return;
    }
    log()->info("set clip filter clip_id={} filter={}", clip->value, shown);
}

void set_clip_animation(WorkerContext& ctx, command::SetClipAnimation&& cmd) {
    const auto clip = clip_of(cmd.clip_id, "set-clip-animation");
    if (!clip) {
        return;
    }
    models::AnimationSlot slot = models::AnimationSlot::In;
    if (cmd.slot == "in") {
        slot = models::AnimationSlot::In;
    } else if (cmd.slot == "out") {
        slot = models::AnimationSlot::Out;
    } else if (cmd.slot == "combo") {
        slot = models::AnimationSlot::Combo;
    } else {
        log()->error("set-clip-animation ignored: unknown slot slot={}", cmd.slot);
        return;
    }
    std::optional<models::AnimationRef> animation;
    if (!cmd.animation_id.empty()) {
        animation = models::AnimationRef{cmd.animation_id};
    }
    if (auto failed = commit(ctx, engine::cmd::SetClipAnimation{*clip, slot, std::move(animation)})) {
        log()->error("set clip animation failed: {} clip_id={} slot={} animation_id={}", *failed, clip->value, cmd.slot,
                     cmd.animation_id);
        return;
    }
    log()->info("set clip animation clip_id={} slot={} animation_id={}", clip->value, cmd.slot, cmd.animation_id);
}

}  // namespace morvane::desktop::clip_look
