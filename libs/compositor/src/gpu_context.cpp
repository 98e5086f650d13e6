#include "morvane/compositor/gpu_context.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "device.hpp"

namespace morvane::compositor {

namespace {

using detail::Device;
using detail::result_text;

// Which adapters an attempt may take.
enum class AdapterScope { Hardware, Any };

bool instance_has_extension(const char* name) {
    std::uint32_t count = 0;
    if (vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr) != VK_SUCCESS) {
        return false;
    }
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
    return std::ranges::any_of(extensions,
                               [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

// Higher is better: a discrete GPU beats an integrated one, any GPU beats a CPU driver.
int adapter_rank(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
        case VK_PHYSICAL_DEVICE_TYPE_OTHER: return 1;
        default: return 0;  // CPU
    }
}

struct Candidate {
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    std::uint32_t queue_family = 0;
    int rank = -1;
    bool nv12 = false;
};

// A Vulkan 1.3 adapter with a graphics and compute queue and the features every frame relies on.
std::optional<Candidate> inspect(VkPhysicalDevice physical, AdapterScope scope) {
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(physical, &properties);
    if (properties.apiVersion < VK_API_VERSION_1_3) {
        return std::nullopt;
    }
    const int rank = adapter_rank(properties.deviceType);
    if (scope == AdapterScope::Hardware && (rank == 0 || rank == 1)) {
        return std::nullopt;
    }
    VkPhysicalDeviceVulkan13Features features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceVulkan11Features features11{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES};
    features11.pNext = &features13;
    VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    features.pNext = &features11;
    vkGetPhysicalDeviceFeatures2(physical, &features);
    if (!features13.dynamicRendering || !features13.synchronization2) {
        return std::nullopt;
    }
    std::uint32_t family_count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &family_count, nullptr);
    std::vector<VkQueueFamilyProperties> families(family_count);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &family_count, families.data());
    // The box blur runs as a compute program on the same queue as the draws.
    constexpr VkQueueFlags needed = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
    for (std::uint32_t i = 0; i < family_count; ++i) {
        if ((families[i].queueFlags & needed) == needed) {
            return Candidate{physical, i, rank, features11.samplerYcbcrConversion == VK_TRUE};
        }
    }
    return std::nullopt;
}

// One attempt: a fresh instance, the best adapter the scope allows, its device and queue.
std::expected<std::shared_ptr<Device>, CompositorError> request(AdapterScope scope) {
    auto device = std::make_shared<Device>();

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "morvane";
    app.pEngineName = "morvane-compositor";
    app.apiVersion = VK_API_VERSION_1_3;
    const bool debug_utils = instance_has_extension(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    const char* extensions[] = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME};
    VkInstanceCreateInfo instance_info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    instance_info.pApplicationInfo = &app;
    instance_info.enabledExtensionCount = debug_utils ? 1 : 0;
    instance_info.ppEnabledExtensionNames = extensions;
    if (const VkResult r = vkCreateInstance(&instance_info, nullptr, &device->instance); r != VK_SUCCESS) {
        device->instance = VK_NULL_HANDLE;
        return std::unexpected(CompositorError::no_adapter(result_text(r)));
    }

    std::uint32_t count = 0;
    if (const VkResult r = vkEnumeratePhysicalDevices(device->instance, &count, nullptr); r != VK_SUCCESS) {
        return std::unexpected(CompositorError::no_adapter(result_text(r)));
    }
    std::vector<VkPhysicalDevice> physicals(count);
    vkEnumeratePhysicalDevices(device->instance, &count, physicals.data());
    std::optional<Candidate> best;
    for (VkPhysicalDevice physical : physicals) {
        const auto candidate = inspect(physical, scope);
        if (candidate && (!best || candidate->rank > best->rank)) {
            best = candidate;
        }
    }
    if (!best) {
        return std::unexpected(CompositorError::no_adapter(
            scope == AdapterScope::Hardware ? "no Vulkan 1.3 hardware adapter found" : "no Vulkan 1.3 adapter found"));
    }
    device->physical = best->physical;
    device->queue_family = best->queue_family;
    device->nv12 = best->nv12;
    VkPhysicalDeviceMaintenance3Properties maintenance3{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_3_PROPERTIES};
    VkPhysicalDeviceProperties2 properties2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    properties2.pNext = &maintenance3;
    vkGetPhysicalDeviceProperties2(device->physical, &properties2);
    device->properties = properties2.properties;
    device->max_allocation_size = maintenance3.maxMemoryAllocationSize;
    vkGetPhysicalDeviceMemoryProperties(device->physical, &device->memory);

    // Only the NV12 sampling feature is optional; a device without it is still taken.
    VkPhysicalDeviceVulkan13Features features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    features13.dynamicRendering = VK_TRUE;
    features13.synchronization2 = VK_TRUE;
    VkPhysicalDeviceVulkan11Features features11{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES};
    features11.samplerYcbcrConversion = device->nv12 ? VK_TRUE : VK_FALSE;
    features11.pNext = &features13;
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue_info{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue_info.queueFamilyIndex = device->queue_family;
    queue_info.queueCount = 1;
    queue_info.pQueuePriorities = &priority;
    VkDeviceCreateInfo device_info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    device_info.pNext = &features11;
    device_info.queueCreateInfoCount = 1;
    device_info.pQueueCreateInfos = &queue_info;
    if (const VkResult r = vkCreateDevice(device->physical, &device_info, nullptr, &device->device); r != VK_SUCCESS) {
        device->device = VK_NULL_HANDLE;
        return std::unexpected(CompositorError::request_device(result_text(r)));
    }
    vkGetDeviceQueue(device->device, device->queue_family, 0, &device->queue);

    if (debug_utils) {
        device->set_object_name = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
            vkGetInstanceProcAddr(device->instance, "vkSetDebugUtilsObjectNameEXT"));
        device->begin_label = reinterpret_cast<PFN_vkCmdBeginDebugUtilsLabelEXT>(
            vkGetInstanceProcAddr(device->instance, "vkCmdBeginDebugUtilsLabelEXT"));
        device->end_label = reinterpret_cast<PFN_vkCmdEndDebugUtilsLabelEXT>(
            vkGetInstanceProcAddr(device->instance, "vkCmdEndDebugUtilsLabelEXT"));
    }
    device->name(device->device, VK_OBJECT_TYPE_DEVICE, "morvane-compositor");
    return device;
}

}  // namespace

std::expected<GpuContext, CompositorError> GpuContext::create() {
    // Hardware first; its failure is not worth a word, the second attempt decides.
    if (auto hardware = request(AdapterScope::Hardware)) {
        return GpuContext(std::move(*hardware));
    }
    auto any = request(AdapterScope::Any);
    if (!any) {
        return std::unexpected(any.error());
    }
    return GpuContext(std::move(*any));
}

std::string GpuContext::adapter_name() const { return device_->properties.deviceName; }

std::uint32_t GpuContext::max_texture_dimension_2d() const { return device_->max_texture_dimension_2d(); }

}  // namespace morvane::compositor
