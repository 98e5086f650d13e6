// The custom window chrome: no system title bar, the top edge and corners resize through the
// hit test, and the WindowChrome callbacks move, minimise and maximise the window. UI thread.
#pragma once

#include "globals/globals.hpp"

#include <QQuickWindow>

namespace morvane::desktop {

// Logical pixels of the band along the window's edges that resizes instead of reaching the UI.
inline constexpr int kResizeBand = 8;

// Drops the system frame and routes presses in the resize band to the window manager. A window
// that is gone is left alone; a window manager that refuses leaves the press to the UI.
void apply_window_chrome(QQuickWindow* window);

// Installs the four window callbacks; each does nothing off the UI thread or once the window
// is gone.
void install_window_chrome_handlers(ui::WindowChrome& chrome, QQuickWindow* window);

}  // namespace morvane::desktop
