// Routes every command but Export to its action and reports the outcome with the undo entry the
// engine then records.
#pragma once

#include <expected>

#include "morvane/engine/edit_command.hpp"
#include "morvane/engine/engine.hpp"
#include "morvane/engine/history.hpp"

namespace morvane::engine {

struct Dispatched {
    ApplyOutcome outcome;
    UndoEntryPtr entry;  // none for commands that record nothing
};

// The engine's thread.
std::expected<Dispatched, EngineError> dispatch(EditCommand command, ApplyContext& context);

}  // namespace morvane::engine
