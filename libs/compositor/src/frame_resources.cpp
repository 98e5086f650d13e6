#include "frame_resources.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace morvane::compositor::detail {

namespace {
constexpr VkDeviceSize UNIFORM_CHUNK = 64 * 1024;
constexpr VkDeviceSize STAGING_CHUNK = 16 * 1024 * 1024;
}  // namespace

FrameResources::FrameResources(DevicePtr device)
    : device_(std::move(device)),
      uniforms_(device_, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                std::max<VkDeviceSize>(device_->properties.limits.minUniformBufferOffsetAlignment, 16), UNIFORM_CHUNK,
                "morvane.uniforms"),
      staging_(device_, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
               std::max<VkDeviceSize>(device_->properties.limits.optimalBufferCopyOffsetAlignment, 16), STAGING_CHUNK,
               "morvane.staging"),
      descriptors_(device_) {}

Result<std::unique_ptr<FrameResources>> FrameResources::create(DevicePtr device) {
    std::unique_ptr<FrameResources> made(new FrameResources(std::move(device)));
    const Device& d = *made->device_;
    VkCommandPoolCreateInfo pool_info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pool_info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool_info.queueFamilyIndex = d.queue_family;
    if (auto ok = check(vkCreateCommandPool(d.device, &pool_info, nullptr, &made->pool_), "vkCreateCommandPool"); !ok) {
        made->pool_ = VK_NULL_HANDLE;
        return std::unexpected(ok.error());
    }
    VkCommandBufferAllocateInfo alloc{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    alloc.commandPool = made->pool_;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    if (auto ok = check(vkAllocateCommandBuffers(d.device, &alloc, &made->cmd_), "vkAllocateCommandBuffers"); !ok) {
        return std::unexpected(ok.error());
    }
    d.name(made->cmd_, VK_OBJECT_TYPE_COMMAND_BUFFER, "morvane.encoder");
    VkFenceCreateInfo fence_info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    if (auto ok = check(vkCreateFence(d.device, &fence_info, nullptr, &made->fence_), "vkCreateFence"); !ok) {
        made->fence_ = VK_NULL_HANDLE;
        return std::unexpected(ok.error());
    }
    return made;
}

FrameResources::~FrameResources() {
    if (in_flight_) {
        vkWaitForFences(device_->device, 1, &fence_, VK_TRUE, UINT64_MAX);
    }
    textures_.clear();
    if (fence_ != VK_NULL_HANDLE) {
        vkDestroyFence(device_->device, fence_, nullptr);
    }
    if (pool_ != VK_NULL_HANDLE) {
        vkDestroyCommandPool(device_->device, pool_, nullptr);  // frees the command buffer
    }
}

void FrameResources::recycle() {
    // Textures of a frame that never ran hold nothing anyone waits for.
    std::ranges::move(textures_, std::back_inserter(spare_));
    textures_.clear();
    uniforms_.reset();
    staging_.reset();
    descriptors_.reset();
}

Result<void> FrameResources::begin() {
    if (in_flight_) {
        if (auto waited = wait(); !waited) {
            return waited;
        }
    }
    recycle();
    if (auto ok = check(vkResetCommandBuffer(cmd_, 0), "vkResetCommandBuffer"); !ok) {
        return ok;
    }
    VkCommandBufferBeginInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    return check(vkBeginCommandBuffer(cmd_, &info), "vkBeginCommandBuffer");
}

Result<void> FrameResources::submit() {
    if (auto ok = check(vkEndCommandBuffer(cmd_), "vkEndCommandBuffer"); !ok) {
        return ok;
    }
    VkCommandBufferSubmitInfo cmd_info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
    cmd_info.commandBuffer = cmd_;
    VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    submit.commandBufferInfoCount = 1;
    submit.pCommandBufferInfos = &cmd_info;
    if (auto ok = check(vkQueueSubmit2(device_->queue, 1, &submit, fence_), "vkQueueSubmit2"); !ok) {
        return ok;
    }
    in_flight_ = true;
    return {};
}

Result<void> FrameResources::wait() {
    if (auto ok = check(vkWaitForFences(device_->device, 1, &fence_, VK_TRUE, UINT64_MAX), "vkWaitForFences"); !ok) {
        return ok;
    }
    in_flight_ = false;
    if (auto ok = check(vkResetFences(device_->device, 1, &fence_), "vkResetFences"); !ok) {
        return ok;
    }
    // The frame is over on the GPU: its short-lived textures are free for the next frame, and
    // the spares this one did not take go now.
    spare_ = std::move(textures_);
    textures_.clear();
    return {};
}

void FrameResources::abandon() {
    vkEndCommandBuffer(cmd_);
    // A reset refused here is refused again, and reported, by the next begin.
    vkResetCommandBuffer(cmd_, 0);
    recycle();
}

void FrameResources::begin_label(std::string_view label) const {
    if (device_->begin_label == nullptr) {
        return;
    }
    const std::string text(label);
    VkDebugUtilsLabelEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT};
    info.pLabelName = text.c_str();
    device_->begin_label(cmd_, &info);
}

void FrameResources::end_label() const {
    if (device_->end_label != nullptr) {
        device_->end_label(cmd_);
    }
}

void begin_pass(FrameResources& frame, Texture& target, const std::optional<VkClearColorValue>& clear,
                std::string_view label) {
    const VkCommandBuffer cmd = frame.cmd();
    // Also orders this pass after an earlier pass on the same target.
    target.transition(cmd, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, clear.has_value());
    frame.begin_label(label);
    VkRenderingAttachmentInfo attachment{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    attachment.imageView = target.view();
    attachment.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachment.loadOp = clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    if (clear) {
        attachment.clearValue.color = *clear;
    }
    VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
    info.renderArea = {{0, 0}, {target.width(), target.height()}};
    info.layerCount = 1;
    info.colorAttachmentCount = 1;
    info.pColorAttachments = &attachment;
    vkCmdBeginRendering(cmd, &info);
    // Negative height: clip-space y points up, as the placement and full-screen maths expect.
    const auto w = static_cast<float>(target.width());
    const auto h = static_cast<float>(target.height());
    const VkViewport viewport{0.0f, h, w, -h, 0.0f, 1.0f};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    const VkRect2D scissor{{0, 0}, {target.width(), target.height()}};
    vkCmdSetScissor(cmd, 0, 1, &scissor);
}

void end_pass(FrameResources& frame) {
    vkCmdEndRendering(frame.cmd());
    frame.end_label();
}

Result<Texture> upload_texture(FrameResources& frame, std::string_view label, VkFormat format, std::uint32_t width,
                               std::uint32_t rows, std::size_t row_bytes, const std::uint8_t* src, std::size_t stride) {
    const auto slice = frame.staging(static_cast<VkDeviceSize>(row_bytes) * rows);
    if (!slice) {
        return std::unexpected(slice.error());
    }
    if (stride == row_bytes) {
        std::memcpy(slice->data, src, row_bytes * rows);
    } else {
        for (std::uint32_t row = 0; row < rows; ++row) {
            std::memcpy(slice->data + row * row_bytes, src + row * stride, row_bytes);
        }
    }
    auto texture =
        frame.texture(width, rows, format, VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, label);
    if (texture) {
        record_upload(frame, *texture, *slice);
    }
    return texture;
}

Result<Texture> FrameResources::texture(std::uint32_t width, std::uint32_t height, VkFormat format,
                                        VkImageUsageFlags usage, std::string_view label) {
    const auto same = std::ranges::find_if(spare_, [&](const Texture& t) {
        return t.width() == width && t.height() == height && t.depth() == 1 && t.format() == format &&
               t.usage() == usage;
    });
    if (same == spare_.end()) {
        return Texture::create(device_, width, height, format, usage, label);
    }
    Texture reused = std::move(*same);
    spare_.erase(same);
    return reused;
}

void record_upload(FrameResources& frame, Texture& texture, const HostRing::Slice& slice) {
    const VkCommandBuffer cmd = frame.cmd();
    texture.transition(cmd, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true);
    VkBufferImageCopy region{};
    region.bufferOffset = slice.offset;
    region.bufferRowLength = 0;  // tightly packed rows and images
    region.bufferImageHeight = 0;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {texture.width(), texture.height(), texture.depth()};
    vkCmdCopyBufferToImage(cmd, slice.buffer, texture.image(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    texture.transition(cmd, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
}

}  // namespace morvane::compositor::detail
