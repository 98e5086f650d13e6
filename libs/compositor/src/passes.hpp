// Recording of the full-screen passes: the uniform blocks they read and one render pass per
// step, between the canvas and the offscreen targets a, b and c.
#pragma once

#include <array>
#include <optional>

#include "frame_resources.hpp"
#include "layer_uniforms.hpp"
#include "lut_cache.hpp"
#include "pass_pipelines.hpp"
#include "pass_plan.hpp"

namespace morvane::compositor::detail {

// std140 blocks of the pass programs.
struct EffectUniforms {  // effects and transitions alike
    Vec4 texel_size;     // 1 / width, 1 / height (a side of 0 taken as 1)
    Vec4 params;         // first value or progress
};
struct GradeUniforms {
    Vec4 grade0;  // exposure, brightness, contrast, saturation
    Vec4 grade1;  // temperature, tint
};
struct LutUniforms {
    Vec4 params0;  // intensity 0..1, size
    Vec4 domain_lo;
    Vec4 domain_scale;  // 1 / (max - min)
};
static_assert(sizeof(EffectUniforms) == 32);
static_assert(sizeof(GradeUniforms) == 32);
static_assert(sizeof(LutUniforms) == 48);

EffectUniforms effect_uniforms(std::uint32_t width, std::uint32_t height, float value);
GradeUniforms grade_uniforms(const ColorGrade& grade);
LutUniforms lut_uniforms(float intensity, const LutTexture& lut);

// What a step reads beyond its targets.
struct PassData {
    const ColorGrade* grade = nullptr;  // CanvasGrade
    const LutTexture* lut = nullptr;    // Lut
};

// Records one full-screen pass of `step` from `input` (and `second`, the incoming layer of a
// transition) into `output`, which is cleared first except for the blending copy. A blur step
// writes every texel of `output` from a compute program instead.
Result<void> record_pass(FrameResources& frame, const PassPipelines& pipelines, const PassStep& step, Texture& input,
                         Texture* second, Texture& output, const PassData& data);

}  // namespace morvane::compositor::detail
