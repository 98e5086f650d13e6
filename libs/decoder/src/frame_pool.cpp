#include "morvane/decoder/frame_pool.hpp"

#include <algorithm>
#include <limits>

namespace morvane::decoder {
namespace {

std::atomic<std::uint64_t> g_next_surface_id{1};

constexpr std::uint64_t kInvalidHandle = std::numeric_limits<std::uint64_t>::max();

DecodeError pool_error(const SurfaceAllocator::Failure& failure) {
    using Step = SurfaceAllocator::Step;
    struct Entry {
        Step step;
        DecodeError::Kind kind;
        std::string_view prefix;
    };
    static constexpr Entry kTable[] = {
        {Step::FenceContext, DecodeError::Kind::Unsupported, "no fence-capable context: "},
        {Step::FenceDevice, DecodeError::Kind::Unsupported, "no fence-capable device: "},
        {Step::FenceCreate, DecodeError::Kind::Unsupported, "shared fence unavailable: "},
        {Step::FenceHandle, DecodeError::Kind::Unsupported, "fence handle unavailable: "},
        {Step::TextureCreate, DecodeError::Kind::Decode, "shared NV12 texture creation failed: "},
        {Step::TextureShare, DecodeError::Kind::Decode, "texture is not shareable: "},
        {Step::TextureHandle, DecodeError::Kind::Decode, "texture handle creation failed: "},
        {Step::Signal, DecodeError::Kind::Decode, "fence signal failed: "},
    };
    const auto* entry =
        std::find_if(std::begin(kTable), std::end(kTable), [&](const Entry& e) { return e.step == failure.step; });
    return DecodeError(entry->kind, std::string(entry->prefix) + failure.text);
}

}  // namespace

std::uint64_t next_surface_id() noexcept { return g_next_surface_id.fetch_add(1, std::memory_order_relaxed); }

PooledFrame::~PooledFrame() {
    if (pool_) {
        pool_->release(slot_);
    }
}

GpuSurface PooledFrame::into_surface(std::unique_ptr<PooledFrame> frame) {
    const SharedSurfaceDesc* payload = &frame->desc_;
    return GpuSurface{payload, std::shared_ptr<const void>(std::move(frame)), SurfaceKind::D3D11Texture2D};
}

SharedNv12Pool::SharedNv12Pool(std::shared_ptr<SurfaceAllocator> allocator, SurfaceAllocator::Shared fence,
                               std::uint32_t width, std::uint32_t height) noexcept
    : allocator_(std::move(allocator)),
      fence_(std::move(fence)),
      fence_id_(next_surface_id()),
      width_(width),
      height_(height) {}

SharedNv12Pool::~SharedNv12Pool() {
    auto close = [this](std::uint64_t handle) {
        if (handle != 0 && handle != kInvalidHandle) {
            allocator_->close_handle(handle);
        }
    };
    for (const Slot& slot : slots_) {
        close(slot.texture.handle);
    }
    close(fence_.handle);
}

std::expected<std::shared_ptr<SharedNv12Pool>, DecodeError> SharedNv12Pool::create(
    std::shared_ptr<SurfaceAllocator> allocator, std::uint32_t width, std::uint32_t height) {
    auto fence = allocator->create_shared_fence();
    if (!fence) {
        return std::unexpected(pool_error(fence.error()));
    }
    return std::shared_ptr<SharedNv12Pool>(new SharedNv12Pool(std::move(allocator), std::move(*fence), width, height));
}

std::expected<std::unique_ptr<PooledFrame>, DecodeError> SharedNv12Pool::acquire(const void* texture,
                                                                                 std::uint32_t subresource) {
    std::size_t chosen = 0;
    SurfaceAllocator::Shared target;
    std::uint64_t texture_id = 0;
    {
        std::lock_guard lock(mutex_);
        auto free_slot = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.in_use; });
        if (free_slot == slots_.end()) {
            if (slots_.size() >= kMaxSlots) {
                return std::unexpected(DecodeError::decode("GPU frame pool exhausted (frames not being released?)"));
            }
            auto created = allocator_->create_shared_texture(width_, height_);
            if (!created) {
                return std::unexpected(pool_error(created.error()));
            }
            slots_.push_back(Slot{std::move(*created), next_surface_id(), false});
            free_slot = std::prev(slots_.end());
        }
        free_slot->in_use = true;
        chosen = static_cast<std::size_t>(free_slot - slots_.begin());
        target = free_slot->texture;
        texture_id = free_slot->id;
    }
    const std::uint64_t value = fence_value_.fetch_add(1, std::memory_order_acq_rel) + 1;
    // The frame owns the slot from here on, so a failed signal below frees it again.
    std::unique_ptr<PooledFrame> frame(new PooledFrame(
        shared_from_this(), SharedSurfaceDesc{target.handle, texture_id, fence_.handle, fence_id_, value}, chosen));
    allocator_->copy(texture, subresource, target);
    if (auto signalled = allocator_->signal(fence_, value); !signalled) {
        return std::unexpected(pool_error(signalled.error()));
    }
    allocator_->flush();
    return frame;
}

void SharedNv12Pool::release(std::size_t slot) noexcept {
    std::lock_guard lock(mutex_);
    if (slot < slots_.size()) {
        slots_[slot].in_use = false;
    }
}

std::size_t SharedNv12Pool::slot_count() const {
    std::lock_guard lock(mutex_);
    return slots_.size();
}

std::size_t SharedNv12Pool::slots_in_use() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.in_use; }));
}

}  // namespace morvane::decoder
