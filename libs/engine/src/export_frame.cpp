#include "morvane/engine/export_frame.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace morvane::engine {
namespace {

using models::CanvasAspect;

std::uint32_t even_side(std::uint32_t side) noexcept {
    const std::uint32_t even = side & ~std::uint32_t{1};
    return even > 2 ? even : 2;
}

// A preset aspect a:b: the short side is 1080 and the long side follows the ratio, made even.
std::pair<std::uint32_t, std::uint32_t> preset_size(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t shorter = a < b ? a : b;
    const std::uint32_t longer = a < b ? b : a;
    const float exact = std::round(static_cast<float>(longer) * 1080.0f / static_cast<float>(shorter));
    std::uint32_t side = 0;
    if (exact >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) {
        side = std::numeric_limits<std::uint32_t>::max();
    } else if (exact > 0.0f) {
        side = static_cast<std::uint32_t>(exact);
    }
    side = even_side(side);
    return a >= b ? std::pair{side, 1080u} : std::pair{1080u, side};
}

// The frame of the visual media with the largest area among the media the timeline's clips show
// (images and sound-only media do not count), or 1920x1080 when there is none.
std::pair<std::uint32_t, std::uint32_t> automatic_size(const models::Project& project) {
    const models::MediaSource* largest = nullptr;
    std::uint64_t largest_area = 0;
    for (const models::TrackId lane : project.timeline.order) {
        const models::Track* track = project.timeline.track(lane);
        if (track == nullptr || track->kind == models::TrackKind::Audio) {
            continue;
        }
        for (const auto& [id, clip] : track->clips) {
            const auto* content = clip.content.media();
            const models::MediaSource* media = content == nullptr ? nullptr : project.media(content->media);
            if (media == nullptr || media->is_image || (media->width == 0 && media->has_audio)) {
                continue;
            }
            const std::uint64_t area = std::uint64_t{media->width} * media->height;
            if (largest == nullptr || area > largest_area) {
                largest = media;
                largest_area = area;
            }
        }
    }
    if (largest == nullptr) {
        return {1920, 1080};
    }
    return {even_side(largest->width), even_side(largest->height)};
}

std::pair<std::uint32_t, std::uint32_t> canvas_size(const models::Project& project) {
    switch (project.timeline.canvas.aspect) {
        case CanvasAspect::Wide16x9: return preset_size(16, 9);
        case CanvasAspect::Tall9x16: return preset_size(9, 16);
        case CanvasAspect::Square1x1: return preset_size(1, 1);
        case CanvasAspect::Portrait4x5: return preset_size(4, 5);
        case CanvasAspect::Cinema21x9: return preset_size(21, 9);
        case CanvasAspect::Auto: break;
    }
    return automatic_size(project);
}

}  // namespace

ExportFrameFormat export_frame_format(const models::Project& project) {
    const auto [width, height] = canvas_size(project);
    return ExportFrameFormat{width, height, project.timeline.frame_rate};
}

ExportFrameFormat even_frame_size(ExportFrameFormat format) noexcept {
    format.width = even_side(format.width);
    format.height = even_side(format.height);
    return format;
}

}  // namespace morvane::engine
