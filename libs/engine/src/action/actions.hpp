// The engine's actions: each looks its target up first, runs the project's operations and
// returns the undo entry of what it did, or fails having changed nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "action/record.hpp"
#include "morvane/engine/edit_command.hpp"
#include "morvane/models/project.hpp"

namespace morvane::engine::action {

using ActionResult = std::expected<UndoEntryPtr, EngineError>;

template <class Id>
struct Created {
    Id id;
    UndoEntryPtr entry;
};

// Clips.

// The undo entry holding a whole copy of one clip; applying it swaps the copy into the clip's
// slot and returns a snapshot of what it replaced.
UndoEntryPtr clip_snapshot(models::Clip clip);

// The shape of every edit that changes one clip in place: copy the clip, run the operation,
// keep the copy as the undo entry. Op: (models::Project&) -> std::expected<T, models::ModelError>.
template <class Op>
ActionResult snapshot_edit(models::Project& project, models::ClipId id, Op&& op) {
    const models::Clip* clip = project.clip(id);
    if (clip == nullptr) {
        return fail(models::ModelError::UnknownClip{id});
    }
    models::Clip before = *clip;
    auto done = std::forward<Op>(op)(project);
    if (!done) {
        return fail(std::move(done.error()));
    }
    return clip_snapshot(std::move(before));
}

// The undo entry of a created clip: removes it, and its inverse puts the very same clip back.
UndoEntryPtr remove_clip_record(models::ClipId id);
// The undo entry of a removed clip: puts it back on the track, and its inverse removes it.
UndoEntryPtr restore_clip_record(models::Clip clip, models::TrackId track);
ActionResult remove_clip(models::Project& project, models::ClipId id);
ActionResult move_clip(models::Project& project, models::ClipId id, models::TrackId track, models::RationalTime start);
ActionResult ripple_delete(models::Project& project, models::ClipId id);
std::expected<Created<models::ClipId>, EngineError> split_clip(models::Project& project, models::ClipId id,
                                                               models::RationalTime time);
ActionResult clear_beats(models::Project& project, models::ClipId id);
ActionResult link_clips(models::Project& project, const std::vector<models::ClipId>& clips);
ActionResult unlink_clips(models::Project& project, const std::vector<models::ClipId>& clips);

// Tracks.

struct TrackFlags {
    std::optional<bool> enabled;
    std::optional<bool> muted;
    std::optional<bool> locked;
    std::optional<bool> duck_source;
};

std::expected<Created<models::TrackId>, EngineError> add_track(models::Project& project, cmd::AddTrack command);
ActionResult remove_track(models::Project& project, models::TrackId id);
ActionResult move_track(models::Project& project, models::TrackId id, std::size_t position);
ActionResult set_track_name(models::Project& project, models::TrackId id, std::string name);
ActionResult set_track_flags(models::Project& project, models::TrackId id, TrackFlags flags);
ActionResult shift_clips(models::Project& project, models::TrackId track, models::RationalTime from,
                         models::RationalTime delta);
// Puts a whole track back at a lane index; its inverse removes it.
UndoEntryPtr restore_track_record(models::Track track, std::size_t index);
// Writes each clip's link value in list order; its inverse writes back the values it replaced.
UndoEntryPtr link_record(std::vector<std::pair<models::ClipId, std::optional<std::uint64_t>>> links);

// Transitions.

// A copy of every track's transition list; applying it puts the lists back.
UndoEntryPtr transitions_snapshot(const models::Project& project);
UndoEntryPtr transitions_entry(models::TransitionSnapshot lists);
// Transitions a structural edit dropped; applying it puts them back where they were.
UndoEntryPtr dropped_transitions_entry(models::DroppedTransitions dropped);

template <class Op>
ActionResult transition_edit(models::Project& project, Op&& op) {
    UndoEntryPtr before = transitions_snapshot(project);
    auto done = std::forward<Op>(op)(project);
    if (!done) {
        return fail(std::move(done.error()));
    }
    return before;
}

// Markers.

std::expected<Created<models::MarkerId>, EngineError> add_marker(models::Project& project, cmd::AddMarker command);
ActionResult remove_marker(models::Project& project, models::MarkerId id);
ActionResult set_marker(models::Project& project, cmd::SetMarker command);

// The document.

UndoEntryPtr set_project_name(models::Project& project, std::string name);
UndoEntryPtr set_canvas(models::Project& project, models::CanvasSettings canvas);
ActionResult remove_media(models::Project& project, models::MediaId id);
// The undo entry of an added pool entry: removes it, and its inverse puts the same entry back.
UndoEntryPtr remove_media_record(models::MediaId id);

}  // namespace morvane::engine::action
