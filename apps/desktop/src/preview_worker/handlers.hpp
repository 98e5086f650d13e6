// The command handlers the dispatcher forwards to, by module. Each runs on the preview worker
// thread with the loop state, logs and drops input it cannot use, and never ends the worker.
#pragma once

#include "preview_worker/command.hpp"
#include "preview_worker/worker_context.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvane::desktop {

// A session switch that did not complete: the text of its error line, the text for the user, and
// whether the open session was already replaced.
struct SessionFailure {
    std::string log_text;
    std::string user_text;
    bool uncertain = false;
};
using SessionSwitch = std::expected<SessionOpened, SessionFailure>;

namespace import_drop {
std::expected<PooledMedia, std::string> import_media(WorkerContext& ctx, const std::filesystem::path& path);
void drop_files(WorkerContext& ctx, command::DropFiles&& cmd);
}  // namespace import_drop

namespace proxy {
void bind_proxy(WorkerContext& ctx, command::BindProxy&& cmd);
// Runs once the dispatcher claimed the request; answers on its reply.
void project_maintenance(WorkerContext& ctx, command::ProjectMaintenance&& cmd);
}  // namespace proxy

namespace clip_place {
void drop_media(WorkerContext& ctx, command::DropMedia&& cmd);
void drop_generated(WorkerContext& ctx, command::DropGenerated&& cmd);
void commit_project_name(WorkerContext& ctx, command::CommitProjectName&& cmd);
}  // namespace clip_place

namespace timeline_ops {
void move_clip(WorkerContext& ctx, command::MoveClip&& cmd);
void trim_clip(WorkerContext& ctx, command::TrimClip&& cmd);
void set_generator(WorkerContext& ctx, command::SetGenerator&& cmd);
// The clip's generated content at that size, or none (unparsable id, no such content).
std::optional<models::Generator> resized_generator(WorkerContext& ctx, const std::string& clip_id, float width,
                                                   float height);
void set_track_flag(WorkerContext& ctx, command::SetTrackFlag&& cmd);
}  // namespace timeline_ops

namespace clipboard {
void move_clip_group(WorkerContext& ctx, command::MoveClipGroup&& cmd);
void delete_clips(WorkerContext& ctx, command::DeleteClips&& cmd);
void ripple_delete(WorkerContext& ctx, command::RippleDelete&& cmd);
void reverse_clip(WorkerContext& ctx, command::ReverseClip&& cmd);
void extract_audio(WorkerContext& ctx, command::ExtractAudio&& cmd);
void split_clip(WorkerContext& ctx, command::SplitClip&& cmd);
void duplicate_clips(WorkerContext& ctx, command::DuplicateClips&& cmd);
void unlink_clips(WorkerContext& ctx, command::UnlinkClips&& cmd);
// None when no id names a clip on the timeline.
std::optional<ClipboardBlock> copy_clips(WorkerContext& ctx, std::span<const std::string> clip_ids);
void paste_clips(WorkerContext& ctx, const ClipboardBlock& block, std::int64_t tick);
void history_step(WorkerContext& ctx, bool redo);
void close_main_track_gaps(WorkerContext& ctx);
}  // namespace clipboard

namespace clip_retime {
void set_clip_speed(WorkerContext& ctx, command::SetClipSpeed&& cmd);
void set_clip_pitch(WorkerContext& ctx, command::SetClipPitch&& cmd);
void set_denoise(WorkerContext& ctx, command::SetDenoise&& cmd);
void set_speed_curve(WorkerContext& ctx, command::SetSpeedCurve&& cmd);
void set_speed_curve_point(WorkerContext& ctx, command::SetSpeedCurvePoint&& cmd);
}  // namespace clip_retime

namespace clip_audio {
void set_clip_audio(WorkerContext& ctx, command::SetClipAudio&& cmd);
void duck_under_voice(WorkerContext& ctx, command::DuckUnderVoice&& cmd);
void detect_beats(WorkerContext& ctx, command::DetectBeats&& cmd);
void clear_beats(WorkerContext& ctx, command::ClearBeats&& cmd);
}  // namespace clip_audio

namespace clip_look {
void set_clip_crop(WorkerContext& ctx, command::SetClipCrop&& cmd);
void set_clip_filter(WorkerContext& ctx, command::SetClipFilter&& cmd);
void set_clip_lut(WorkerContext& ctx, command::SetClipLut&& cmd);
void set_clip_adjust(WorkerContext& ctx, command::SetClipAdjust&& cmd);
void set_clip_animation(WorkerContext& ctx, command::SetClipAnimation&& cmd);
void set_canvas_settings(WorkerContext& ctx, command::SetCanvasSettings&& cmd);
}  // namespace clip_look

namespace effects {
void add_effect(WorkerContext& ctx, command::AddEffect&& cmd);
void remove_effect(WorkerContext& ctx, command::RemoveEffect&& cmd);
void set_effect_param(WorkerContext& ctx, command::SetEffectParam&& cmd);
void add_transition(WorkerContext& ctx, command::AddTransition&& cmd);
void remove_transition(WorkerContext& ctx, command::RemoveTransition&& cmd);
void set_transition(WorkerContext& ctx, command::SetTransition&& cmd);
}  // namespace effects

namespace overrides {
// Live values without history; they only change what the next frame shows. Each lasts while its
// gesture does: a value for another clip (the selection moved on) drops those of the old clip.
void drop_other_clips_overrides(engine::Engine& engine, models::ClipId clip);
void transform_override(WorkerContext& ctx, command::TransformOverride&& cmd);
void look_override(WorkerContext& ctx, command::LookOverride&& cmd);
void generator_override(WorkerContext& ctx, const std::string& clip_id, models::Generator generator);
void fit_fill(WorkerContext& ctx, command::FitFill&& cmd);
void set_transform(WorkerContext& ctx, command::SetTransform&& cmd);
void set_param_keyframe(WorkerContext& ctx, command::SetParamKeyframe&& cmd);
void remove_param_keyframe(WorkerContext& ctx, command::RemoveParamKeyframe&& cmd);
void retime_keyframes(WorkerContext& ctx, command::RetimeKeyframes&& cmd);
void remove_keyframes(WorkerContext& ctx, command::RemoveKeyframes&& cmd);
}  // namespace overrides

namespace render {
// Sets ctx.gesture_active when the UI got the drag images.
void begin_transform_gesture(WorkerContext& ctx, command::BeginTransformGesture&& cmd);
void gesture_frame(WorkerContext& ctx, std::int64_t tick);
// Leaves sprite mode and drops the streamed transform, committed or not; true when a transform
// override was dropped and the shown frame is stale.
bool end_transform_gesture(WorkerContext& ctx);
// Tells the UI to leave sprite mode; a failed post is logged.
void clear_gesture_sprites(WorkerContext& ctx);
}  // namespace render

namespace markers_tracks {
void add_marker(WorkerContext& ctx, command::AddMarker&& cmd);
void remove_marker(WorkerContext& ctx, command::RemoveMarker&& cmd);
void set_marker(WorkerContext& ctx, command::SetMarker&& cmd);
void remove_track(WorkerContext& ctx, command::RemoveTrack&& cmd);
void move_track(WorkerContext& ctx, command::MoveTrack&& cmd);
void set_track_name(WorkerContext& ctx, command::SetTrackName&& cmd);
}  // namespace markers_tracks

namespace export_job {
// The canvas size and timeline rate, or the requested height (width in the canvas's proportion)
// and whole frame rate; both sides even, at least 2.
::morvane::render::ExportSettings export_settings(const models::Project& project, std::optional<std::uint32_t> height,
                                                  std::optional<std::uint32_t> fps);
void start_export(WorkerContext& ctx, command::StartExport&& cmd);
}  // namespace export_job

namespace project {
// Without a path: to the bound project file.
std::expected<SavedProject, std::string> save_project(WorkerContext& ctx,
                                                      const std::optional<std::filesystem::path>& path);
SessionSwitch open_project(WorkerContext& ctx, const std::filesystem::path& path);
SessionSwitch new_session(WorkerContext& ctx);
SessionSwitch apply_template(WorkerContext& ctx, const std::filesystem::path& template_path,
                             std::vector<engine::cmd::TemplatePick> slots);
// Publishes after a switch that replaced the session; the plain forms report a failure on the UI.
std::expected<SessionOpened, std::string> finish_session_switch(WorkerContext& ctx, SessionSwitch result,
                                                                bool report_error);
std::expected<PooledMedia, std::string> relink_media(WorkerContext& ctx, const std::string& media_id,
                                                     const std::filesystem::path& path);
std::expected<std::vector<FolderRelinkEntry>, std::string> folder_relink(WorkerContext& ctx,
                                                                         const std::filesystem::path& folder,
                                                                         bool report_error);
void delete_media(WorkerContext& ctx, command::DeleteMedia&& cmd);
// Registers the media with the strip worker; a worker that is gone is ignored.
void request_media_previews(WorkerContext& ctx, const models::MediaSource& media);
}  // namespace project

namespace agent_bridge {
TextResult apply_plan(WorkerContext& ctx, std::shared_ptr<const AgentPlan> plan);
}  // namespace agent_bridge

}  // namespace morvane::desktop
