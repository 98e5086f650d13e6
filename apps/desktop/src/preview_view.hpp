// The preview's zoom and pan: zoom kept within 0.1 to 8 (1 = fit), pan kept so the shown canvas
// never leaves more than its overflow past the viewport. Pure; any thread.
#pragma once

namespace morvane::desktop {

struct Size2 {
    double width = 0;
    double height = 0;
};

struct PreviewView {
    double zoom = 1.0;
    double pan_x = 0;
    double pan_y = 0;
    bool operator==(const PreviewView&) const = default;
};

PreviewView clamp_view(Size2 canvas, Size2 viewport, double zoom, double pan_x, double pan_y);
PreviewView pan_view(Size2 canvas, Size2 viewport, double zoom, double pan_x, double pan_y, double dx, double dy);
// Zooms to `new_zoom` keeping the canvas point under (anchor_x, anchor_y) in place.
PreviewView zoom_view_at(Size2 canvas, Size2 viewport, double zoom, double pan_x, double pan_y, double anchor_x,
                         double anchor_y, double new_zoom);

}  // namespace morvane::desktop
