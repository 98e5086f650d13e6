// The check of one parsed tool call against the project it is meant for: the engine command that
// carries it out, or the one line the model reads about why not. The same check runs on the
// assistant's working copy while it plans and on the live project when a plan is applied.
#pragma once

#include <expected>
#include <string>

#include "morvane/ai/wire_command.hpp"
#include "morvane/engine/edit_command.hpp"
#include "morvane/models/project.hpp"

namespace morvane::ai {

// Reads the project and changes nothing (no id counter either); takes no lock, so the caller keeps
// the project still for the call. Only the first fault of a call is reported. Any thread.
std::expected<engine::EditCommand, std::string> validate_command(const WireCommand& command,
                                                                 const models::Project& project);

}  // namespace morvane::ai
