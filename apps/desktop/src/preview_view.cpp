#include "preview_view.hpp"

#include <algorithm>
#include <cmath>

namespace morvane::desktop {
namespace {

double clamp_zoom(double zoom) { return std::isfinite(zoom) ? std::clamp(zoom, 0.1, 8.0) : 1.0; }

double fit_factor(Size2 canvas, Size2 viewport) {
    if (canvas.width <= 0 || canvas.height <= 0 || viewport.width <= 0 || viewport.height <= 0) {
        return 1.0;
    }
    return std::min(viewport.width / canvas.width, viewport.height / canvas.height);
}

PreviewView clamp_pan(Size2 canvas, Size2 viewport, double zoom, double pan_x, double pan_y) {
    double shown = fit_factor(canvas, viewport) * zoom;
    double overflow_x = std::max(0.0, (canvas.width * shown - viewport.width) / 2);
    double overflow_y = std::max(0.0, (canvas.height * shown - viewport.height) / 2);
    return {zoom, std::clamp(pan_x, -overflow_x, overflow_x), std::clamp(pan_y, -overflow_y, overflow_y)};
}

}  // namespace

PreviewView clamp_view(Size2 canvas, Size2 viewport, double zoom, double pan_x, double pan_y) {
    return clamp_pan(canvas, viewport, clamp_zoom(zoom), pan_x, pan_y);
}

PreviewView pan_view(Size2 canvas, Size2 viewport, double zoom, double pan_x, double pan_y, double dx, double dy) {
    return clamp_view(canvas, viewport, zoom, pan_x + dx, pan_y + dy);
}

PreviewView zoom_view_at(Size2 canvas, Size2 viewport, double zoom, double pan_x, double pan_y, double anchor_x,
                         double anchor_y, double new_zoom) {
    double next = clamp_zoom(new_zoom);
    double ratio = zoom > 0 ? next / zoom : 1.0;
    double tx = anchor_x - viewport.width / 2;
    double ty = anchor_y - viewport.height / 2;
    return clamp_pan(canvas, viewport, next, tx - ratio * (tx - pan_x), ty - ratio * (ty - pan_y));
}

}  // namespace morvane::desktop
