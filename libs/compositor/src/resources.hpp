// Owning wrappers of GPU objects and the per-frame arenas. Every wrapper keeps its device alive
// and destroys its objects on the renderer's thread when it goes away; callers keep a wrapper
// until the GPU work that uses it has finished.
#pragma once

#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device.hpp"

namespace morvane::compositor::detail {

using DevicePtr = std::shared_ptr<const Device>;

enum class HostAccess { Write, Read };

// A buffer in host-visible memory, mapped for its whole life.
class Buffer {
public:
    Buffer() = default;
    static Result<Buffer> create(DevicePtr device, VkDeviceSize size, VkBufferUsageFlags usage, HostAccess access,
                                 std::string_view label);
    Buffer(Buffer&& other) noexcept;
    Buffer& operator=(Buffer&& other) noexcept;
    ~Buffer();

    VkBuffer handle() const noexcept { return buffer_; }
    VkDeviceSize size() const noexcept { return size_; }
    std::byte* mapped() const noexcept { return mapped_; }
    // Makes device writes visible to the host when the memory is not coherent.
    Result<void> invalidate() const;

private:
    explicit Buffer(DevicePtr device) : device_(std::move(device)) {}
    void release() noexcept;

    DevicePtr device_;
    VkBuffer buffer_ = VK_NULL_HANDLE;
    VkDeviceMemory memory_ = VK_NULL_HANDLE;
    VkMemoryAllocateInfo allocation_{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    std::byte* mapped_ = nullptr;
    VkDeviceSize size_ = 0;
    bool coherent_ = true;
};

// A device-local image (2-D, or a cube of texels for a 3-D LUT) with its default view and the
// layout it was last left in.
class Texture {
public:
    Texture() = default;
    static Result<Texture> create(DevicePtr device, std::uint32_t width, std::uint32_t height, VkFormat format,
                                  VkImageUsageFlags usage, std::string_view label);
    // An edge x edge x edge 3-D image.
    static Result<Texture> volume(DevicePtr device, std::uint32_t edge, VkFormat format, VkImageUsageFlags usage,
                                  std::string_view label);
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    ~Texture();

    VkImage image() const noexcept { return image_; }
    VkImageView view() const noexcept { return view_; }
    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }
    std::uint32_t depth() const noexcept { return depth_; }
    VkFormat format() const noexcept { return format_; }
    VkImageUsageFlags usage() const noexcept { return usage_; }
    // Device memory the texture holds.
    VkDeviceSize bytes() const noexcept { return allocation_.allocationSize; }
    bool valid() const noexcept { return image_ != VK_NULL_HANDLE; }

    // Records a barrier that moves the image into `layout` after all earlier use of it; with
    // `discard` its contents are not kept. Sampling after sampling needs no barrier.
    void transition(VkCommandBuffer cmd, VkImageLayout layout, bool discard = false);

private:
    static Result<Texture> make(DevicePtr device, VkImageType type, VkExtent3D extent, VkFormat format,
                                VkImageUsageFlags usage, std::string_view label);
    void release() noexcept;

    DevicePtr device_;
    VkImage image_ = VK_NULL_HANDLE;
    VkDeviceMemory memory_ = VK_NULL_HANDLE;
    VkMemoryAllocateInfo allocation_{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    VkImageView view_ = VK_NULL_HANDLE;
    VkFormat format_ = VK_FORMAT_UNDEFINED;
    VkImageUsageFlags usage_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t depth_ = 1;
    VkImageLayout layout_ = VK_IMAGE_LAYOUT_UNDEFINED;
};

// Host-visible scratch memory handed out in slices during a frame and reused once the frame's
// fence has signalled. Grows by whole chunks; a slice never straddles two chunks.
class HostRing {
public:
    struct Slice {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceSize offset = 0;
        VkDeviceSize size = 0;
        std::byte* data = nullptr;
    };

    HostRing(DevicePtr device, VkBufferUsageFlags usage, VkDeviceSize alignment, VkDeviceSize chunk_size,
             std::string_view label);

    Result<Slice> allocate(VkDeviceSize size);
    // Only after the GPU has finished every frame that used the slices.
    void reset();

private:
    struct Chunk {
        Buffer buffer;
        VkDeviceSize used = 0;
    };

    DevicePtr device_;
    VkBufferUsageFlags usage_;
    VkDeviceSize alignment_;
    VkDeviceSize chunk_size_;
    std::string label_;
    std::vector<Chunk> chunks_;
    std::size_t current_ = 0;
};

// Descriptor sets for one frame, from pools that are reset once the frame's fence has signalled.
class DescriptorArena {
public:
    explicit DescriptorArena(DevicePtr device);
    ~DescriptorArena();
    DescriptorArena(const DescriptorArena&) = delete;
    DescriptorArena& operator=(const DescriptorArena&) = delete;

    Result<VkDescriptorSet> allocate(VkDescriptorSetLayout layout);
    void reset();

private:
    Result<VkDescriptorPool> make_pool() const;

    DevicePtr device_;
    std::vector<VkDescriptorPool> pools_;
    std::size_t current_ = 0;
};

// Writes of one descriptor set: images, samplers and uniform slices.
class DescriptorWriter {
public:
    explicit DescriptorWriter(VkDescriptorSet set) : set_(set) {}
    DescriptorWriter& image(std::uint32_t binding, VkImageView view);
    DescriptorWriter& storage_image(std::uint32_t binding, VkImageView view);  // in the general layout
    DescriptorWriter& sampler(std::uint32_t binding, VkSampler sampler);
    DescriptorWriter& uniform(std::uint32_t binding, const HostRing::Slice& slice);
    void commit(const Device& device);

private:
    DescriptorWriter& add(std::uint32_t binding, VkDescriptorType type, const VkDescriptorImageInfo* image,
                          const VkDescriptorBufferInfo* buffer);

    VkDescriptorSet set_;
    // Reserved up front so the pointers the writes keep stay valid.
    std::vector<VkDescriptorImageInfo> images_ = std::vector<VkDescriptorImageInfo>(8);
    std::vector<VkDescriptorBufferInfo> buffers_ = std::vector<VkDescriptorBufferInfo>(8);
    std::vector<VkWriteDescriptorSet> writes_;
    std::size_t image_count_ = 0;
    std::size_t buffer_count_ = 0;
};

}  // namespace morvane::compositor::detail
