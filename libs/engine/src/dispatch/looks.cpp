// Dispatch of the commands that change one clip in place; each records a copy of the whole clip.
#include "dispatch/commands.hpp"
#include "dispatch/steps.hpp"

namespace morvane::engine::dispatching {

Result run(cmd::SetGenerator&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_generator(c.clip, std::move(c.generator)); });
}
Result run(cmd::ReplaceClipMedia&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.replace_clip_media(c.clip, c.media, c.source); });
}
Result run(cmd::SetClipReplaceable&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_clip_replaceable(c.clip, std::move(c.slot)); });
}
Result run(cmd::SetClipTextEditable&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_clip_text_editable(c.clip, c.editable); });
}
Result run(cmd::SetClipTransform&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_clip_transform(c.clip, c.transform, c.time); });
}
Result run(cmd::SetParamKeyframe&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) {
        return p.set_param_keyframe(c.clip, c.target, c.time, c.value, c.easing);
    });
}
Result run(cmd::RemoveParamKeyframe&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.remove_param_keyframe(c.clip, c.target, c.time); });
}
Result run(cmd::SetParamConstant&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_param_constant(c.clip, c.target, c.value); });
}
Result run(cmd::SetClipSpeed&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_clip_speed(c.clip, c.speed, c.reversed); });
}
Result run(cmd::SetSpeedCurve&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_speed_curve(c.clip, std::move(c.curve)); });
}
Result run(cmd::SetClipPitch&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_clip_pitch(c.clip, c.preserve_pitch); });
}
Result run(cmd::SetClipCrop&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_clip_crop(c.clip, c.crop, c.flip_h, c.flip_v); });
}
Result run(cmd::SetClipAudio&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_clip_audio(c.clip, c.volume, c.fade_in, c.fade_out); });
}
Result run(cmd::SetDenoise&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.set_denoise(c.clip, c.enabled); });
}
Result run(cmd::SetClipMask&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.set_clip_mask(c.clip, c.mask); });
}
Result run(cmd::SetClipChroma&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.set_clip_chroma(c.clip, c.chroma_key); });
}
Result run(cmd::SetClipStabilize&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.set_clip_stabilize(c.clip, c.level); });
}
Result run(cmd::SetClipFilter&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_clip_filter(c.clip, std::move(c.filter)); });
}
Result run(cmd::SetClipLut&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.set_clip_lut(c.clip, std::move(c.lut)); });
}
Result run(cmd::SetClipAdjustments&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.set_clip_adjustments(c.clip, c.adjust); });
}
Result run(cmd::SetClipAnimation&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_clip_animation(c.clip, c.slot, std::move(c.animation)); });
}
Result run(cmd::SetAudioRole&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.set_audio_role(c.clip, c.role); });
}
Result run(cmd::AddEffect&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.add_effect(c.clip, c.effect_id); });
}
Result run(cmd::RemoveEffect&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.remove_effect(c.clip, c.index); });
}
Result run(cmd::MoveEffect&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.move_effect(c.clip, c.from, c.to); });
}
Result run(cmd::SetEffectParam&& c, ApplyContext& ctx) {
    return snapshot(ctx.project, c.clip,
                    [&](models::Project& p) { return p.set_effect_param(c.clip, c.effect, c.param, c.value); });
}

}  // namespace morvane::engine::dispatching
