#include "pass_pipelines.hpp"

#include "layer_pipelines.hpp"

namespace morvane::compositor::detail {

namespace {

constexpr std::uint32_t fullscreen_vert[] = {
#include "fullscreen_vert.spv.inc"
};
constexpr std::uint32_t blur_h_comp[] = {
#include "blur_h_comp.spv.inc"
};
constexpr std::uint32_t blur_v_comp[] = {
#include "blur_v_comp.spv.inc"
};
constexpr std::uint32_t vignette_frag[] = {
#include "vignette_frag.spv.inc"
};
constexpr std::uint32_t pixelate_frag[] = {
#include "pixelate_frag.spv.inc"
};
constexpr std::uint32_t crossfade_frag[] = {
#include "crossfade_frag.spv.inc"
};
constexpr std::uint32_t wipe_frag[] = {
#include "wipe_frag.spv.inc"
};
constexpr std::uint32_t canvas_grade_frag[] = {
#include "canvas_grade_frag.spv.inc"
};
constexpr std::uint32_t lut_frag[] = {
#include "lut_frag.spv.inc"
};
constexpr std::uint32_t blit_frag[] = {
#include "blit_frag.spv.inc"
};

struct LayoutTable {
    const char* label;
    std::vector<Binding> bindings;
};

using enum Binding;
// In the order of PassLayout.
const LayoutTable LAYOUTS[PASS_LAYOUT_COUNT] = {
    {"morvane.effect.bgl", {Texture, Sampler, Uniform}},
    {"morvane.transition.bgl", {Texture, Texture, Sampler, Uniform}},
    {"morvane.blit.bgl", {Texture, Sampler}},
    {"morvane.lut.bgl", {Texture, Sampler, Texture, Sampler, Uniform}},
    {"morvane.blur.bgl", {Texture, Sampler, Uniform, StorageImage}},
};

struct ProgramTable {
    PassLayout layout;
    ShaderCode code;  // the compute program for the blur layout, else the fragment stage
    Blend blend;
};

// In the order of PassProgram. Every pass but the replacing copy blends premultiplied
// source-over; into a freshly cleared target that leaves the program's output as it is.
const ProgramTable PROGRAMS[PASS_PROGRAM_COUNT] = {
    {PassLayout::Blur, shader_code(blur_h_comp), Blend::Replace},
    {PassLayout::Blur, shader_code(blur_v_comp), Blend::Replace},
    {PassLayout::Effect, shader_code(vignette_frag), Blend::Premultiplied},
    {PassLayout::Effect, shader_code(pixelate_frag), Blend::Premultiplied},
    {PassLayout::Transition, shader_code(crossfade_frag), Blend::Premultiplied},
    {PassLayout::Transition, shader_code(wipe_frag), Blend::Premultiplied},
    {PassLayout::Effect, shader_code(canvas_grade_frag), Blend::Premultiplied},
    {PassLayout::Lut, shader_code(lut_frag), Blend::Premultiplied},
    {PassLayout::Blit, shader_code(blit_frag), Blend::Premultiplied},
    {PassLayout::Blit, shader_code(blit_frag), Blend::Replace},
};

}  // namespace

PassLayout PassPipelines::layout_of(PassProgram program) noexcept {
    return PROGRAMS[static_cast<std::size_t>(program)].layout;
}

Result<std::unique_ptr<PassPipelines>> PassPipelines::create(DevicePtr device) {
    // What was made before a refusal is destroyed with the half-built set.
    std::unique_ptr<PassPipelines> made(new PassPipelines(std::move(device)));
    const Device& d = *made->device_;
    auto sampler = create_linear_sampler(d, "morvane.effect.sampler");
    if (!sampler) {
        return std::unexpected(sampler.error());
    }
    made->sampler_ = *sampler;
    for (std::size_t i = 0; i < PASS_LAYOUT_COUNT; ++i) {
        const VkShaderStageFlags stages =
            static_cast<PassLayout>(i) == PassLayout::Blur ? VK_SHADER_STAGE_COMPUTE_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        auto layout = create_set_layout(d, LAYOUTS[i].label, LAYOUTS[i].bindings, stages, stages);
        if (!layout) {
            return std::unexpected(layout.error());
        }
        made->set_layouts_[i] = *layout;
    }
    for (std::size_t i = 0; i < PASS_PROGRAM_COUNT; ++i) {
        const ProgramTable& program = PROGRAMS[i];
        const std::string label(program_label(static_cast<PassProgram>(i)));
        const VkDescriptorSetLayout set_layout = made->set_layout(program.layout);
        auto ok = program.layout == PassLayout::Blur
                      ? create_compute_pipeline(d, label.c_str(), set_layout, program.code, made->pipeline_layouts_[i],
                                                made->pipelines_[i])
                      : create_pipeline(
                            d, {label.c_str(), set_layout, shader_code(fullscreen_vert), program.code, program.blend},
                            made->pipeline_layouts_[i], made->pipelines_[i]);
        if (!ok) {
            return std::unexpected(ok.error());
        }
    }
    return made;
}

PassPipelines::~PassPipelines() {
    const VkDevice device = device_->device;
    for (std::size_t i = 0; i < PASS_PROGRAM_COUNT; ++i) {
        vkDestroyPipeline(device, pipelines_[i], nullptr);
        vkDestroyPipelineLayout(device, pipeline_layouts_[i], nullptr);
    }
    for (VkDescriptorSetLayout layout : set_layouts_) {
        vkDestroyDescriptorSetLayout(device, layout, nullptr);
    }
    vkDestroySampler(device, sampler_, nullptr);
}

}  // namespace morvane::compositor::detail
