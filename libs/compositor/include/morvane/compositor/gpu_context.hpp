// The GPU device of one renderer: a Vulkan 1.3 instance, the chosen adapter, its logical device
// and queue. Copies share the same device; it lives until the last copy (and every compositor
// built on it) is gone.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "morvane/compositor/error.hpp"

namespace morvane::compositor {

namespace detail {
struct Device;
}

class GpuContext {
public:
    // Blocks until a device exists or both attempts failed: hardware adapters first, then any
    // adapter including a CPU driver. The first attempt's failure is silent. Renderer thread.
    static std::expected<GpuContext, CompositorError> create();

    std::string adapter_name() const;
    // The largest width or height of a 2-D texture on this device.
    std::uint32_t max_texture_dimension_2d() const;

    const std::shared_ptr<const detail::Device>& device() const noexcept { return device_; }

private:
    explicit GpuContext(std::shared_ptr<const detail::Device> device) : device_(std::move(device)) {}

    std::shared_ptr<const detail::Device> device_;
};

}  // namespace morvane::compositor
