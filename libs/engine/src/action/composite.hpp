// The engine's actions that take several steps or reach outside the project: freeze frame,
// extract audio, ripple insert, media import, relink and templates.
#pragma once

#include <expected>
#include <string>

#include "action/actions.hpp"
#include "dispatch.hpp"
#include "morvane/engine/edit_command.hpp"
#include "morvane/engine/history.hpp"

namespace morvane::engine::action {

using CreatedClip = std::expected<Created<models::ClipId>, EngineError>;
using ProjectResult = std::expected<Dispatched, EngineError>;

// A refusal of the actions below: the model's invalid-parameter error with the text.
inline std::unexpected<EngineError> refuse(std::string text) {
    return fail(models::ModelError::invalid_parameter(std::move(text)));
}

// Holds one frame of a video clip for a length: cut, push the later clips right, fill the hole
// with a still clip. One compound entry; a failed step undoes the steps before it.
CreatedClip freeze_frame(ApplyContext& context, const cmd::FreezeFrame& command);

// The clip's sound as a linked clip under it on the named or the first free audio lane (a new
// lane when none is free).
CreatedClip extract_audio(ApplyContext& context, const cmd::ExtractAudio& command);

// Pushes the track's clips at or after the start right by the inserted length and places the
// media range in the hole; the shift is undone when the placement is refused.
CreatedClip ripple_insert(ApplyContext& context, const cmd::RippleInsert& command);

// Adds the probed file to the media pool, or reuses the entry that already names the file.
ProjectResult import_media(models::Project& project, const cmd::ImportMedia& command);

// Points a pool entry at another file, probed afresh; not undoable.
ProjectResult relink(models::Project& project, const cmd::Relink& command);

// Writes the open project as a template file; changes nothing, not even on failure.
ProjectResult save_as_template(const models::Project& project, cmd::SaveAsTemplate command);

// Replaces the project with the template filled with the picked files and clears the history.
ProjectResult apply_template(ApplyContext& context, const cmd::ApplyTemplate& command);

}  // namespace morvane::engine::action
