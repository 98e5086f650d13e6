// Dispatch of the commands that make, cut, move and remove clips, and of transitions, links and
// beats.
#include "dispatch/commands.hpp"
#include "dispatch/steps.hpp"

namespace morvane::engine::dispatching {
namespace {

template <class Op>
Result transition(models::Project& project, models::ClipId clip, Op&& op) {
    return edited(Change::Updated, clip, act::transition_edit(project, std::forward<Op>(op)));
}

// Reported on the first listed clip.
Result linked(const std::vector<models::ClipId>& clips, act::ActionResult entry) {
    if (!entry) {
        return std::unexpected(std::move(entry.error()));
    }
    return edited(Change::Updated, clips.front(), std::move(entry));
}

}  // namespace

Result run(cmd::AddClip&& c, ApplyContext& ctx) {
    return created_clip(ctx.project,
                        [&](models::Project& p) { return p.add_clip(c.track, c.media, c.source, c.start); });
}
Result run(cmd::ExtractAudio&& c, ApplyContext& ctx) { return created(Change::Created, act::extract_audio(ctx, c)); }
Result run(cmd::DuplicateClip&& c, ApplyContext& ctx) {
    return guarded(ctx.project, [&] {
        return created_clip(ctx.project,
                            [&](models::Project& p) { return p.duplicate_clip(c.clip, c.track, c.start); });
    });
}
Result run(cmd::FreezeFrame&& c, ApplyContext& ctx) {
    return guarded(ctx.project, [&] { return created(Change::Created, act::freeze_frame(ctx, c)); });
}
Result run(cmd::AddGenerated&& c, ApplyContext& ctx) {
    return created_clip(ctx.project, [&](models::Project& p) {
        return p.add_generated_clip(c.track, std::move(c.generator), c.range);
    });
}
Result run(cmd::AddTransition&& c, ApplyContext& ctx) {
    return transition(ctx.project, c.clip,
                      [&](models::Project& p) { return p.add_transition(c.clip, c.transition_id); });
}
Result run(cmd::RemoveTransition&& c, ApplyContext& ctx) {
    return transition(ctx.project, c.clip, [&](models::Project& p) { return p.remove_transition(c.clip); });
}
Result run(cmd::SetTransition&& c, ApplyContext& ctx) {
    return transition(ctx.project, c.clip, [&](models::Project& p) { return p.set_transition(c.clip, c.duration); });
}
Result run(cmd::SplitClip&& c, ApplyContext& ctx) {
    return guarded(ctx.project, [&] { return created(Change::Created, act::split_clip(ctx.project, c.clip, c.time)); });
}
Result run(cmd::TrimClip&& c, ApplyContext& ctx) {
    return guarded(ctx.project, [&] {
        return snapshot(ctx.project, c.clip, [&](models::Project& p) { return p.trim_clip(c.clip, c.range); });
    });
}
Result run(cmd::MoveClip&& c, ApplyContext& ctx) {
    return guarded(ctx.project, [&] {
        return edited(Change::Updated, c.clip, act::move_clip(ctx.project, c.clip, c.track, c.start));
    });
}
Result run(cmd::RemoveClip&& c, ApplyContext& ctx) {
    return guarded(ctx.project, [&] { return edited(Change::Removed, c.clip, act::remove_clip(ctx.project, c.clip)); });
}
Result run(cmd::RippleDelete&& c, ApplyContext& ctx) {
    return guarded(ctx.project,
                   [&] { return edited(Change::Removed, c.clip, act::ripple_delete(ctx.project, c.clip)); });
}
Result run(cmd::ShiftClips&& c, ApplyContext& ctx) {
    return guarded(ctx.project, [&] {
        return edited(Change::ShiftedTrack, c.track, act::shift_clips(ctx.project, c.track, c.from, c.delta));
    });
}
Result run(cmd::RippleInsert&& c, ApplyContext& ctx) {
    return guarded(ctx.project, [&] { return created(Change::Created, act::ripple_insert(ctx, c)); });
}
Result run(cmd::LinkClips&& c, ApplyContext& ctx) { return linked(c.clips, act::link_clips(ctx.project, c.clips)); }
Result run(cmd::UnlinkClips&& c, ApplyContext& ctx) { return linked(c.clips, act::unlink_clips(ctx.project, c.clips)); }
Result run(cmd::DuckUnderVoice&&, ApplyContext&) {
    return refused_unsupported("audio ducking needs the decoder's audio reader (deferred on mobile-support)");
}
Result run(cmd::DetectBeats&&, ApplyContext&) {
    return refused_unsupported(
        "beat detection must run as an async decode/analysis background job outside pure dispatch, then apply "
        "its result in a follow-up edit");
}
Result run(cmd::ClearBeats&& c, ApplyContext& ctx) {
    return edited(Change::Updated, c.clip, act::clear_beats(ctx.project, c.clip));
}

}  // namespace morvane::engine::dispatching
