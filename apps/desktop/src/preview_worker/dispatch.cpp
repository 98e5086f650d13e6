#include "preview_worker/dispatch.hpp"

#include "morvane/core/log.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <exception>
#include <type_traits>
#include <utility>

namespace morvane::desktop {

namespace render {

void clear_gesture_sprites(WorkerContext& ctx) {
    if (auto posted = ctx.ui().clear_gesture_sprites(); !posted) {
        core::logger("morvane_desktop::preview_worker::render")
            ->error("failed to clear gesture sprite mode on UI: {}", posted.error());
    }
}

}  // namespace render

namespace dispatch {
namespace {

namespace c = command;

auto log() { return core::logger("morvane_desktop::preview_worker::dispatch"); }

// Runs `run` and sends what it returns when the worker wins the request's claim; a lost claim
// drops the request unrun and unanswered.
template <class T, class Run>
void claimed(Reply<T>& reply, Run&& run) {
    if (!reply.claim || !reply.claim->claim_for_worker()) {
        return;
    }
    (void)std::move(reply.sender).send(run());
}

struct Router {
    WorkerContext& ctx;

    void operator()(c::RenderFrame&&) const { log()->error("broken invariant: frames are handled by the drain below"); }
    void operator()(c::TransformOverride&&) const {
        log()->error("broken invariant: overrides are handled by the drain below");
    }
    void operator()(c::ResizeViewport&& cmd) const { (void)ctx.fit.set_viewport(cmd.width, cmd.height); }
    void operator()(c::ImportMedia&& cmd) const { (void)import_drop::import_media(ctx, cmd.path); }
    void operator()(c::ImportMediaWithReply&& cmd) const {
        claimed(cmd.reply, [&] { return import_drop::import_media(ctx, cmd.path); });
    }
    void operator()(c::DropFiles&& cmd) const { import_drop::drop_files(ctx, std::move(cmd)); }
    void operator()(c::BindProxy&& cmd) const { proxy::bind_proxy(ctx, std::move(cmd)); }
    void operator()(c::DropMedia&& cmd) const { clip_place::drop_media(ctx, std::move(cmd)); }
    void operator()(c::DropGenerated&& cmd) const { clip_place::drop_generated(ctx, std::move(cmd)); }
    void operator()(c::MoveClip&& cmd) const { timeline_ops::move_clip(ctx, std::move(cmd)); }
    void operator()(c::MoveClipGroup&& cmd) const { clipboard::move_clip_group(ctx, std::move(cmd)); }
    void operator()(c::TrimClip&& cmd) const { timeline_ops::trim_clip(ctx, std::move(cmd)); }
    void operator()(c::DeleteClips&& cmd) const { clipboard::delete_clips(ctx, std::move(cmd)); }
    void operator()(c::RippleDelete&& cmd) const { clipboard::ripple_delete(ctx, std::move(cmd)); }
    void operator()(c::ReverseClip&& cmd) const { clipboard::reverse_clip(ctx, std::move(cmd)); }
    void operator()(c::ExtractAudio&& cmd) const { clipboard::extract_audio(ctx, std::move(cmd)); }
    void operator()(c::SetGenerator&& cmd) const { timeline_ops::set_generator(ctx, std::move(cmd)); }
    void operator()(c::SetGeneratorField&& cmd) const {
        if (auto resized = timeline_ops::resized_generator(ctx, cmd.clip_id, cmd.width, cmd.height)) {
            timeline_ops::set_generator(ctx, c::SetGenerator{std::move(cmd.clip_id), std::move(*resized)});
        }
    }
    void operator()(c::GeneratorFieldOverride&& cmd) const {
        if (auto resized = timeline_ops::resized_generator(ctx, cmd.clip_id, cmd.width, cmd.height)) {
            overrides::generator_override(ctx, cmd.clip_id, std::move(*resized));
        }
        deliver(cmd.tick);
    }
    void operator()(c::SetClipSpeed&& cmd) const { clip_retime::set_clip_speed(ctx, std::move(cmd)); }
    void operator()(c::SetClipPitch&& cmd) const { clip_retime::set_clip_pitch(ctx, std::move(cmd)); }
    void operator()(c::SetDenoise&& cmd) const { clip_retime::set_denoise(ctx, std::move(cmd)); }
    void operator()(c::SetSpeedCurve&& cmd) const { clip_retime::set_speed_curve(ctx, std::move(cmd)); }
    void operator()(c::SetSpeedCurvePoint&& cmd) const { clip_retime::set_speed_curve_point(ctx, std::move(cmd)); }
    void operator()(c::SetClipAudio&& cmd) const { clip_audio::set_clip_audio(ctx, std::move(cmd)); }
    void operator()(c::DuckUnderVoice&& cmd) const { clip_audio::duck_under_voice(ctx, std::move(cmd)); }
    void operator()(c::DetectBeats&& cmd) const { clip_audio::detect_beats(ctx, std::move(cmd)); }
    void operator()(c::ClearBeats&& cmd) const { clip_audio::clear_beats(ctx, std::move(cmd)); }
    void operator()(c::SetClipCrop&& cmd) const { clip_look::set_clip_crop(ctx, std::move(cmd)); }
    void operator()(c::SetClipFilter&& cmd) const { clip_look::set_clip_filter(ctx, std::move(cmd)); }
    void operator()(c::SetClipLut&& cmd) const { clip_look::set_clip_lut(ctx, std::move(cmd)); }
    void operator()(c::SetClipAdjust&& cmd) const { clip_look::set_clip_adjust(ctx, std::move(cmd)); }
    void operator()(c::SetProjectRules&& cmd) const {
        ctx.engine.set_project_rules(std::move(cmd.rules));
        publish::publish_projection(ctx.engine, ctx.link);
    }
    void operator()(c::SetClipAnimation&& cmd) const { clip_look::set_clip_animation(ctx, std::move(cmd)); }
    void operator()(c::LookOverride&& cmd) const {
        const std::int64_t tick = cmd.tick;
        overrides::look_override(ctx, std::move(cmd));
        deliver(tick);
    }
    void operator()(c::AddEffect&& cmd) const { effects::add_effect(ctx, std::move(cmd)); }
    void operator()(c::RemoveEffect&& cmd) const { effects::remove_effect(ctx, std::move(cmd)); }
    void operator()(c::SetEffectParam&& cmd) const { effects::set_effect_param(ctx, std::move(cmd)); }
    void operator()(c::AddTransition&& cmd) const { effects::add_transition(ctx, std::move(cmd)); }
    void operator()(c::RemoveTransition&& cmd) const { effects::remove_transition(ctx, std::move(cmd)); }
    void operator()(c::SetTransition&& cmd) const { effects::set_transition(ctx, std::move(cmd)); }
    void operator()(c::SetCanvasSettings&& cmd) const { clip_look::set_canvas_settings(ctx, std::move(cmd)); }
    void operator()(c::FitFill&& cmd) const {
        const std::int64_t tick = cmd.tick;
        overrides::fit_fill(ctx, std::move(cmd));
        deliver(tick);
    }
    void operator()(c::BeginTransformGesture&& cmd) const { render::begin_transform_gesture(ctx, std::move(cmd)); }
    void operator()(c::EndTransformGesture&&) const { (void)render::end_transform_gesture(ctx); }
    void operator()(c::GestureFrame&& cmd) const {
        ctx.engine.transform_override.reset();
        render::gesture_frame(ctx, cmd.tick);
    }
    void operator()(c::GeneratorOverride&& cmd) const {
        overrides::generator_override(ctx, cmd.clip_id, std::move(cmd.generator));
        deliver(cmd.tick);
    }
    void operator()(c::ClearPreviewOverride&& cmd) const {
        // The preview ended without a commit: the streamed look goes with it.
        ctx.engine.set_preview_override(std::nullopt);
        ctx.engine.set_look_override(std::nullopt);
        deliver(cmd.tick);
    }
    void operator()(c::SetTransform&& cmd) const {
        ctx.engine.transform_override.reset();
        const std::int64_t tick = cmd.tick;
        overrides::set_transform(ctx, std::move(cmd));
        render::gesture_frame(ctx, tick);
    }
    void operator()(c::SetParamKeyframe&& cmd) const { overrides::set_param_keyframe(ctx, std::move(cmd)); }
    void operator()(c::RemoveParamKeyframe&& cmd) const { overrides::remove_param_keyframe(ctx, std::move(cmd)); }
    void operator()(c::RetimeKeyframes&& cmd) const { overrides::retime_keyframes(ctx, std::move(cmd)); }
    void operator()(c::RemoveKeyframes&& cmd) const { overrides::remove_keyframes(ctx, std::move(cmd)); }
    void operator()(c::SplitClip&& cmd) const { clipboard::split_clip(ctx, std::move(cmd)); }
    void operator()(c::AddMarker&& cmd) const { markers_tracks::add_marker(ctx, std::move(cmd)); }
    void operator()(c::RemoveMarker&& cmd) const { markers_tracks::remove_marker(ctx, std::move(cmd)); }
    void operator()(c::SetMarker&& cmd) const { markers_tracks::set_marker(ctx, std::move(cmd)); }
    void operator()(c::RemoveTrack&& cmd) const { markers_tracks::remove_track(ctx, std::move(cmd)); }
    void operator()(c::MoveTrack&& cmd) const { markers_tracks::move_track(ctx, std::move(cmd)); }
    void operator()(c::SetTrackName&& cmd) const { markers_tracks::set_track_name(ctx, std::move(cmd)); }
    void operator()(c::Undo&&) const { clipboard::history_step(ctx, false); }
    void operator()(c::Redo&&) const { clipboard::history_step(ctx, true); }
    void operator()(c::CopyClips&& cmd) const {
        if (auto block = clipboard::copy_clips(ctx, cmd.clip_ids)) {
            log()->info("copied clips to clipboard count={}", block->entries.size());
            ctx.clipboard = std::move(*block);
        }
    }
    void operator()(c::PasteClips&& cmd) const {
        if (!ctx.clipboard || ctx.clipboard->entries.empty()) {
            log()->info("paste ignored: clipboard empty");
            return;
        }
        clipboard::paste_clips(ctx, *ctx.clipboard, cmd.tick);
    }
    void operator()(c::DuplicateClips&& cmd) const { clipboard::duplicate_clips(ctx, std::move(cmd)); }
    void operator()(c::UnlinkClips&& cmd) const { clipboard::unlink_clips(ctx, std::move(cmd)); }
    void operator()(c::SetMainTrackMagnet&& cmd) const {
        ctx.magnet = cmd.enabled;
        log()->info("main-track magnet toggled enabled={}", cmd.enabled);
        if (cmd.enabled) {
            clipboard::close_main_track_gaps(ctx);
        }
    }
    void operator()(c::SetLinkage&& cmd) const {
        ctx.linkage = cmd.enabled;
        log()->info("linkage toggled enabled={}", cmd.enabled);
    }
    void operator()(c::SetTrackFlag&& cmd) const { timeline_ops::set_track_flag(ctx, std::move(cmd)); }
    void operator()(c::StartExport&& cmd) const { export_job::start_export(ctx, std::move(cmd)); }
    void operator()(c::CancelExport&&) const {
        log()->info("export cancel requested");
        ctx.export_slots->cancel.store(true);
    }
    void operator()(c::SaveProject&& cmd) const { (void)project::save_project(ctx, cmd.path); }
    void operator()(c::SaveProjectWithReply&& cmd) const {
        claimed(cmd.reply, [&] { return project::save_project(ctx, cmd.path); });
    }
    void operator()(c::OpenProject&& cmd) const {
        (void)project::finish_session_switch(ctx, project::open_project(ctx, cmd.path), true);
    }
    void operator()(c::OpenProjectWithReply&& cmd) const {
        claimed(cmd.reply,
                [&] { return project::finish_session_switch(ctx, project::open_project(ctx, cmd.path), false); });
    }
    void operator()(c::Relink&& cmd) const { (void)project::relink_media(ctx, cmd.media_id, cmd.path); }
    void operator()(c::RelinkWithReply&& cmd) const {
        claimed(cmd.reply, [&] { return project::relink_media(ctx, cmd.media_id, cmd.path); });
    }
    void operator()(c::FolderRelink&& cmd) const { (void)project::folder_relink(ctx, cmd.folder, true); }
    void operator()(c::FolderRelinkWithReply&& cmd) const {
        claimed(cmd.reply, [&] { return project::folder_relink(ctx, cmd.folder, false); });
    }
    void operator()(c::DeleteMedia&& cmd) const { project::delete_media(ctx, std::move(cmd)); }
    void operator()(c::NewSession&&) const {
        (void)project::finish_session_switch(ctx, project::new_session(ctx), true);
    }
    void operator()(c::NewSessionWithReply&& cmd) const {
        claimed(cmd.reply, [&] { return project::finish_session_switch(ctx, project::new_session(ctx), false); });
    }
    void operator()(c::ApplyTemplate&& cmd) const {
        (void)project::finish_session_switch(ctx, project::apply_template(ctx, cmd.template_path, std::move(cmd.slots)),
                                             true);
    }
    void operator()(c::ApplyTemplateWithReply&& cmd) const {
        claimed(cmd.reply, [&] {
            return project::finish_session_switch(
                ctx, project::apply_template(ctx, cmd.template_path, std::move(cmd.slots)), false);
        });
    }
    void operator()(c::CommitProjectName&& cmd) const { clip_place::commit_project_name(ctx, std::move(cmd)); }
    void operator()(c::PreviewCacheStats&& cmd) const {
        claimed(cmd.reply, [&] { return ctx.cache.stats(); });
    }
    void operator()(c::ClearPreviewCache&& cmd) const {
        claimed(cmd.reply, [&] { return ctx.cache.clear(); });
    }
    void operator()(c::ProjectMaintenance&& cmd) const {
        if (cmd.reply.claim && cmd.reply.claim->claim_for_worker()) {
            proxy::project_maintenance(ctx, std::move(cmd));
        }
    }
    void operator()(c::SnapshotProject&& cmd) const { (void)std::move(cmd.reply).send(ctx.engine.project()); }
    void operator()(c::ApplyAgentPlan&& cmd) const {
        (void)std::move(cmd.reply).send(agent_bridge::apply_plan(ctx, std::move(cmd.plan)));
    }

    void deliver(std::int64_t tick) const {
        render::deliver_frame(ctx.engine, ctx.frame_target(), tick, false, ctx.ui());
    }
};

}  // namespace

void dispatch(WorkerContext& ctx, PreviewCommand command) {
    const std::size_t tag = command.index();
    try {
        std::visit([&](auto&& kind) { Router{ctx}(std::move(kind)); }, std::move(command));
    } catch (const std::exception& error) {
        // A handler that broke its own invariant must not take the worker, and the user's project,
        // down with it: its half-made history group is undone and the UI shown the result.
        log()->error("broken invariant in command {}: {}; its edits are rolled back", tag, error.what());
    }
    if (ctx.engine.history().group_open()) {
        log()->error("command {} left a history group open; its edits are rolled back", tag);
        ctx.engine.rollback_history_group();
        publish::publish_projection(ctx.engine, ctx.link);
    }
}

}  // namespace dispatch
}  // namespace morvane::desktop
