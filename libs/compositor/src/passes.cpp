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

void record_pass(FrameResources& frame, const PassPipelines& pipelines, const PassStep& step, Texture& input,
                 Texture* second, Texture& output, const PassData& data) {
    assert(step.kind == StepKind::Pass && &input != &output && second != &output);
    const PassProgram program = step.program;
    const PassLayout layout = PassPipelines::layout_of(program);
    const VkDescriptorSet set = frame.descriptor_set(pipelines.set_layout(layout));
    const VkSampler sampler = pipelines.sampler();
    DescriptorWriter writer(set);
    writer.image(0, sampled(frame, input));
    std::string_view set_label;
    switch (layout) {
        case PassLayout::Effect:
            if (program == PassProgram::CanvasGrade) {
                assert(data.grade != nullptr);
                writer.sampler(1, sampler).uniform(2, frame.uniform(grade_uniforms(*data.grade)));
                set_label = "morvane.canvas_grade.bg";
            } else {
                writer.sampler(1, sampler).uniform(
                    2, frame.uniform(effect_uniforms(output.width(), output.height(), step.value)));
                set_label = "morvane.effect.bg";
            }
            break;
        case PassLayout::Transition:
            assert(second != nullptr);
            writer.image(1, sampled(frame, *second))
                .sampler(2, sampler)
                .uniform(3, frame.uniform(effect_uniforms(output.width(), output.height(), step.value)));
            set_label = "morvane.transition.bg";
            break;
        case PassLayout::Blit:
            writer.sampler(1, sampler);
            set_label = program == PassProgram::Blit ? "morvane.blit.bg" : "morvane.blit_replace.bg";
            break;
        case PassLayout::Lut:
            assert(data.lut != nullptr);
            writer.sampler(1, sampler)
                .image(2, data.lut->texture.view())
                .sampler(3, sampler)
                .uniform(4, frame.uniform(lut_uniforms(step.value, *data.lut)));
            set_label = "morvane.lut.bg";
            break;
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
}

}  // namespace morvane::compositor::detail
