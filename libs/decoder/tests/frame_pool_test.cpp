#include "morvane/decoder/frame_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

using morvane::decoder::DecodeError;
using morvane::decoder::PooledFrame;
using morvane::decoder::SharedNv12Pool;
using morvane::decoder::SurfaceAllocator;

namespace {

// Stands in for a GPU device, which this machine lacks: hands out numbered handles, records the
// copies and signals, and fails the step it is told to.
class FakeAllocator final : public SurfaceAllocator {
public:
    std::optional<Step> fail_at;
    std::uint64_t next_handle = 100;
    std::vector<std::uint64_t> closed;
    std::vector<std::uint64_t> signalled;
    std::vector<std::uint64_t> copied_into;
    int flushes = 0;
    int textures = 0;

    std::expected<Shared, Failure> create_shared_fence() override {
        for (Step s : {Step::FenceContext, Step::FenceDevice, Step::FenceCreate, Step::FenceHandle}) {
            if (fail_at == s) return std::unexpected(Failure{s, "device says no (0x887A0005)"});
        }
        return Shared{std::make_shared<int>(0), next_handle++};
    }
    std::expected<Shared, Failure> create_shared_texture(std::uint32_t, std::uint32_t) override {
        for (Step s : {Step::TextureCreate, Step::TextureShare, Step::TextureHandle}) {
            if (fail_at == s) return std::unexpected(Failure{s, "out of memory (0x8007000E)"});
        }
        ++textures;
        return Shared{std::make_shared<int>(1), next_handle++};
    }
    void copy(const void*, std::uint32_t, const Shared& target) override { copied_into.push_back(target.handle); }
    std::expected<void, Failure> signal(const Shared&, std::uint64_t value) override {
        if (fail_at == Step::Signal) return std::unexpected(Failure{Step::Signal, "device removed (0x887A0005)"});
        signalled.push_back(value);
        return {};
    }
    void flush() override { ++flushes; }
    void close_handle(std::uint64_t handle) override { closed.push_back(handle); }
};

int source_texture = 0;

std::shared_ptr<SharedNv12Pool> make_pool(const std::shared_ptr<FakeAllocator>& allocator) {
    auto pool = SharedNv12Pool::create(allocator, 1920, 1088);
    EXPECT_TRUE(pool) << pool.error().message();
    return *pool;
}

TEST(FramePool, FramesDroppedAtOnceReuseOneTextureWithRisingFenceValues) {
    auto allocator = std::make_shared<FakeAllocator>();
    auto pool = make_pool(allocator);
    for (std::uint64_t expected = 1; expected <= 3; ++expected) {
        auto frame = pool->acquire(&source_texture, 0);
        ASSERT_TRUE(frame) << frame.error().message();
        EXPECT_EQ((*frame)->slot(), 0u);
        EXPECT_EQ((*frame)->desc().fence_value, expected);
        EXPECT_EQ((*frame)->desc().fence_id, pool->fence_id());
    }
    EXPECT_EQ(pool->slot_count(), 1u);
    EXPECT_EQ(allocator->signalled, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(allocator->flushes, 3);
}

TEST(FramePool, SixteenLiveFramesExhaustThePoolAndCreateNothingMore) {
    auto allocator = std::make_shared<FakeAllocator>();
    auto pool = make_pool(allocator);
    std::vector<std::unique_ptr<PooledFrame>> held;
    for (int i = 0; i < 16; ++i) {
        auto frame = pool->acquire(&source_texture, 0);
        ASSERT_TRUE(frame);
        held.push_back(std::move(*frame));
    }
    auto seventeenth = pool->acquire(&source_texture, 0);
    ASSERT_FALSE(seventeenth);
    EXPECT_EQ(seventeenth.error(), DecodeError::decode("GPU frame pool exhausted (frames not being released?)"));
    EXPECT_EQ(allocator->textures, 16);
    EXPECT_EQ(pool->slots_in_use(), 16u);

    // Dropping frames in any order frees exactly their slots.
    held[7].reset();
    held[2].reset();
    EXPECT_EQ(pool->slots_in_use(), 14u);
    auto again = pool->acquire(&source_texture, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->slot(), 2u);
    EXPECT_EQ(allocator->textures, 16);
}

TEST(FramePool, IdsAreUniqueAcrossPoolsAndKinds) {
    auto allocator = std::make_shared<FakeAllocator>();
    auto a = make_pool(allocator);
    auto b = make_pool(allocator);
    EXPECT_NE(a->fence_id(), b->fence_id());
    auto fa = a->acquire(&source_texture, 0);
    auto fb = b->acquire(&source_texture, 0);
    ASSERT_TRUE(fa && fb);
    const std::uint64_t ids[] = {a->fence_id(), b->fence_id(), (*fa)->desc().texture_id, (*fb)->desc().texture_id};
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = i + 1; j < 4; ++j) EXPECT_NE(ids[i], ids[j]);
    }
}

TEST(FramePool, AReplacedPoolLivesUntilItsLastFrameAndThenClosesItsHandles) {
    auto allocator = std::make_shared<FakeAllocator>();
    auto pool = make_pool(allocator);
    auto frame = pool->acquire(&source_texture, 3);
    ASSERT_TRUE(frame);
    const std::uint64_t texture_handle = (*frame)->desc().texture_handle;
    const std::uint64_t fence_handle = (*frame)->desc().fence_handle;
    auto surface = PooledFrame::into_surface(std::move(*frame));
    EXPECT_EQ(surface.payload->texture_handle, texture_handle);

    pool.reset();  // the decoder moved on to a new pool
    EXPECT_TRUE(allocator->closed.empty());
    // The frame may be dropped on any thread.
    std::thread([s = std::move(surface)]() mutable { s.owner.reset(); }).join();
    std::sort(allocator->closed.begin(), allocator->closed.end());
    EXPECT_EQ(allocator->closed, (std::vector<std::uint64_t>{std::min(texture_handle, fence_handle),
                                                             std::max(texture_handle, fence_handle)}));
}

TEST(FramePool, DeviceFailuresCarryTheirTexts) {
    using Step = SurfaceAllocator::Step;
    struct Case {
        Step step;
        DecodeError expected;
    };
    const Case cases[] = {
        {Step::FenceContext, DecodeError::unsupported("no fence-capable context: device says no (0x887A0005)")},
        {Step::FenceDevice, DecodeError::unsupported("no fence-capable device: device says no (0x887A0005)")},
        {Step::FenceCreate, DecodeError::unsupported("shared fence unavailable: device says no (0x887A0005)")},
        {Step::FenceHandle, DecodeError::unsupported("fence handle unavailable: device says no (0x887A0005)")},
        {Step::TextureCreate, DecodeError::decode("shared NV12 texture creation failed: out of memory (0x8007000E)")},
        {Step::TextureShare, DecodeError::decode("texture is not shareable: out of memory (0x8007000E)")},
        {Step::TextureHandle, DecodeError::decode("texture handle creation failed: out of memory (0x8007000E)")},
        {Step::Signal, DecodeError::decode("fence signal failed: device removed (0x887A0005)")},
    };
    for (const auto& c : cases) {
        auto allocator = std::make_shared<FakeAllocator>();
        allocator->fail_at = c.step;
        auto pool = SharedNv12Pool::create(allocator, 64, 64);
        auto result = pool ? (*pool)->acquire(&source_texture, 0)
                           : std::expected<std::unique_ptr<PooledFrame>, DecodeError>(std::unexpected(pool.error()));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.expected);
        if (pool) {
            // A failed texture creation appends nothing; a failed signal does not keep its slot.
            EXPECT_EQ((*pool)->slots_in_use(), 0u);
        }
    }
}

}  // namespace
