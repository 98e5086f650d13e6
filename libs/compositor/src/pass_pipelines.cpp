#include "pass_pipelines.hpp"

#include "layer_pipelines.hpp"

namespace morvane::compositor::detail {

namespace {

constexpr std::uint32_t fullscreen_vert[] = {
#include "fullscreen_vert.spv.inc"
};
constexpr std::uint32_t blur_h_frag[] = {
#include "blur_h_frag.spv.inc"
};
constexpr std::uint32_t blur_v_frag[] = {
#include "blur_v_frag.spv.inc"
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
};

struct ProgramTable {
    PassLayout layout;
    ShaderCode fragment;
    Blend blend;
};

// In the order of PassProgram. Every pass but the replacing copy blends premultiplied
// source-over; into a freshly cleared target that leaves the program's output as it is.
const ProgramTable PROGRAMS[PASS_PROGRAM_COUNT] = {
    {PassLayout::Effect, shader_code(blur_h_frag), Blend::Premultiplied},
    {PassLayout::Effect, shader_code(blur_v_frag), Blend::Premultiplied},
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

PassPipelines::PassPipelines(DevicePtr device) : device_(std::move(device)) {
    sampler_ = create_linear_sampler(*device_, "morvane.effect.sampler");
    for (std::size_t i = 0; i < PASS_LAYOUT_COUNT; ++i) {
        set_layouts_[i] = create_set_layout(*device_, LAYOUTS[i].label, LAYOUTS[i].bindings, VK_SHADER_STAGE_FRAGMENT_BIT);
    }
    for (std::size_t i = 0; i < PASS_PROGRAM_COUNT; ++i) {
        const ProgramTable& program = PROGRAMS[i];
        const std::string label(program_label(static_cast<PassProgram>(i)));
        create_pipeline(*device_,
                        {label.c_str(), set_layout(program.layout), shader_code(fullscreen_vert), program.fragment,
                         program.blend},
                        pipeline_layouts_[i], pipelines_[i]);
    }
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
