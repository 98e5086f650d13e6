#include <cmath>
#include <limits>

#include "morvane/models/project.hpp"

namespace morvane::models {
namespace {

// A preset aspect a:b: the short side is 1080 and the long side follows the ratio, made even.
CanvasSize preset_size(std::uint32_t a, std::uint32_t b) {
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
    return a >= b ? CanvasSize{side, 1080} : CanvasSize{1080, side};
}

// The first candidate in lane order stays unless a later one is strictly larger, so equal areas
// keep the one met first.
CanvasSize automatic_size(const Project& project) {
    const MediaSource* largest = nullptr;
    std::uint64_t largest_area = 0;
    for (const TrackId lane : project.timeline.order) {
        const Track* track = project.timeline.track(lane);
        if (track == nullptr || track->kind == TrackKind::Audio) {
            continue;
        }
        for (const auto& [id, clip] : track->clips) {
            const auto* content = clip.content.media();
            const MediaSource* media = content == nullptr ? nullptr : project.media(content->media);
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

}  // namespace

std::uint32_t even_side(std::uint32_t side) noexcept {
    const std::uint32_t even = side & ~std::uint32_t{1};
    return even > 2 ? even : 2;
}

CanvasSize Project::canvas_size() const {
    switch (timeline.canvas.aspect) {
        case CanvasAspect::Wide16x9: return preset_size(16, 9);
        case CanvasAspect::Tall9x16: return preset_size(9, 16);
        case CanvasAspect::Square1x1: return preset_size(1, 1);
        case CanvasAspect::Portrait4x5: return preset_size(4, 5);
        case CanvasAspect::Cinema21x9: return preset_size(21, 9);
        case CanvasAspect::Auto: break;
    }
    return automatic_size(*this);
}

}  // namespace morvane::models
