#include "device.hpp"

#include <algorithm>
#include <string>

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

Result<std::uint32_t> Device::memory_type(std::uint32_t bits, VkMemoryPropertyFlags required,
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
        return std::unexpected(gpu_error(VK_ERROR_OUT_OF_DEVICE_MEMORY, "vkAllocateMemory"));
    }
    return fallback;
}

VkDeviceSize Device::heap_size(std::uint32_t memory_type_index) const noexcept {
    return memory.memoryHeaps[memory.memoryTypes[memory_type_index].heapIndex].size;
}

VkResult Device::allocate_memory(const VkMemoryAllocateInfo& info, VkDeviceMemory* out) const {
    if (refuse_countdown_ != 0 && --refuse_countdown_ == 0) {
        return refusal_;
    }
    if (max_allocation_size != 0 && info.allocationSize > max_allocation_size) {
        return VK_ERROR_OUT_OF_DEVICE_MEMORY;
    }
    const std::uint32_t heap = memory.memoryTypes[info.memoryTypeIndex].heapIndex;
    const VkDeviceSize size = memory.memoryHeaps[heap].size;
    std::atomic<VkDeviceSize>& used = heap_used_[heap];
    VkDeviceSize before = used.load(std::memory_order_relaxed);
    do {
        if (info.allocationSize > size - std::min(before, size)) {
            return VK_ERROR_OUT_OF_DEVICE_MEMORY;
        }
    } while (!used.compare_exchange_weak(before, before + info.allocationSize, std::memory_order_relaxed));
    const VkResult result = vkAllocateMemory(device, &info, nullptr, out);
    if (result != VK_SUCCESS) {
        used.fetch_sub(info.allocationSize, std::memory_order_relaxed);
    }
    return result;
}

Result<void> Device::allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags required,
                              VkMemoryPropertyFlags preferred, VkDeviceMemory& out, VkMemoryAllocateInfo& info) const {
    const auto type = memory_type(requirements.memoryTypeBits, required, preferred);
    if (!type) {
        return std::unexpected(type.error());
    }
    VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    alloc.allocationSize = requirements.size;
    alloc.memoryTypeIndex = *type;
    if (const VkResult result = allocate_memory(alloc, &out); result != VK_SUCCESS) {
        out = VK_NULL_HANDLE;
        return std::unexpected(gpu_error(result, "vkAllocateMemory"));
    }
    info = alloc;
    return {};
}

void Device::free_memory(VkDeviceMemory memory_handle, const VkMemoryAllocateInfo& info) const {
    if (memory_handle == VK_NULL_HANDLE) {
        return;
    }
    vkFreeMemory(device, memory_handle, nullptr);
    heap_used_[memory.memoryTypes[info.memoryTypeIndex].heapIndex].fetch_sub(info.allocationSize,
                                                                             std::memory_order_relaxed);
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

CompositorError gpu_error(VkResult result, std::string_view call) {
    if (result == VK_ERROR_DEVICE_LOST) {
        return CompositorError::device_lost(std::string(call));
    }
    return CompositorError::gpu_call(std::string(call), result_text(result));
}

}  // namespace morvane::compositor::detail
