#include "targets.hpp"

#include "layer_pipelines.hpp"
#include "morvane/compositor/compositor.hpp"

namespace morvane::compositor {

std::uint32_t padded_row_bytes(std::uint32_t width) noexcept {
    // Texture-to-buffer copies want rows aligned to 256 bytes: 64 pixels of 4 bytes.
    return (width + 63) / 64 * 256;
}

}  // namespace morvane::compositor

namespace morvane::compositor::detail {

CanvasTarget::CanvasTarget(const DevicePtr& device, std::uint32_t w, std::uint32_t h)
    : texture(device, w, h, TARGET_FORMAT,
              VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
              "morvane.canvas"),
      readback(device, VkDeviceSize{morvane::compositor::padded_row_bytes(w)} * h, VK_BUFFER_USAGE_TRANSFER_DST_BIT, HostAccess::Read,
               "morvane.readback"),
      width(w),
      height(h),
      padded_row_bytes(morvane::compositor::padded_row_bytes(w)) {}

namespace {
constexpr VkImageUsageFlags OFFSCREEN_USAGE = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
}

OffscreenPool::OffscreenPool(const DevicePtr& device, std::uint32_t w, std::uint32_t h)
    : a(device, w, h, TARGET_FORMAT, OFFSCREEN_USAGE, "morvane.offscreen.a"),
      b(device, w, h, TARGET_FORMAT, OFFSCREEN_USAGE, "morvane.offscreen.b"),
      c(device, w, h, TARGET_FORMAT, OFFSCREEN_USAGE, "morvane.offscreen.c"),
      width(w),
      height(h) {}

}  // namespace morvane::compositor::detail
