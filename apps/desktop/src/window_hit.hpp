// Which part of the frameless main window a pointer is on. The top edge and its two corners
// resize within the frame band; the band's size comes from the window layer. Pure; any thread.
#pragma once

namespace morvane::desktop {

enum class WindowHit { client, top, top_left, top_right, left, right, bottom, bottom_left, bottom_right };

struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The band along the top: top-left before left + band, top-right from right - band, else top.
// The other three edges answer the same way inside the band, as a standard frame would.
WindowHit window_hit_test(WindowRect window, int band, int x, int y);

}  // namespace morvane::desktop
