// Dispatch of the commands on lanes and markers.
#include "dispatch/commands.hpp"
#include "dispatch/steps.hpp"

namespace morvane::engine::dispatching {
namespace {

Result flags(models::Project& project, models::TrackId track, act::TrackFlags flags) {
    return edited(Change::UpdatedTrack, track, act::set_track_flags(project, track, flags));
}

}  // namespace

Result run(cmd::AddTrack&& c, ApplyContext& ctx) {
    return created(Change::CreatedTrack, act::add_track(ctx.project, std::move(c)));
}
Result run(cmd::RemoveTrack&& c, ApplyContext& ctx) {
    return guarded(ctx.project,
                   [&] { return edited(Change::RemovedTrack, c.track, act::remove_track(ctx.project, c.track)); });
}
Result run(cmd::MoveTrack&& c, ApplyContext& ctx) {
    return edited(Change::UpdatedTrack, c.track, act::move_track(ctx.project, c.track, c.position));
}
Result run(cmd::SetTrackName&& c, ApplyContext& ctx) {
    return edited(Change::UpdatedTrack, c.track, act::set_track_name(ctx.project, c.track, std::move(c.name)));
}
Result run(cmd::SetTrackEnabled&& c, ApplyContext& ctx) {
    return flags(ctx.project, c.track, act::TrackFlags{.enabled = c.value});
}
Result run(cmd::SetTrackMuted&& c, ApplyContext& ctx) {
    return flags(ctx.project, c.track, act::TrackFlags{.muted = c.value});
}
Result run(cmd::SetTrackLocked&& c, ApplyContext& ctx) {
    return flags(ctx.project, c.track, act::TrackFlags{.locked = c.value});
}
Result run(cmd::SetTrackDuckSource&& c, ApplyContext& ctx) {
    return flags(ctx.project, c.track, act::TrackFlags{.duck_source = c.value});
}
Result run(cmd::AddMarker&& c, ApplyContext& ctx) {
    return created(Change::CreatedMarker, act::add_marker(ctx.project, std::move(c)));
}
Result run(cmd::RemoveMarker&& c, ApplyContext& ctx) {
    return edited(Change::RemovedMarker, c.marker, act::remove_marker(ctx.project, c.marker));
}
Result run(cmd::SetMarker&& c, ApplyContext& ctx) {
    const models::MarkerId id = c.marker;
    return edited(Change::UpdatedMarker, id, act::set_marker(ctx.project, std::move(c)));
}

}  // namespace morvane::engine::dispatching
