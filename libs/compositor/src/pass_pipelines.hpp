// The full-screen pass programs of a compositor: the pass sampler, the five set layouts
// (effect, transition, blit, LUT, blur) and one pipeline per program, built once. The blur
// programs are compute pipelines; every other is a graphics pipeline.
#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <cstddef>
#include <memory>

#include "pass_plan.hpp"
#include "resources.hpp"

namespace morvane::compositor::detail {

enum class PassLayout : std::uint8_t { Effect, Transition, Blit, Lut, Blur };
inline constexpr std::size_t PASS_LAYOUT_COUNT = 5;

// Lines one blur workgroup runs, as the compute program declares.
inline constexpr std::uint32_t BLUR_GROUP_LINES = 8;

class PassPipelines {
public:
    static Result<std::unique_ptr<PassPipelines>> create(DevicePtr device);
    ~PassPipelines();
    PassPipelines(const PassPipelines&) = delete;
    PassPipelines& operator=(const PassPipelines&) = delete;

    static PassLayout layout_of(PassProgram program) noexcept;

    VkDescriptorSetLayout set_layout(PassLayout layout) const { return set_layouts_[static_cast<std::size_t>(layout)]; }
    VkPipelineLayout pipeline_layout(PassProgram p) const { return pipeline_layouts_[static_cast<std::size_t>(p)]; }
    VkPipeline pipeline(PassProgram p) const { return pipelines_[static_cast<std::size_t>(p)]; }
    VkSampler sampler() const { return sampler_; }

private:
    explicit PassPipelines(DevicePtr device) : device_(std::move(device)) {}

    DevicePtr device_;
    std::array<VkDescriptorSetLayout, PASS_LAYOUT_COUNT> set_layouts_{};
    std::array<VkPipelineLayout, PASS_PROGRAM_COUNT> pipeline_layouts_{};
    std::array<VkPipeline, PASS_PROGRAM_COUNT> pipelines_{};
    VkSampler sampler_ = VK_NULL_HANDLE;
};

}  // namespace morvane::compositor::detail
