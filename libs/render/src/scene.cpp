#include "morvane/render/scene.hpp"

#include <cmath>
#include <limits>

namespace morvane::render {
namespace {

std::uint32_t scaled_side(std::uint32_t side, float f) {
    const float exact = std::round(static_cast<float>(side) * f);
    if (!(exact >= 1.0f)) {
        return 1;
    }
    if (exact >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(exact);
}

void scale_shape(ShapeSdf& shape, float f) {
    if (auto* rect = std::get_if<compositor::RoundedRect>(&shape)) {
        rect->radius *= f;
    } else if (auto* star = std::get_if<compositor::Star>(&shape)) {
        star->rounding *= f;
    }
}

void offset_layer(SceneLayer& layer, float dx, float dy) {
    layer.position.x += dx;
    layer.position.y += dy;
    if (auto* transition = std::get_if<content::Transition>(&layer.content)) {
        offset_layer(*transition->from, dx, dy);
        offset_layer(*transition->to, dx, dy);
    }
}

struct Lengths {
    float f;
    void operator()(content::Shape& shape) const {
        shape.margin *= f;
        if (shape.stroke) shape.stroke->width *= f;
        scale_shape(shape.shape, f);
    }
    void operator()(content::Path& path) const { path.unit *= f; }
    // The sides are placed on the same canvas as the composite, so they move with it.
    void operator()(content::Transition& transition) const {
        scale_layer(*transition.from, f);
        scale_layer(*transition.to, f);
    }
    void operator()(auto&) const {}
};

bool usable(float f) { return std::isfinite(f) && f != 0.0f; }

}  // namespace

void scale_layer(SceneLayer& layer, float f) {
    layer.position.x *= f;
    layer.position.y *= f;
    if (auto* fixed = std::get_if<FixedSize>(&layer.sizing)) {
        fixed->width *= f;
        fixed->height *= f;
    } else {
        std::get<NaturalSize>(layer.sizing).scale *= f;
    }
    std::visit(Lengths{f}, layer.content);
}

void Scene::fit_within(std::uint32_t max_width, std::uint32_t max_height) {
    if (width == 0 || height == 0 || max_width == 0 || max_height == 0) {
        return;
    }
    float f = static_cast<float>(max_width) / static_cast<float>(width);
    const float by_height = static_cast<float>(max_height) / static_cast<float>(height);
    f = std::isnan(f) ? by_height : std::min(f, by_height);
    if (!(f < 1.0f)) {
        return;
    }
    width = scaled_side(width, f);
    height = scaled_side(height, f);
    for (SceneLayer& layer : layers) {
        scale_layer(layer, f);
    }
}

void Scene::fit_to(std::uint32_t target_width, std::uint32_t target_height) {
    if (width == 0 || height == 0 || target_width == 0 || target_height == 0) {
        return;
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float f = std::min(static_cast<float>(target_width) / w, static_cast<float>(target_height) / h);
    if (usable(f)) {
        const float dx = (static_cast<float>(target_width) - w * f) / 2.0f;
        const float dy = (static_cast<float>(target_height) - h * f) / 2.0f;
        for (SceneLayer& layer : layers) {
            scale_layer(layer, f);
            offset_layer(layer, dx, dy);
        }
    }
    width = target_width;
    height = target_height;
}

}  // namespace morvane::render
