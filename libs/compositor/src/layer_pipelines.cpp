#include "layer_pipelines.hpp"

#include <vector>

namespace morvane::compositor::detail {

namespace {

constexpr std::uint32_t yuv_vert[] = {
#include "yuv_vert.spv.inc"
};
constexpr std::uint32_t yuv_frag[] = {
#include "yuv_frag.spv.inc"
};
constexpr std::uint32_t yuv_fx_vert[] = {
#include "yuv_fx_vert.spv.inc"
};
constexpr std::uint32_t yuv_fx_frag[] = {
#include "yuv_fx_frag.spv.inc"
};
constexpr std::uint32_t rgba_vert[] = {
#include "rgba_vert.spv.inc"
};
constexpr std::uint32_t rgba_frag[] = {
#include "rgba_frag.spv.inc"
};
constexpr std::uint32_t rgba_fx_vert[] = {
#include "rgba_fx_vert.spv.inc"
};
constexpr std::uint32_t rgba_fx_frag[] = {
#include "rgba_fx_frag.spv.inc"
};
constexpr std::uint32_t solid_vert[] = {
#include "solid_vert.spv.inc"
};
constexpr std::uint32_t solid_frag[] = {
#include "solid_frag.spv.inc"
};
constexpr std::uint32_t shape_vert[] = {
#include "shape_vert.spv.inc"
};
constexpr std::uint32_t shape_frag[] = {
#include "shape_frag.spv.inc"
};

struct ProgramTable {
    const char* pipeline_label;
    const char* layout_label;
    std::vector<Binding> bindings;  // binding i is the i-th entry
    ShaderCode vertex;
    ShaderCode fragment;
    Blend blend;
};

using enum Binding;
// In the order of LayerProgram. Videos, solids and shapes produce straight alpha; bitmaps are
// premultiplied end to end.
const ProgramTable PROGRAMS[LAYER_PROGRAM_COUNT] = {
    {"morvane.yuv",
     "morvane.yuv.bgl",
     {Texture, Texture, Texture, Sampler, Uniform},
     shader_code(yuv_vert),
     shader_code(yuv_frag),
     Blend::StraightAlpha},
    {"morvane.yuv_fx",
     "morvane.yuv_fx.bgl",
     {Texture, Texture, Texture, Sampler, Uniform, Uniform},
     shader_code(yuv_fx_vert),
     shader_code(yuv_fx_frag),
     Blend::StraightAlpha},
    {"morvane.rgba",
     "morvane.rgba.bgl",
     {Texture, Sampler, Uniform},
     shader_code(rgba_vert),
     shader_code(rgba_frag),
     Blend::Premultiplied},
    {"morvane.rgba_fx",
     "morvane.rgba_fx.bgl",
     {Texture, Sampler, Uniform, Uniform},
     shader_code(rgba_fx_vert),
     shader_code(rgba_fx_frag),
     Blend::Premultiplied},
    {"morvane.solid",
     "morvane.solid.bgl",
     {Uniform},
     shader_code(solid_vert),
     shader_code(solid_frag),
     Blend::StraightAlpha},
    {"morvane.sdf",
     "morvane.sdf.bgl",
     {Uniform},
     shader_code(shape_vert),
     shader_code(shape_frag),
     Blend::StraightAlpha},
};

// Destroys a shader module once its pipeline is made (or was refused).
struct ModuleGuard {
    const Device& device;
    VkShaderModule module = VK_NULL_HANDLE;
    ~ModuleGuard() { vkDestroyShaderModule(device.device, module, nullptr); }
};

Result<void> create_module(ModuleGuard& guard, ShaderCode code, const char* label) {
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = code.size_bytes;
    info.pCode = code.words;
    if (auto ok =
            check(vkCreateShaderModule(guard.device.device, &info, nullptr, &guard.module), "vkCreateShaderModule");
        !ok) {
        guard.module = VK_NULL_HANDLE;
        return ok;
    }
    guard.device.name(guard.module, VK_OBJECT_TYPE_SHADER_MODULE, label);
    return {};
}

Result<void> create_pipeline_layout(const Device& device, const char* label, VkDescriptorSetLayout set_layout,
                                    VkPipelineLayout& layout) {
    VkPipelineLayoutCreateInfo layout_info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    layout_info.setLayoutCount = 1;
    layout_info.pSetLayouts = &set_layout;
    if (auto ok =
            check(vkCreatePipelineLayout(device.device, &layout_info, nullptr, &layout), "vkCreatePipelineLayout");
        !ok) {
        layout = VK_NULL_HANDLE;
        return ok;
    }
    device.name(layout, VK_OBJECT_TYPE_PIPELINE_LAYOUT, label);
    return {};
}

}  // namespace

Result<VkDescriptorSetLayout> create_set_layout(const Device& device, const char* label, std::span<const Binding> kinds,
                                                VkShaderStageFlags image_stages, VkShaderStageFlags uniform_stages) {
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    std::uint32_t index = 0;
    for (Binding kind : kinds) {
        VkDescriptorSetLayoutBinding binding{};
        binding.binding = index++;
        binding.descriptorCount = 1;
        binding.stageFlags = image_stages;
        switch (kind) {
            case Binding::Texture: binding.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE; break;
            case Binding::StorageImage: binding.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_IMAGE; break;
            case Binding::Sampler: binding.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER; break;
            case Binding::Uniform:
                binding.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
                binding.stageFlags = uniform_stages;
                break;
        }
        bindings.push_back(binding);
    }
    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.bindingCount = static_cast<std::uint32_t>(bindings.size());
    info.pBindings = bindings.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    if (auto ok =
            check(vkCreateDescriptorSetLayout(device.device, &info, nullptr, &layout), "vkCreateDescriptorSetLayout");
        !ok) {
        return std::unexpected(ok.error());
    }
    device.name(layout, VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, label);
    return layout;
}

VkPipelineColorBlendAttachmentState blend_state(Blend blend) {
    VkPipelineColorBlendAttachmentState state{};
    state.colorWriteMask =
        VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    if (blend == Blend::Replace) {
        return state;
    }
    state.blendEnable = VK_TRUE;
    state.srcColorBlendFactor = blend == Blend::StraightAlpha ? VK_BLEND_FACTOR_SRC_ALPHA : VK_BLEND_FACTOR_ONE;
    state.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    state.colorBlendOp = VK_BLEND_OP_ADD;
    state.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    state.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    state.alphaBlendOp = VK_BLEND_OP_ADD;
    return state;
}

Result<void> create_pipeline(const Device& device, const PipelineSpec& spec, VkPipelineLayout& layout,
                             VkPipeline& pipeline) {
    if (auto ok = create_pipeline_layout(device, spec.label, spec.set_layout, layout); !ok) {
        return ok;
    }
    ModuleGuard vertex{device};
    ModuleGuard fragment{device};
    if (auto ok = create_module(vertex, spec.vertex, spec.label); !ok) {
        return ok;
    }
    if (auto ok = create_module(fragment, spec.fragment, spec.label); !ok) {
        return ok;
    }
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO,
                 nullptr,
                 0,
                 VK_SHADER_STAGE_VERTEX_BIT,
                 vertex.module,
                 "main",
                 nullptr};
    stages[1] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO,
                 nullptr,
                 0,
                 VK_SHADER_STAGE_FRAGMENT_BIT,
                 fragment.module,
                 "main",
                 nullptr};

    VkPipelineVertexInputStateCreateInfo vertex_input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    const VkPipelineColorBlendAttachmentState attachment = blend_state(spec.blend);
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blend.attachmentCount = 1;
    blend.pAttachments = &attachment;
    const VkDynamicState dynamic_states[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamic_states;
    VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachmentFormats = &TARGET_FORMAT;

    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.pNext = &rendering;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertex_input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = layout;
    if (auto ok = check(vkCreateGraphicsPipelines(device.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline),
                        "vkCreateGraphicsPipelines");
        !ok) {
        pipeline = VK_NULL_HANDLE;
        return ok;
    }
    device.name(pipeline, VK_OBJECT_TYPE_PIPELINE, spec.label);
    return {};
}

Result<void> create_compute_pipeline(const Device& device, const char* label, VkDescriptorSetLayout set_layout,
                                     ShaderCode code, VkPipelineLayout& layout, VkPipeline& pipeline) {
    if (auto ok = create_pipeline_layout(device, label, set_layout, layout); !ok) {
        return ok;
    }
    ModuleGuard module{device};
    if (auto ok = create_module(module, code, label); !ok) {
        return ok;
    }
    VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    info.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO,
                  nullptr,
                  0,
                  VK_SHADER_STAGE_COMPUTE_BIT,
                  module.module,
                  "main",
                  nullptr};
    info.layout = layout;
    if (auto ok = check(vkCreateComputePipelines(device.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline),
                        "vkCreateComputePipelines");
        !ok) {
        pipeline = VK_NULL_HANDLE;
        return ok;
    }
    device.name(pipeline, VK_OBJECT_TYPE_PIPELINE, label);
    return {};
}

Result<VkSampler> create_linear_sampler(const Device& device, const char* label) {
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = VK_FILTER_LINEAR;
    info.minFilter = VK_FILTER_LINEAR;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.maxAnisotropy = 1.0f;
    info.minLod = 0.0f;
    info.maxLod = 32.0f;
    VkSampler sampler = VK_NULL_HANDLE;
    if (auto ok = check(vkCreateSampler(device.device, &info, nullptr, &sampler), "vkCreateSampler"); !ok) {
        return std::unexpected(ok.error());
    }
    device.name(sampler, VK_OBJECT_TYPE_SAMPLER, label);
    return sampler;
}

Result<std::unique_ptr<LayerPipelines>> LayerPipelines::create(DevicePtr device) {
    // What was made before a refusal is destroyed with the half-built set.
    std::unique_ptr<LayerPipelines> made(new LayerPipelines(std::move(device)));
    const Device& d = *made->device_;
    for (std::size_t i = 0; i < LAYER_PROGRAM_COUNT; ++i) {
        auto layout = create_set_layout(d, PROGRAMS[i].layout_label, PROGRAMS[i].bindings, VK_SHADER_STAGE_FRAGMENT_BIT,
                                        VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
        if (!layout) {
            return std::unexpected(layout.error());
        }
        made->set_layouts_[i] = *layout;
    }
    for (std::size_t i = 0; i < LAYER_PROGRAM_COUNT; ++i) {
        const ProgramTable& program = PROGRAMS[i];
        if (auto ok = create_pipeline(
                d, {program.pipeline_label, made->set_layouts_[i], program.vertex, program.fragment, program.blend},
                made->pipeline_layouts_[i], made->pipelines_[i]);
            !ok) {
            return std::unexpected(ok.error());
        }
    }
    auto sampler = create_linear_sampler(d, "morvane.sampler");
    if (!sampler) {
        return std::unexpected(sampler.error());
    }
    made->sampler_ = *sampler;
    return made;
}

LayerPipelines::~LayerPipelines() {
    const VkDevice device = device_->device;
    vkDestroySampler(device, sampler_, nullptr);
    for (std::size_t i = 0; i < LAYER_PROGRAM_COUNT; ++i) {
        vkDestroyPipeline(device, pipelines_[i], nullptr);
        vkDestroyPipelineLayout(device, pipeline_layouts_[i], nullptr);
        vkDestroyDescriptorSetLayout(device, set_layouts_[i], nullptr);
    }
}

}  // namespace morvane::compositor::detail
