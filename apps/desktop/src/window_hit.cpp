#include "window_hit.hpp"

namespace morvane::desktop {

WindowHit window_hit_test(WindowRect window, int band, int x, int y) {
    const bool left = x < window.left + band;
    const bool right = x >= window.right - band;
    if (y < window.top + band) {
        return left ? WindowHit::top_left : right ? WindowHit::top_right : WindowHit::top;
    }
    if (y >= window.bottom - band) {
        return left ? WindowHit::bottom_left : right ? WindowHit::bottom_right : WindowHit::bottom;
    }
    if (left) {
        return WindowHit::left;
    }
    if (right) {
        return WindowHit::right;
    }
    return WindowHit::client;
}

}  // namespace morvane::desktop
