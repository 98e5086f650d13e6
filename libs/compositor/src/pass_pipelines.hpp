// The full-screen pass programs of a compositor: the pass sampler, the four set layouts
// (effect, transition, blit, LUT) and one pipeline per program, built once.
#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <cstddef>

#include "pass_plan.hpp"
#include "resources.hpp"

namespace morvane::compositor::detail {

enum class PassLayout : std::uint8_t { Effect, Transition, Blit, Lut };
inline constexpr std::size_t PASS_LAYOUT_COUNT = 4;

class PassPipelines {
public:
    explicit PassPipelines(DevicePtr device);
    ~PassPipelines();
    PassPipelines(const PassPipelines&) = delete;
    PassPipelines& operator=(const PassPipelines&) = delete;

    static PassLayout layout_of(PassProgram program) noexcept;

    VkDescriptorSetLayout set_layout(PassLayout layout) const { return set_layouts_[static_cast<std::size_t>(layout)]; }
    VkPipelineLayout pipeline_layout(PassProgram p) const { return pipeline_layouts_[static_cast<std::size_t>(p)]; }
    VkPipeline pipeline(PassProgram p) const { return pipelines_[static_cast<std::size_t>(p)]; }
    VkSampler sampler() const { return sampler_; }

private:
    DevicePtr device_;
    std::array<VkDescriptorSetLayout, PASS_LAYOUT_COUNT> set_layouts_{};
    std::array<VkPipelineLayout, PASS_PROGRAM_COUNT> pipeline_layouts_{};
    std::array<VkPipeline, PASS_PROGRAM_COUNT> pipelines_{};
    VkSampler sampler_ = VK_NULL_HANDLE;
};

}  // namespace morvane::compositor::detail
