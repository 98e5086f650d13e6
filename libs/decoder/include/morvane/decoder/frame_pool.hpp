// A pool of shared NV12 textures and one shared fence per decoder, so a hardware-decoded picture
// reaches another GPU device without crossing the CPU: each frame gets a free texture (at most
// 16), a GPU copy and a fence value to wait for; dropping the frame frees its texture.
// The device work goes through SurfaceAllocator, so the slot, id and fence-value logic is the
// same whatever device provides the textures.
#pragma once

#include "morvane/decoder/error.hpp"
#include "morvane/decoder/video_frame.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace morvane::decoder {

// What the pool needs of a decode device. Implementations are thread-safe.
class SurfaceAllocator {
public:
    // The device call that failed; it chooses the error's kind and the text before the detail.
    enum class Step {
        FenceContext,
        FenceDevice,
        FenceCreate,
        FenceHandle,
        TextureCreate,
        TextureShare,
        TextureHandle,
        Signal
    };
    struct Failure {
        Step step;
        std::string text;  // the platform error text
    };
    // A device object and the shared handle another device opens it by.
    struct Shared {
        std::shared_ptr<void> object;
        std::uint64_t handle = 0;
    };

    virtual ~SurfaceAllocator() = default;

    // A fence created shared with initial value 0, and its handle.
    virtual std::expected<Shared, Failure> create_shared_fence() = 0;
    // An NV12 texture of the size, shareable for reading and writing, and its handle.
    virtual std::expected<Shared, Failure> create_shared_texture(std::uint32_t width, std::uint32_t height) = 0;
    // Queues a copy of the whole subresource of `source` into `target`.
    virtual void copy(const void* source, std::uint32_t subresource, const Shared& target) = 0;
    // Queues the fence signal of `value`.
    virtual std::expected<void, Failure> signal(const Shared& fence, std::uint64_t value) = 0;
    // Submits what was queued.
    virtual void flush() = 0;
    virtual void close_handle(std::uint64_t handle) = 0;
};

// The next process-wide id for a texture or a fence; starts at 1, never reused.
std::uint64_t next_surface_id() noexcept;

class SharedNv12Pool;

// The owner of one GPU frame: holds its slot and the pool until dropped (on any thread).
class PooledFrame {
public:
    PooledFrame(const PooledFrame&) = delete;
    PooledFrame& operator=(const PooledFrame&) = delete;
    ~PooledFrame();

    const SharedSurfaceDesc& desc() const noexcept { return desc_; }
    std::size_t slot() const noexcept { return slot_; }

    // The frame as a surface whose owner it becomes.
    static GpuSurface into_surface(std::unique_ptr<PooledFrame> frame);

private:
    friend class SharedNv12Pool;
    PooledFrame(std::shared_ptr<SharedNv12Pool> pool, SharedSurfaceDesc desc, std::size_t slot) noexcept
        : pool_(std::move(pool)), desc_(desc), slot_(slot) {}

    std::shared_ptr<SharedNv12Pool> pool_;
    SharedSurfaceDesc desc_;
    std::size_t slot_;
};

// Any thread.
class SharedNv12Pool : public std::enable_shared_from_this<SharedNv12Pool> {
public:
    static constexpr std::size_t kMaxSlots = 16;

    // A pool without textures yet. Errors: Unsupported "no fence-capable context: ",
    // "no fence-capable device: ", "shared fence unavailable: ", "fence handle unavailable: ".
    static std::expected<std::shared_ptr<SharedNv12Pool>, DecodeError> create(
        std::shared_ptr<SurfaceAllocator> allocator, std::uint32_t width, std::uint32_t height);

    SharedNv12Pool(const SharedNv12Pool&) = delete;
    SharedNv12Pool& operator=(const SharedNv12Pool&) = delete;
    ~SharedNv12Pool();

    // Copies the decoded picture into a free texture and signals the next fence value. Errors
    // (Decode): "GPU frame pool exhausted (frames not being released?)" when 16 frames are
    // alive, "shared NV12 texture creation failed: ", "texture is not shareable: ",
    // "texture handle creation failed: ", "fence signal failed: ". Decoder thread.
    std::expected<std::unique_ptr<PooledFrame>, DecodeError> acquire(const void* texture, std::uint32_t subresource);

    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }
    std::uint64_t fence_id() const noexcept { return fence_id_; }
    std::size_t slot_count() const;
    std::size_t slots_in_use() const;

private:
    struct Slot {
        SurfaceAllocator::Shared texture;
        std::uint64_t id = 0;
        bool in_use = false;
    };
    friend class PooledFrame;

    SharedNv12Pool(std::shared_ptr<SurfaceAllocator> allocator, SurfaceAllocator::Shared fence, std::uint32_t width,
                   std::uint32_t height) noexcept;
    void release(std::size_t slot) noexcept;

    std::shared_ptr<SurfaceAllocator> allocator_;
    SurfaceAllocator::Shared fence_;
    std::uint64_t fence_id_;
    std::atomic<std::uint64_t> fence_value_{0};
    std::uint32_t width_;
    std::uint32_t height_;
    mutable std::mutex mutex_;  // the pool lock: guards slots_ and their in_use flags
    std::vector<Slot> slots_;
};

}  // namespace morvane::decoder
