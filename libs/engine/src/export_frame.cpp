#include "morvane/engine/export_frame.hpp"

namespace morvane::engine {

ExportFrameFormat export_frame_format(const models::Project& project) {
    const models::CanvasSize canvas = project.canvas_size();
    return ExportFrameFormat{canvas.width, canvas.height, project.timeline.frame_rate};
}

ExportFrameFormat even_frame_size(ExportFrameFormat format) noexcept {
    format.width = models::even_side(format.width);
    format.height = models::even_side(format.height);
    return format;
}

}  // namespace morvane::engine
