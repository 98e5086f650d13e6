// Routes every command the worker loop does not consume itself to its handler, with the parts of
// the loop state that handler reads. Requests with a claim run only when the worker wins it.
#pragma once

#include "preview_worker/command.hpp"
#include "preview_worker/worker_context.hpp"

namespace morvane::desktop::dispatch {

// Never fails and never ends the worker. Preview worker thread.
void dispatch(WorkerContext& ctx, PreviewCommand command);

}  // namespace morvane::desktop::dispatch
