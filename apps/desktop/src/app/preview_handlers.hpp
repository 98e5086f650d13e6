// The handlers of the preview's view maths: clamp, pan and zoom about a point.
#pragma once

#include "globals/globals.hpp"

namespace morvane::desktop {

// UI thread.
void install_preview_view_handlers(ui::PreviewCanvasMath& math);

}  // namespace morvane::desktop
