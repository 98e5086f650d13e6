// The six layer programs: their descriptor-set layouts, pipelines and the shared layer sampler,
// built once per compositor.
#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "resources.hpp"

namespace morvane::compositor::detail {

enum class LayerProgram : std::uint8_t { Yuv, YuvFx, Rgba, RgbaFx, Solid, Sdf };
inline constexpr std::size_t LAYER_PROGRAM_COUNT = 6;

enum class Blend : std::uint8_t { StraightAlpha, Premultiplied, Replace };

// Every pipeline draws into this format (canvas and offscreen targets alike).
inline constexpr VkFormat TARGET_FORMAT = VK_FORMAT_R8G8B8A8_UNORM;

VkPipelineColorBlendAttachmentState blend_state(Blend blend);

// One descriptor of a set layout; binding i is the i-th entry of a list.
enum class Binding : std::uint8_t { Texture, Sampler, Uniform, StorageImage };

// Images and samplers are read by `image_stages`; uniforms by `uniform_stages`.
Result<VkDescriptorSetLayout> create_set_layout(const Device& device, const char* label,
                                                std::span<const Binding> bindings, VkShaderStageFlags image_stages,
                                                VkShaderStageFlags uniform_stages);

struct ShaderCode {
    const std::uint32_t* words;
    std::size_t size_bytes;
};

// A graphics pipeline drawing six vertices without vertex buffers into one TARGET_FORMAT
// attachment with dynamic rendering; viewport and scissor are set per pass. The pipeline
// layout has the one set layout at set 0 and carries the same label.
struct PipelineSpec {
    const char* label;
    VkDescriptorSetLayout set_layout;
    ShaderCode vertex;
    ShaderCode fragment;
    Blend blend;
};
Result<void> create_pipeline(const Device& device, const PipelineSpec& spec, VkPipelineLayout& layout,
                             VkPipeline& pipeline);

// A compute pipeline of one program, its layout having the one set layout at set 0.
Result<void> create_compute_pipeline(const Device& device, const char* label, VkDescriptorSetLayout set_layout,
                                     ShaderCode code, VkPipelineLayout& layout, VkPipeline& pipeline);

class LayerPipelines {
public:
    static Result<std::unique_ptr<LayerPipelines>> create(DevicePtr device);
    ~LayerPipelines();
    LayerPipelines(const LayerPipelines&) = delete;
    LayerPipelines& operator=(const LayerPipelines&) = delete;

    VkDescriptorSetLayout set_layout(LayerProgram program) const { return set_layouts_[index(program)]; }
    VkPipelineLayout pipeline_layout(LayerProgram program) const { return pipeline_layouts_[index(program)]; }
    VkPipeline pipeline(LayerProgram program) const { return pipelines_[index(program)]; }
    VkSampler sampler() const { return sampler_; }

private:
    explicit LayerPipelines(DevicePtr device) : device_(std::move(device)) {}
    static std::size_t index(LayerProgram p) { return static_cast<std::size_t>(p); }

    DevicePtr device_;
    std::array<VkDescriptorSetLayout, LAYER_PROGRAM_COUNT> set_layouts_{};
    std::array<VkPipelineLayout, LAYER_PROGRAM_COUNT> pipeline_layouts_{};
    std::array<VkPipeline, LAYER_PROGRAM_COUNT> pipelines_{};
    VkSampler sampler_ = VK_NULL_HANDLE;
};

// Clamp to edge, linear filtering, one level: the sampler of layers and passes alike.
Result<VkSampler> create_linear_sampler(const Device& device, const char* label);

template <std::size_t N>
constexpr ShaderCode shader_code(const std::uint32_t (&words)[N]) {
    return {words, sizeof(words)};
}

}  // namespace morvane::compositor::detail
