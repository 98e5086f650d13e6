// The shapes every command's dispatch takes: an edit in place, a created object, a clip copied
// whole for its undo, and the transitions an edit leaves apart. Shared by the dispatch sources,
// which each handle one group of commands so no single source instantiates them all.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "action/actions.hpp"
#include "action/composite.hpp"
#include "dispatch.hpp"

namespace morvane::engine::dispatching {

namespace act = action;
using Change = EngineChange::Kind;
using Result = std::expected<Dispatched, EngineError>;

inline Result edited(Change kind, EngineChange::Target target, act::ActionResult entry) {
    if (!entry) {
        return std::unexpected(std::move(entry.error()));
    }
    return Dispatched{ApplyOutcome{ApplyOutcome::Edited{EngineChange{kind, target}}}, std::move(*entry)};
}

template <class Id>
Result created(Change kind, std::expected<act::Created<Id>, EngineError> done) {
    if (!done) {
        return std::unexpected(std::move(done.error()));
    }
    return Dispatched{ApplyOutcome{ApplyOutcome::Edited{EngineChange{kind, done->id}}}, std::move(done->entry)};
}

// A clip created by one project operation; undo removes it and redo puts the same clip back.
template <class Op>
Result created_clip(models::Project& project, Op&& op) {
    auto id = std::forward<Op>(op)(project);
    if (!id) {
        return std::unexpected(EngineError(std::move(id.error())));
    }
    return created<models::ClipId>(Change::Created, act::Created<models::ClipId>{*id, act::remove_clip_record(*id)});
}

// A change of one clip in place, recorded as a copy of the whole clip.
template <class Op>
Result snapshot(models::Project& project, models::ClipId clip, Op&& op) {
    return edited(Change::Updated, clip, act::snapshot_edit(project, clip, std::forward<Op>(op)));
}

// Edits that move, cut or remove clips: transitions whose clips no longer abut afterwards are
// dropped, and come back first when the edit is undone. Only the transitions of the clips the
// edit touched are looked at, so the cost follows the edit, not the project.
template <class Action>
Result guarded(models::Project& project, Action&& action) {
    const bool any = project.any_transitions();
    Result done = std::forward<Action>(action)();
    if (!done || !any) {
        return done;
    }
    models::DroppedTransitions dropped = project.prune_watched_transitions();
    if (dropped.empty()) {
        return done;
    }
    std::vector<UndoEntryPtr> members;
    members.push_back(std::move(done->entry));
    members.push_back(act::dropped_transitions_entry(std::move(dropped)));
    done->entry = std::make_unique<CompoundEntry>(std::move(members));
    return done;
}

inline Result refused_unsupported(std::string text) {
    return std::unexpected(EngineError::unsupported(std::move(text)));
}

}  // namespace morvane::engine::dispatching
