#include "resources.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace morvane::compositor::detail {

// ---- Buffer ----

Result<Buffer> Buffer::create(DevicePtr device, VkDeviceSize size, VkBufferUsageFlags usage, HostAccess access,
                              std::string_view label) {
    // Whatever was made before a failure is released by the destructor.
    Buffer made(std::move(device));
    const Device& d = *made.device_;
    made.size_ = size;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (auto ok = check(vkCreateBuffer(d.device, &info, nullptr, &made.buffer_), "vkCreateBuffer"); !ok) {
        made.buffer_ = VK_NULL_HANDLE;
        return std::unexpected(ok.error());
    }
    d.name(made.buffer_, VK_OBJECT_TYPE_BUFFER, label);

    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(d.device, made.buffer_, &requirements);
    // Uploads want write-combined coherent memory; readback wants cached memory.
    const VkMemoryPropertyFlags preferred =
        access == HostAccess::Read ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    if (auto ok =
            d.allocate(requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, preferred, made.memory_, made.allocation_);
        !ok) {
        return std::unexpected(ok.error());
    }
    made.coherent_ = (d.memory.memoryTypes[made.allocation_.memoryTypeIndex].propertyFlags &
                      VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    if (auto ok = check(vkBindBufferMemory(d.device, made.buffer_, made.memory_, 0), "vkBindBufferMemory"); !ok) {
        return std::unexpected(ok.error());
    }
    void* mapped = nullptr;
    if (auto ok = check(vkMapMemory(d.device, made.memory_, 0, VK_WHOLE_SIZE, 0, &mapped), "vkMapMemory"); !ok) {
        return std::unexpected(ok.error());
    }
    made.mapped_ = static_cast<std::byte*>(mapped);
    return made;
}

Buffer::Buffer(Buffer&& other) noexcept
    : device_(std::move(other.device_)),
      buffer_(std::exchange(other.buffer_, VK_NULL_HANDLE)),
      memory_(std::exchange(other.memory_, VK_NULL_HANDLE)),
      allocation_(other.allocation_),
      mapped_(std::exchange(other.mapped_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      coherent_(other.coherent_) {}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
    if (this != &other) {
        release();
        device_ = std::move(other.device_);
        buffer_ = std::exchange(other.buffer_, VK_NULL_HANDLE);
        memory_ = std::exchange(other.memory_, VK_NULL_HANDLE);
        allocation_ = other.allocation_;
        mapped_ = std::exchange(other.mapped_, nullptr);
        size_ = std::exchange(other.size_, 0);
        coherent_ = other.coherent_;
    }
    return *this;
}

Buffer::~Buffer() { release(); }

void Buffer::release() noexcept {
    if (!device_) {
        return;
    }
    if (buffer_ != VK_NULL_HANDLE) {
        vkDestroyBuffer(device_->device, buffer_, nullptr);
    }
    device_->free_memory(memory_, allocation_);  // also unmaps
    buffer_ = VK_NULL_HANDLE;
    memory_ = VK_NULL_HANDLE;
    mapped_ = nullptr;
}

Result<void> Buffer::invalidate() const {
    if (coherent_) {
        return {};
    }
    VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
    range.memory = memory_;
    range.offset = 0;
    range.size = VK_WHOLE_SIZE;
    return check(vkInvalidateMappedMemoryRanges(device_->device, 1, &range), "vkInvalidateMappedMemoryRanges");
}

// ---- Texture ----

Result<Texture> Texture::create(DevicePtr device, std::uint32_t width, std::uint32_t height, VkFormat format,
                                VkImageUsageFlags usage, std::string_view label) {
    return make(std::move(device), VK_IMAGE_TYPE_2D, {width, height, 1}, format, usage, label);
}

Result<Texture> Texture::volume(DevicePtr device, std::uint32_t edge, VkFormat format, VkImageUsageFlags usage,
                                std::string_view label) {
    return make(std::move(device), VK_IMAGE_TYPE_3D, {edge, edge, edge}, format, usage, label);
}

Result<Texture> Texture::make(DevicePtr device, VkImageType type, VkExtent3D extent, VkFormat format,
                              VkImageUsageFlags usage, std::string_view label) {
    // Whatever was made before a failure is released by the destructor.
    Texture made;
    made.device_ = std::move(device);
    made.width_ = extent.width;
    made.height_ = extent.height;
    made.depth_ = extent.depth;
    made.format_ = format;
    made.usage_ = usage;
    const Device& d = *made.device_;
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = type;
    info.format = format;
    info.extent = extent;
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (auto ok = check(vkCreateImage(d.device, &info, nullptr, &made.image_), "vkCreateImage"); !ok) {
        made.image_ = VK_NULL_HANDLE;
        return std::unexpected(ok.error());
    }
    d.name(made.image_, VK_OBJECT_TYPE_IMAGE, label);

    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(d.device, made.image_, &requirements);
    if (auto ok = d.allocate(requirements, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, made.memory_, made.allocation_);
        !ok) {
        return std::unexpected(ok.error());
    }
    if (auto ok = check(vkBindImageMemory(d.device, made.image_, made.memory_, 0), "vkBindImageMemory"); !ok) {
        return std::unexpected(ok.error());
    }

    VkImageViewCreateInfo view_info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view_info.image = made.image_;
    view_info.viewType = type == VK_IMAGE_TYPE_3D ? VK_IMAGE_VIEW_TYPE_3D : VK_IMAGE_VIEW_TYPE_2D;
    view_info.format = format;
    view_info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (auto ok = check(vkCreateImageView(d.device, &view_info, nullptr, &made.view_), "vkCreateImageView"); !ok) {
        made.view_ = VK_NULL_HANDLE;
        return std::unexpected(ok.error());
    }
    d.name(made.view_, VK_OBJECT_TYPE_IMAGE_VIEW, label);
    return made;
}

Texture::Texture(Texture&& other) noexcept
    : device_(std::move(other.device_)),
      image_(std::exchange(other.image_, VK_NULL_HANDLE)),
      memory_(std::exchange(other.memory_, VK_NULL_HANDLE)),
      allocation_(other.allocation_),
      view_(std::exchange(other.view_, VK_NULL_HANDLE)),
      format_(other.format_),
      usage_(other.usage_),
      width_(other.width_),
      height_(other.height_),
      depth_(other.depth_),
      layout_(other.layout_) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        release();
        device_ = std::move(other.device_);
        image_ = std::exchange(other.image_, VK_NULL_HANDLE);
        memory_ = std::exchange(other.memory_, VK_NULL_HANDLE);
        allocation_ = other.allocation_;
        view_ = std::exchange(other.view_, VK_NULL_HANDLE);
        format_ = other.format_;
        usage_ = other.usage_;
        width_ = other.width_;
        height_ = other.height_;
        depth_ = other.depth_;
        layout_ = other.layout_;
    }
    return *this;
}

Texture::~Texture() { release(); }

void Texture::release() noexcept {
    if (!device_) {
        return;
    }
    if (view_ != VK_NULL_HANDLE) {
        vkDestroyImageView(device_->device, view_, nullptr);
    }
    if (image_ != VK_NULL_HANDLE) {
        vkDestroyImage(device_->device, image_, nullptr);
    }
    device_->free_memory(memory_, allocation_);
    view_ = VK_NULL_HANDLE;
    image_ = VK_NULL_HANDLE;
    memory_ = VK_NULL_HANDLE;
}

namespace {

struct LayoutUse {
    VkImageLayout layout;
    VkPipelineStageFlags2 stage;
    VkAccessFlags2 access;
};

// How each layout the compositor uses is touched; a barrier waits for the old use before the new.
constexpr LayoutUse LAYOUT_USES[] = {
    {VK_IMAGE_LAYOUT_UNDEFINED, VK_PIPELINE_STAGE_2_NONE, VK_ACCESS_2_NONE},
    // Copies and clears alike.
    {VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT},
    {VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_READ_BIT},
    {VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
     VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT,
     VK_ACCESS_2_SHADER_SAMPLED_READ_BIT},
    // Written by a compute program (the blur).
    {VK_IMAGE_LAYOUT_GENERAL, VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT, VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT},
    {VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
     VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT},
};

const LayoutUse& use_of(VkImageLayout layout) {
    const auto* it = std::ranges::find(LAYOUT_USES, layout, &LayoutUse::layout);
    assert(it != std::end(LAYOUT_USES));
    return *it;
}

}  // namespace

void Texture::transition(VkCommandBuffer cmd, VkImageLayout layout, bool discard) {
    if (!discard && layout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL && layout_ == layout) {
        return;
    }
    // Even when the contents are discarded, the new use must wait for the old one (a pass that
    // renders into a target sampled by an earlier pass of the same frame).
    const LayoutUse& from = use_of(layout_);
    const LayoutUse& to = use_of(layout);
    VkImageMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    barrier.srcStageMask = from.stage;
    barrier.srcAccessMask = from.access;
    barrier.dstStageMask = to.stage;
    barrier.dstAccessMask = to.access;
    barrier.oldLayout = discard ? VK_IMAGE_LAYOUT_UNDEFINED : layout_;
    barrier.newLayout = layout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image_;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(cmd, &dependency);
    layout_ = layout;
}

// ---- HostRing ----

HostRing::HostRing(DevicePtr device, VkBufferUsageFlags usage, VkDeviceSize alignment, VkDeviceSize chunk_size,
                   std::string_view label)
    : device_(std::move(device)), usage_(usage), alignment_(alignment), chunk_size_(chunk_size), label_(label) {}

Result<HostRing::Slice> HostRing::allocate(VkDeviceSize size) {
    const auto align_up = [this](VkDeviceSize v) { return (v + alignment_ - 1) / alignment_ * alignment_; };
    for (; current_ < chunks_.size(); ++current_) {
        Chunk& chunk = chunks_[current_];
        const VkDeviceSize offset = align_up(chunk.used);
        if (offset + size <= chunk.buffer.size()) {
            chunk.used = offset + size;
            return Slice{chunk.buffer.handle(), offset, size, chunk.buffer.mapped() + offset};
        }
    }
    auto buffer = Buffer::create(device_, std::max(chunk_size_, align_up(size)), usage_, HostAccess::Write, label_);
    if (!buffer) {
        return std::unexpected(buffer.error());
    }
    chunks_.push_back({std::move(*buffer), size});
    current_ = chunks_.size() - 1;
    return Slice{chunks_.back().buffer.handle(), 0, size, chunks_.back().buffer.mapped()};
}

void HostRing::reset() {
    // A frame that needed several chunks gets one chunk large enough for all of them next time.
    if (chunks_.size() > 1) {
        VkDeviceSize total = 0;
        for (const Chunk& chunk : chunks_) {
            total += chunk.buffer.size();
        }
        chunks_.clear();
        chunk_size_ = std::max(chunk_size_, total);
    }
    for (Chunk& chunk : chunks_) {
        chunk.used = 0;
    }
    current_ = 0;
}

// ---- DescriptorArena ----

DescriptorArena::DescriptorArena(DevicePtr device) : device_(std::move(device)) {}

DescriptorArena::~DescriptorArena() {
    for (VkDescriptorPool pool : pools_) {
        vkDestroyDescriptorPool(device_->device, pool, nullptr);
    }
}

Result<VkDescriptorPool> DescriptorArena::make_pool() const {
    constexpr std::uint32_t SETS = 128;
    const VkDescriptorPoolSize sizes[] = {
        {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, SETS * 3},
        {VK_DESCRIPTOR_TYPE_SAMPLER, SETS * 2},
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, SETS * 2},
        {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, SETS},
    };
    VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    info.maxSets = SETS;
    info.poolSizeCount = static_cast<std::uint32_t>(std::size(sizes));
    info.pPoolSizes = sizes;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    if (auto ok = check(vkCreateDescriptorPool(device_->device, &info, nullptr, &pool), "vkCreateDescriptorPool");
        !ok) {
        return std::unexpected(ok.error());
    }
    return pool;
}

Result<VkDescriptorSet> DescriptorArena::allocate(VkDescriptorSetLayout layout) {
    VkDescriptorSetAllocateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    info.descriptorSetCount = 1;
    info.pSetLayouts = &layout;
    for (;; ++current_) {
        if (current_ == pools_.size()) {
            auto pool = make_pool();
            if (!pool) {
                return std::unexpected(pool.error());
            }
            pools_.push_back(*pool);
        }
        info.descriptorPool = pools_[current_];
        VkDescriptorSet set = VK_NULL_HANDLE;
        const VkResult result = vkAllocateDescriptorSets(device_->device, &info, &set);
        if (result == VK_SUCCESS) {
            return set;
        }
        // A full pool only means the next one; anything else is the device's refusal.
        if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL) {
            return std::unexpected(gpu_error(result, "vkAllocateDescriptorSets"));
        }
    }
}

void DescriptorArena::reset() {
    for (VkDescriptorPool pool : pools_) {
        vkResetDescriptorPool(device_->device, pool, 0);
    }
    current_ = 0;
}

// ---- DescriptorWriter ----

DescriptorWriter& DescriptorWriter::add(std::uint32_t binding, VkDescriptorType type,
                                        const VkDescriptorImageInfo* image, const VkDescriptorBufferInfo* buffer) {
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = set_;
    write.dstBinding = binding;
    write.descriptorCount = 1;
    write.descriptorType = type;
    write.pImageInfo = image;
    write.pBufferInfo = buffer;
    writes_.push_back(write);
    return *this;
}

DescriptorWriter& DescriptorWriter::image(std::uint32_t binding, VkImageView view) {
    assert(image_count_ < images_.size());
    VkDescriptorImageInfo& info = images_[image_count_++];
    info = {VK_NULL_HANDLE, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    return add(binding, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &info, nullptr);
}

DescriptorWriter& DescriptorWriter::storage_image(std::uint32_t binding, VkImageView view) {
    assert(image_count_ < images_.size());
    VkDescriptorImageInfo& info = images_[image_count_++];
    info = {VK_NULL_HANDLE, view, VK_IMAGE_LAYOUT_GENERAL};
    return add(binding, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, &info, nullptr);
}

DescriptorWriter& DescriptorWriter::sampler(std::uint32_t binding, VkSampler sampler) {
    assert(image_count_ < images_.size());
    VkDescriptorImageInfo& info = images_[image_count_++];
    info = {sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
    return add(binding, VK_DESCRIPTOR_TYPE_SAMPLER, &info, nullptr);
}

DescriptorWriter& DescriptorWriter::uniform(std::uint32_t binding, const HostRing::Slice& slice) {
    assert(buffer_count_ < buffers_.size());
    VkDescriptorBufferInfo& info = buffers_[buffer_count_++];
    info = {slice.buffer, slice.offset, slice.size};
    return add(binding, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, nullptr, &info);
}

void DescriptorWriter::commit(const Device& device) {
    vkUpdateDescriptorSets(device.device, static_cast<std::uint32_t>(writes_.size()), writes_.data(), 0, nullptr);
}

}  // namespace morvane::compositor::detail
