// The Vulkan objects behind a GpuContext and the small helpers every GPU file uses: result
// texts, failed calls as error values, memory allocation, memory types and labels.
#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "morvane/compositor/error.hpp"

namespace morvane::compositor::detail {

template <class T>
using Result = std::expected<T, CompositorError>;

struct Device {
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    std::uint32_t queue_family = 0;
    VkPhysicalDeviceProperties properties{};
    VkPhysicalDeviceMemoryProperties memory{};
    bool nv12 = false;  // sampler YCbCr conversion enabled

    PFN_vkSetDebugUtilsObjectNameEXT set_object_name = nullptr;
    PFN_vkCmdBeginDebugUtilsLabelEXT begin_label = nullptr;
    PFN_vkCmdEndDebugUtilsLabelEXT end_label = nullptr;

    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device();

    // Names an object for debuggers and capture tools when the debug-utils extension is there.
    void name(VkObjectType type, std::uint64_t handle, std::string_view label) const;
    template <class Handle>
    void name(Handle handle, VkObjectType type, std::string_view label) const {
        name(type, reinterpret_cast<std::uint64_t>(handle), label);
    }

    // A memory type allowed by `bits` with all `required` flags, preferring one that also has
    // `preferred`.
    Result<std::uint32_t> memory_type(std::uint32_t bits, VkMemoryPropertyFlags required,
                                      VkMemoryPropertyFlags preferred) const;

    // Every device memory of the compositor comes from here. A request larger than one
    // allocation may be, or than its heap has left of what this device already holds, is
    // refused as the driver would refuse it: a CPU driver would otherwise take it from the
    // system until the process is killed.
    VkResult allocate_memory(const VkMemoryAllocateInfo& info, VkDeviceMemory* memory) const;
    // Memory for `requirements` of a type with the `required` flags (preferring `preferred`),
    // through allocate_memory; `info` receives what was asked, for free_memory.
    Result<void> allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags required,
                          VkMemoryPropertyFlags preferred, VkDeviceMemory& memory, VkMemoryAllocateInfo& info) const;
    // Frees what allocate_memory gave, of the size it was asked for.
    void free_memory(VkDeviceMemory memory, const VkMemoryAllocateInfo& info) const;
    // The bytes a heap has in all.
    VkDeviceSize heap_size(std::uint32_t memory_type_index) const noexcept;

    // Faults the driver cannot be made to show: the n-th allocation from now (1 = the next) is
    // refused with `result`; 0 refuses none. Renderer thread.
    void refuse_allocation(std::uint64_t nth, VkResult result = VK_ERROR_OUT_OF_DEVICE_MEMORY) const noexcept {
        refuse_countdown_ = nth;
        refusal_ = result;
    }

    std::uint32_t max_texture_dimension_2d() const noexcept { return properties.limits.maxImageDimension2D; }

    VkDeviceSize max_allocation_size = 0;  // 0 when the driver does not say

private:
    mutable std::uint64_t refuse_countdown_ = 0;
    mutable VkResult refusal_ = VK_ERROR_OUT_OF_DEVICE_MEMORY;
    mutable std::array<std::atomic<VkDeviceSize>, VK_MAX_MEMORY_HEAPS> heap_used_{};
};

// "VK_ERROR_DEVICE_LOST" and the like.
std::string result_text(VkResult result);

// The error of a failed call: a lost device is a kind of its own, so the owner knows to start
// over with a new device.
CompositorError gpu_error(VkResult result, std::string_view call);

[[nodiscard]] inline Result<void> check(VkResult result, std::string_view call) {
    if (result != VK_SUCCESS) {
        return std::unexpected(gpu_error(result, call));
    }
    return {};
}

}  // namespace morvane::compositor::detail
