#include "passes.hpp"

#include <cassert>
#include <string>

namespace morvane::compositor::detail {

namespace {

float inverse_side(std::uint32_t side) { return 1.0f / static_cast<float>(side == 0 ? 1 : side); }

VkImageView sampled(FrameResources& frame, Texture& texture) {
    texture.transition(frame.cmd(), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    return texture.view();
}

}  // namespace

EffectUniforms effect_uniforms(std::uint32_t width, std::uint32_t height, float value) {
    return {{inverse_side(width), inverse_side(height), 0, 0}, {value, 0, 0, 0}};
}

GradeUniforms grade_uniforms(const ColorGrade& g) {
    return {{g.exposure, g.brightness, g.contrast, g.saturation}, {g.temperature, g.tint, 0, 0}};
}

LutUniforms lut_uniforms(float intensity, const LutTexture& lut) {
    LutUniforms block{{clamp_intensity(intensity), static_cast<float>(lut.size), 0, 0}, {}, {}};
    for (std::size_t i = 0; i < 3; ++i) {
        block.domain_lo[i] = lut.domain_min[i];
        block.domain_scale[i] = 1.0f / (lut.domain_max[i] - lut.domain_min[i]);
    }
    return block;
}

namespace {

// One running sum per row (horizontal) or column (vertical) of the output.
Result<void> record_blur(FrameResources& frame, const PassPipelines& pipelines, const PassStep& step, Texture& input,
                         Texture& output) {
    const PassProgram program = step.program;
    const auto set = frame.descriptor_set(pipelines.set_layout(PassLayout::Blur));
    if (!set) {
        return std::unexpected(set.error());
    }
    const auto uniforms = frame.uniform(effect_uniforms(output.width(), output.height(), step.value));
    if (!uniforms) {
        return std::unexpected(uniforms.error());
    }
    const VkCommandBuffer cmd = frame.cmd();
    DescriptorWriter(*set)
        .image(0, sampled(frame, input))
        .sampler(1, pipelines.sampler())
        .uniform(2, *uniforms)
        .storage_image(3, output.view())
        .commit(frame.device());
    frame.device().name(*set, VK_OBJECT_TYPE_DESCRIPTOR_SET, "morvane.effect.bg");
    // Every texel is written, so what the target held is not kept.
    output.transition(cmd, VK_IMAGE_LAYOUT_GENERAL, true);
    frame.begin_label(step_pass_label(step));
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_COMPUTE, pipelines.pipeline(program));
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_COMPUTE, pipelines.pipeline_layout(program), 0, 1, &*set, 0,
                            nullptr);
    const std::uint32_t lines = program == PassProgram::BlurH ? output.height() : output.width();
    vkCmdDispatch(cmd, (lines + BLUR_GROUP_LINES - 1) / BLUR_GROUP_LINES, 1, 1);
    frame.end_label();
    return {};
}

}  // namespace

Result<void> record_pass(FrameResources& frame, const PassPipelines& pipelines, const PassStep& step, Texture& input,
                         Texture* second, Texture& output, const PassData& data) {
    assert(step.kind == StepKind::Pass && &input != &output && second != &output);
    const PassProgram program = step.program;
    const PassLayout layout = PassPipelines::layout_of(program);
    if (layout == PassLayout::Blur) {
        return record_blur(frame, pipelines, step, input, output);
    }
    const auto made_set = frame.descriptor_set(pipelines.set_layout(layout));
    if (!made_set) {
        return std::unexpected(made_set.error());
    }
    const VkDescriptorSet set = *made_set;
    const VkSampler sampler = pipelines.sampler();
    // Every uniform block of the pass, taken before anything is written.
    Result<HostRing::Slice> uniforms = HostRing::Slice{};
    switch (layout) {
        case PassLayout::Effect:
            assert(program != PassProgram::CanvasGrade || data.grade != nullptr);
            uniforms = program == PassProgram::CanvasGrade
                           ? frame.uniform(grade_uniforms(*data.grade))
                           : frame.uniform(effect_uniforms(output.width(), output.height(), step.value));
            break;
        case PassLayout::Transition:
            uniforms = frame.uniform(effect_uniforms(output.width(), output.height(), step.value));
            break;
        case PassLayout::Lut:
            assert(data.lut != nullptr);
            uniforms = frame.uniform(lut_uniforms(step.value, *data.lut));
            break;
        case PassLayout::Blit:
        case PassLayout::Blur: break;
    }
    if (!uniforms) {
        return std::unexpected(uniforms.error());
    }
    DescriptorWriter writer(set);
    writer.image(0, sampled(frame, input));
    std::string_view set_label;
    switch (layout) {
        case PassLayout::Effect:
            writer.sampler(1, sampler).uniform(2, *uniforms);
            set_label = program == PassProgram::CanvasGrade ? "morvane.canvas_grade.bg" : "morvane.effect.bg";
            break;
        case PassLayout::Transition:
            assert(second != nullptr);
            writer.image(1, sampled(frame, *second)).sampler(2, sampler).uniform(3, *uniforms);
            set_label = "morvane.transition.bg";
            break;
        case PassLayout::Blit:
            writer.sampler(1, sampler);
            set_label = program == PassProgram::Blit ? "morvane.blit.bg" : "morvane.blit_replace.bg";
            break;
        case PassLayout::Lut:
            writer.sampler(1, sampler).image(2, data.lut->texture.view()).sampler(3, sampler).uniform(4, *uniforms);
            set_label = "morvane.lut.bg";
            break;
        case PassLayout::Blur: break;
    }
    writer.commit(frame.device());
    frame.device().name(set, VK_OBJECT_TYPE_DESCRIPTOR_SET, set_label);

    // Only the blending copy keeps what the target holds; every other pass starts from clear.
    const std::optional<VkClearColorValue> clear =
        program == PassProgram::Blit ? std::nullopt : std::optional<VkClearColorValue>(VkClearColorValue{});
    begin_pass(frame, output, clear, step_pass_label(step));
    const VkCommandBuffer cmd = frame.cmd();
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines.pipeline(program));
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines.pipeline_layout(program), 0, 1, &set, 0,
                            nullptr);
    vkCmdDraw(cmd, 6, 1, 0, 0);
    end_pass(frame);
    return {};
}

}  // namespace morvane::compositor::detail
