#include "device.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "morvane/core/log.hpp"

namespace morvane::compositor::detail {

Device::~Device() {
    if (device != VK_NULL_HANDLE) {
        vkDeviceWaitIdle(device);
        vkDestroyDevice(device, nullptr);
    }
    if (instance != VK_NULL_HANDLE) {
        vkDestroyInstance(instance, nullptr);
    }
}

void Device::name(VkObjectType type, std::uint64_t handle, std::string_view label) const {
    if (set_object_name == nullptr || handle == 0) {
        return;
    }
    const std::string text(label);
    VkDebugUtilsObjectNameInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
    info.objectType = type;
    info.objectHandle = handle;
    info.pObjectName = text.c_str();
    set_object_name(device, &info);
}

std::uint32_t Device::memory_type(std::uint32_t bits, VkMemoryPropertyFlags required,
                                  VkMemoryPropertyFlags preferred) const {
    std::uint32_t fallback = UINT32_MAX;
    for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
        const VkMemoryPropertyFlags flags = memory.memoryTypes[i].propertyFlags;
        if ((bits & (1u << i)) == 0 || (flags & required) != required) {
            continue;
        }
        if ((flags & preferred) == preferred) {
            return i;
        }
        if (fallback == UINT32_MAX) {
            fallback = i;
        }
    }
    if (fallback == UINT32_MAX) {
        fatal(VK_ERROR_OUT_OF_DEVICE_MEMORY, "no suitable memory type");
    }
    return fallback;
}

std::string result_text(VkResult result) {
    switch (result) {
#define MORVANE_RESULT(name) \
    case name: return #name;
        MORVANE_RESULT(VK_SUCCESS)
        MORVANE_RESULT(VK_NOT_READY)
        MORVANE_RESULT(VK_TIMEOUT)
        MORVANE_RESULT(VK_INCOMPLETE)
        MORVANE_RESULT(VK_ERROR_OUT_OF_HOST_MEMORY)
        MORVANE_RESULT(VK_ERROR_OUT_OF_DEVICE_MEMORY)
        MORVANE_RESULT(VK_ERROR_INITIALIZATION_FAILED)
        MORVANE_RESULT(VK_ERROR_DEVICE_LOST)
        MORVANE_RESULT(VK_ERROR_MEMORY_MAP_FAILED)
        MORVANE_RESULT(VK_ERROR_LAYER_NOT_PRESENT)
        MORVANE_RESULT(VK_ERROR_EXTENSION_NOT_PRESENT)
        MORVANE_RESULT(VK_ERROR_FEATURE_NOT_PRESENT)
        MORVANE_RESULT(VK_ERROR_INCOMPATIBLE_DRIVER)
        MORVANE_RESULT(VK_ERROR_TOO_MANY_OBJECTS)
        MORVANE_RESULT(VK_ERROR_FORMAT_NOT_SUPPORTED)
        MORVANE_RESULT(VK_ERROR_FRAGMENTED_POOL)
        MORVANE_RESULT(VK_ERROR_UNKNOWN)
        MORVANE_RESULT(VK_ERROR_OUT_OF_POOL_MEMORY)
#undef MORVANE_RESULT
        default: return "VkResult " + std::to_string(static_cast<int>(result));
    }
}

void fatal(VkResult result, std::string_view what) {
    const std::string text = std::string(what) + " failed: " + result_text(result);
    core::logger("morvane_compositor::gpu")->critical("{}", text);
    std::fprintf(stderr, "fatal GPU error: %s\n", text.c_str());
    std::abort();
}

}  // namespace morvane::compositor::detail
