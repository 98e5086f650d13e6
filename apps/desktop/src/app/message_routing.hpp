// Sends the toolkit's and FFmpeg's own messages through the process logger, so they pass the
// same filter and show in the same line layout. Call once, right after init_logging.
#pragma once

#include <string>
#include <string_view>

namespace morvane::desktop {

void route_library_messages();

// The logger target of a toolkit message category: "qt" for the default one, else "qt::" and the
// category without its own "qt." and with its dots as "::" ("qt.qpa.xcb" gives "qt::qpa::xcb").
std::string qt_log_target(std::string_view category);

}  // namespace morvane::desktop
