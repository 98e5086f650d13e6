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

Result<CanvasTarget> CanvasTarget::create(const DevicePtr& device, std::uint32_t w, std::uint32_t h) {
    const std::uint32_t padded = morvane::compositor::padded_row_bytes(w);
    auto texture = Texture::create(device, w, h, TARGET_FORMAT,
                                   VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                       VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                                   "morvane.canvas");
    if (!texture) {
        return std::unexpected(texture.error());
    }
    auto readback = Buffer::create(device, VkDeviceSize{padded} * h, VK_BUFFER_USAGE_TRANSFER_DST_BIT, HostAccess::Read,
                                   "morvane.readback");
    if (!readback) {
        return std::unexpected(readback.error());
    }
    return CanvasTarget{std::move(*texture), std::move(*readback), w, h, padded};
}

namespace {
// The blur writes its targets from a compute program.
constexpr VkImageUsageFlags OFFSCREEN_USAGE =
    VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_STORAGE_BIT;
}  // namespace

Result<OffscreenPool> OffscreenPool::create(const DevicePtr& device, std::uint32_t w, std::uint32_t h) {
    Texture made[3];
    const char* const labels[3] = {"morvane.offscreen.a", "morvane.offscreen.b", "morvane.offscreen.c"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto texture = Texture::create(device, w, h, TARGET_FORMAT, OFFSCREEN_USAGE, labels[i]);
        if (!texture) {
            return std::unexpected(texture.error());
        }
        made[i] = std::move(*texture);
    }
    return OffscreenPool{std::move(made[0]), std::move(made[1]), std::move(made[2]), w, h};
}

bool canvas_fits(const Device& device, std::uint32_t width, std::uint32_t height) noexcept {
    // Four targets of 4 bytes a texel and the readback rows; every heap the device has is
    // counted, as if they were one.
    const VkDeviceSize texels = VkDeviceSize{width} * height;
    const VkDeviceSize needed = 4 * texels * 4 + VkDeviceSize{morvane::compositor::padded_row_bytes(width)} * height;
    VkDeviceSize heaps = 0;
    for (std::uint32_t i = 0; i < device.memory.memoryHeapCount; ++i) {
        heaps += device.memory.memoryHeaps[i].size;
    }
    return needed <= heaps;
}

}  // namespace morvane::compositor::detail
