#include "layer_uniforms.hpp"

#include <cmath>
#include <numbers>

namespace morvane::compositor::detail {

Placement place(const Layer& layer, float canvas_width, float canvas_height, std::uint8_t quarter_turns) {
    // A negative zero counts as zero; the frame's own quarter turns add to the layer's angle.
    float theta = layer.rotation == 0.0f ? 0.0f : layer.rotation;
    theta += static_cast<float>(quarter_turns % 4) * std::numbers::pi_v<float> / 2.0f;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const float w = layer.width;
    const float h = layer.height;
    Placement p;
    p.linear = {2.0f * w * c / canvas_width, -2.0f * w * s / canvas_height, -2.0f * h * s / canvas_width,
                -2.0f * h * c / canvas_height};
    p.trans_opacity = {2.0f * layer.x / canvas_width - 1.0f, 1.0f - 2.0f * layer.y / canvas_height, layer.opacity,
                       0.0f};
    return p;
}

GradeVectors grade_vectors(const std::optional<ColorGrade>& grade) {
    if (!grade) {
        return {};
    }
    const ColorGrade& g = *grade;
    const float values[] = {g.brightness, g.contrast, g.saturation, g.exposure, g.temperature, g.tint};
    bool active = false;
    for (float v : values) {
        active = active || !(v == 0.0f);  // NaN compares unequal to everything
    }
    if (!active) {
        return {};
    }
    return {{g.brightness, g.contrast, g.saturation, 1.0f}, {g.exposure, g.temperature, g.tint, 0.0f}};
}

bool needs_effects(const Layer& layer) { return layer.mask.has_value() || layer.chroma_key.has_value(); }

EffectsBlock effects_block(const Layer& layer) {
    EffectsBlock block{};
    if (layer.mask) {
        block.mask = {static_cast<float>(layer.mask->kind), layer.mask->feather, static_cast<float>(layer.mask->invert),
                      1.0f};
    }
    if (layer.chroma_key) {
        const LayerChromaKey& key = *layer.chroma_key;
        block.chroma = {key.r, key.g, key.b, 1.0f};
        block.chroma_params = {key.strength, key.shadow, 0.0f, 0.0f};
    }
    block.half = {layer.width / 2.0f, layer.height / 2.0f, 0.0f, 0.0f};
    return block;
}

Vec4 coded_uv_rect(const UvRect& uv, const VideoFrameView& frame) {
    const float cw = static_cast<float>(frame.coded_width);
    const float ch = static_cast<float>(frame.coded_height);
    const float sx = static_cast<float>(frame.visible.width) / cw;
    const float sy = static_cast<float>(frame.visible.height) / ch;
    const float ox = static_cast<float>(frame.visible.x) / cw;
    const float oy = static_cast<float>(frame.visible.y) / ch;
    return {uv.u0 * sx + ox, uv.v0 * sy + oy, uv.u1 * sx + ox, uv.v1 * sy + oy};
}

Vec4 yuv_coeffs(YuvMatrix matrix, bool full_range, float plane_mode) {
    float kr = 0.2126f;  // BT.709, also for an unknown matrix
    float kb = 0.0722f;
    if (matrix == YuvMatrix::Bt601) {
        kr = 0.299f;
        kb = 0.114f;
    } else if (matrix == YuvMatrix::Bt2020) {
        kr = 0.2627f;
        kb = 0.0593f;
    }
    return {kr, kb, full_range ? 1.0f : 0.0f, plane_mode};
}

Vec4 color_vec(const Rgba& color) {
    return {color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f};
}

}  // namespace morvane::compositor::detail
