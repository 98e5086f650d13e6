// The Vulkan objects behind a GpuContext and the small helpers every GPU file uses: result
// texts, fatal checks for failures that only exhaustion can cause, memory types and labels.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::compositor::detail {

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
    std::uint32_t memory_type(std::uint32_t bits, VkMemoryPropertyFlags required,
                              VkMemoryPropertyFlags preferred) const;

    std::uint32_t max_texture_dimension_2d() const noexcept { return properties.limits.maxImageDimension2D; }
};

// "VK_ERROR_DEVICE_LOST" and the like.
std::string result_text(VkResult result);

// For calls that can only fail by exhaustion or a lost device on valid input: such a failure
// is fatal, as an allocation failure is everywhere in the system.
[[noreturn]] void fatal(VkResult result, std::string_view what);
inline void check(VkResult result, std::string_view what) {
    if (result != VK_SUCCESS) {
        fatal(result, what);
    }
}

}  // namespace morvane::compositor::detail
