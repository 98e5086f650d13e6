#include "app/preview_handlers.hpp"

#include "preview_view.hpp"

namespace morvane::desktop {
namespace {

ui::PreviewViewRecord record(PreviewView view) { return {view.zoom, view.pan_x, view.pan_y}; }

}  // namespace

void install_preview_view_handlers(ui::PreviewCanvasMath& math) {
    math.on_clamp_view([](qreal cw, qreal ch, qreal vw, qreal vh, double zoom, qreal px, qreal py) {
        return record(clamp_view({cw, ch}, {vw, vh}, zoom, px, py));
    });
    math.on_pan_view([](qreal cw, qreal ch, qreal vw, qreal vh, double zoom, qreal px, qreal py, qreal dx, qreal dy) {
        return record(pan_view({cw, ch}, {vw, vh}, zoom, px, py, dx, dy));
    });
    math.on_zoom_view_at(
        [](qreal cw, qreal ch, qreal vw, qreal vh, double zoom, qreal px, qreal py, qreal ax, qreal ay, double next) {
            return record(zoom_view_at({cw, ch}, {vw, vh}, zoom, px, py, ax, ay, next));
        });
}

}  // namespace morvane::desktop
