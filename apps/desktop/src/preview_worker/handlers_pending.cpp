// Handlers whose edits are not built yet: each says so at error level under its module's target
// and drops the command; those that answer a request answer with the same text, so no requester
// waits for nothing.
#include "preview_worker/handlers.hpp"

#include "morvane/core/log.hpp"

#include <string_view>

namespace morvane::desktop {
namespace {

std::string pending(std::string_view module, std::string_view operation) {
    std::string text = std::string(module) + "::" + std::string(operation) + " is not available yet";
    core::logger("morvane_desktop::preview_worker::" + std::string(module))->error("{}; command dropped", text);
    return text;
}

}  // namespace

namespace import_drop {
std::expected<PooledMedia, std::string> import_media(WorkerContext&, const std::filesystem::path&) {
    return std::unexpected(pending("import_drop", "import_media"));
}
void drop_files(WorkerContext&, command::DropFiles&&) {
    pending("import_drop", "drop_files");
}
}  // namespace import_drop

namespace proxy {
void bind_proxy(WorkerContext&, command::BindProxy&&) {
    pending("proxy", "bind_proxy");
}
void project_maintenance(WorkerContext&, command::ProjectMaintenance&&) {
    pending("proxy", "project_maintenance");
}
}  // namespace proxy

namespace clip_place {
void drop_media(WorkerContext&, command::DropMedia&&) {
    pending("clip_place", "drop_media");
}
void drop_generated(WorkerContext&, command::DropGenerated&&) {
    pending("clip_place", "drop_generated");
}
void commit_project_name(WorkerContext&, command::CommitProjectName&&) {
    pending("clip_place", "commit_project_name");
}
}  // namespace clip_place

namespace timeline_ops {
void move_clip(WorkerContext&, command::MoveClip&&) {
    pending("timeline_ops", "move_clip");
}
void trim_clip(WorkerContext&, command::TrimClip&&) {
    pending("timeline_ops", "trim_clip");
}
void set_generator(WorkerContext&, command::SetGenerator&&) {
    pending("timeline_ops", "set_generator");
}
std::optional<models::Generator> resized_generator(WorkerContext&, const std::string&, float, float) {
    (void)pending("timeline_ops", "resized_generator");
    return std::nullopt;
}
void set_track_flag(WorkerContext&, command::SetTrackFlag&&) {
    pending("timeline_ops", "set_track_flag");
}
}  // namespace timeline_ops

namespace effects {
void add_effect(WorkerContext&, command::AddEffect&&) {
    pending("effects", "add_effect");
}
void remove_effect(WorkerContext&, command::RemoveEffect&&) {
    pending("effects", "remove_effect");
}
void set_effect_param(WorkerContext&, command::SetEffectParam&&) {
    pending("effects", "set_effect_param");
}
void add_transition(WorkerContext&, command::AddTransition&&) {
    pending("effects", "add_transition");
}
void remove_transition(WorkerContext&, command::RemoveTransition&&) {
    pending("effects", "remove_transition");
}
void set_transition(WorkerContext&, command::SetTransition&&) {
    pending("effects", "set_transition");
}
}  // namespace effects

namespace markers_tracks {
void add_marker(WorkerContext&, command::AddMarker&&) {
    pending("markers_tracks", "add_marker");
}
void remove_marker(WorkerContext&, command::RemoveMarker&&) {
    pending("markers_tracks", "remove_marker");
}
void set_marker(WorkerContext&, command::SetMarker&&) {
    pending("markers_tracks", "set_marker");
}
void remove_track(WorkerContext&, command::RemoveTrack&&) {
    pending("markers_tracks", "remove_track");
}
void move_track(WorkerContext&, command::MoveTrack&&) {
    pending("markers_tracks", "move_track");
}
void set_track_name(WorkerContext&, command::SetTrackName&&) {
    pending("markers_tracks", "set_track_name");
}
}  // namespace markers_tracks

namespace export_job {
void start_export(WorkerContext&, command::StartExport&&) {
    pending("export_job", "start_export");
}
}  // namespace export_job

namespace project {
SessionSwitch open_project(WorkerContext&, const std::filesystem::path&) {
    std::string text = pending("project", "open_project");
    return std::unexpected(SessionFailure{text, text, false});
}
SessionSwitch new_session(WorkerContext&) {
    std::string text = pending("project", "new_session");
    return std::unexpected(SessionFailure{text, text, false});
}
SessionSwitch apply_template(WorkerContext&, const std::filesystem::path&, std::vector<engine::cmd::TemplatePick>) {
    std::string text = pending("project", "apply_template");
    return std::unexpected(SessionFailure{text, text, false});
}
std::expected<SessionOpened, std::string> finish_session_switch(WorkerContext&, SessionSwitch, bool) {
    return std::unexpected(pending("project", "finish_session_switch"));
}
std::expected<PooledMedia, std::string> relink_media(WorkerContext&, const std::string&, const std::filesystem::path&) {
    return std::unexpected(pending("project", "relink_media"));
}
std::expected<std::vector<FolderRelinkEntry>, std::string> folder_relink(WorkerContext&, const std::filesystem::path&, bool) {
    return std::unexpected(pending("project", "folder_relink"));
}
void delete_media(WorkerContext&, command::DeleteMedia&&) {
    pending("project", "delete_media");
}
}  // namespace project

}  // namespace morvane::desktop
