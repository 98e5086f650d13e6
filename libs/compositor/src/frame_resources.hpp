// What one frame records with: its command buffer and fence, the uniform and staging rings, the
// descriptor arena, and the short-lived textures of its layers. Everything handed out stays
// valid until the frame's fence has signalled; `begin` of the next frame recycles it.
#pragma once

#include <vulkan/vulkan.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "resources.hpp"

namespace morvane::compositor::detail {

class FrameResources {
public:
    static Result<std::unique_ptr<FrameResources>> create(DevicePtr device);
    ~FrameResources();
    FrameResources(const FrameResources&) = delete;
    FrameResources& operator=(const FrameResources&) = delete;

    const Device& device() const noexcept { return *device_; }
    const DevicePtr& device_ptr() const noexcept { return device_; }
    VkCommandBuffer cmd() const noexcept { return cmd_; }

    // Recycles everything of the previous frame (waiting for its fence when it is still out)
    // and opens the command buffer.
    Result<void> begin();
    // Closes the command buffer and submits it.
    Result<void> submit();
    // Waits for the submitted frame.
    Result<void> wait();
    // Drops what the frame recorded without running it.
    void abandon();
    // Whether a submitted frame may still be running (its wait has not succeeded).
    bool in_flight() const noexcept { return in_flight_; }

    template <class Block>
    Result<HostRing::Slice> uniform(const Block& block) {
        auto slice = uniforms_.allocate(sizeof(Block));
        if (slice) {
            std::memcpy(slice->data, &block, sizeof(Block));
        }
        return slice;
    }
    Result<HostRing::Slice> staging(VkDeviceSize size) { return staging_.allocate(size); }
    Result<VkDescriptorSet> descriptor_set(VkDescriptorSetLayout layout) { return descriptors_.allocate(layout); }
    // Keeps a texture alive until the frame has finished on the GPU.
    void keep(Texture texture) { textures_.push_back(std::move(texture)); }
    // A sampled texture to upload into: one the previous frame kept when it has the same size,
    // format and use (the planes of a video, frame after frame), else a new one.
    Result<Texture> texture(std::uint32_t width, std::uint32_t height, VkFormat format, VkImageUsageFlags usage,
                            std::string_view label);

    // Opens and closes a debug label around a stretch of commands when the device has labels.
    void begin_label(std::string_view label) const;
    void end_label() const;

private:
    explicit FrameResources(DevicePtr device);
    void recycle();

    DevicePtr device_;
    VkCommandPool pool_ = VK_NULL_HANDLE;
    VkCommandBuffer cmd_ = VK_NULL_HANDLE;
    VkFence fence_ = VK_NULL_HANDLE;
    bool in_flight_ = false;
    HostRing uniforms_;
    HostRing staging_;
    DescriptorArena descriptors_;
    std::vector<Texture> textures_;
    std::vector<Texture> spare_;  // the previous frame's, free for this one; the rest go with it
};

// Renders into `target` with dynamic rendering, cleared to `clear` or keeping its contents,
// with the y-up viewport every program assumes. Closed by end_pass.
void begin_pass(FrameResources& frame, Texture& target, const std::optional<VkClearColorValue>& clear,
                std::string_view label);
void end_pass(FrameResources& frame);

// A tightly packed copy of `rows` rows of `row_bytes` bytes taken `stride` apart from `src`,
// uploaded into a new sampled texture of width x rows texels.
Result<Texture> upload_texture(FrameResources& frame, std::string_view label, VkFormat format, std::uint32_t width,
                               std::uint32_t rows, std::size_t row_bytes, const std::uint8_t* src, std::size_t stride);

// Copies tightly packed texels from a staging slice into the whole of `texture` and leaves it
// ready for sampling.
void record_upload(FrameResources& frame, Texture& texture, const HostRing::Slice& slice);

}  // namespace morvane::compositor::detail
