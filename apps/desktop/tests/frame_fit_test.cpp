#include "preview_worker/frame_cache.hpp"
#include "preview_worker/frame_fit.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace morvane::desktop;
using namespace std::chrono_literals;
using Clock = morvane::core::Clock;

TEST(FrameFit, RoundsTheViewportUpToSixtyFourAndReportsChanges) {
    FrameFit fit(Clock::time_point{});
    EXPECT_EQ(fit.render_size(), (PreviewSize{1280, 720})) << "before the first viewport";
    const struct {
        std::uint32_t w, h, stored_w, stored_h;
        bool changed;
    } cases[] = {
        {0, 0, 64, 64, true},           {1, 1, 64, 64, false},           {64, 65, 64, 128, true},
        {1920, 1080, 1920, 1088, true}, {1919, 1081, 1920, 1088, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fit.set_viewport(c.w, c.h), c.changed) << c.w << "x" << c.h;
        EXPECT_EQ(fit.viewport_width(), c.stored_w);
        EXPECT_EQ(fit.viewport_height(), c.stored_h);
    }
}

// Reaches a tier by slow composites, one step per average above 45 ms.
FrameFit at_tier(std::uint32_t tier, std::uint32_t w, std::uint32_t h) {
    FrameFit fit(Clock::time_point{});
    fit.set_viewport(w, h);
    for (std::uint32_t i = 0; i < tier; ++i) {
        fit.record_composite_ms(50.0, Clock::time_point{});
    }
    EXPECT_EQ(fit.tier(), tier);
    return fit;
}

TEST(FrameFit, RenderSizeFollowsTheTierWithTheLongerSideAtMost1440) {
    const struct {
        std::uint32_t tier, w, h;
        PreviewSize size;
    } cases[] = {
        {0, 1920, 1088, {1440, 816}}, {2, 1920, 1088, {960, 544}},  {3, 64, 64, {22, 22}},
        {1, 64, 64, {45, 45}},        {0, 3840, 2176, {1440, 816}}, {3, 3840, 2176, {1344, 762}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(at_tier(c.tier, c.w, c.h).render_size(), c.size) << "tier " << c.tier << " " << c.w << "x" << c.h;
    }
}

TEST(FrameFit, TierFallsFastAndRisesSlowly) {
    const Clock::time_point start{};
    FrameFit floored(start);
    floored.record_composite_ms(400.0, start);
    EXPECT_EQ(floored.tier(), 3u) << "one very slow composite floors the quality";

    FrameFit fit(start);
    fit.record_composite_ms(50.0, start);
    EXPECT_EQ(fit.tier(), 1u) << "a first sample of 50 ms is an average above 45";
    for (int i = 0; i < 7; ++i) {
        fit.record_composite_ms(5.0, start + 10s);
    }
    EXPECT_EQ(fit.tier(), 1u) << "seven fast samples never step up";
    fit.record_composite_ms(5.0, start + 2s);
    EXPECT_EQ(fit.tier(), 1u) << "the eighth, but within three seconds of the change";
    fit.record_composite_ms(5.0, start + 3s);
    EXPECT_EQ(fit.tier(), 0u);
    EXPECT_EQ(fit.samples(), 0u) << "a change starts the statistics afresh";
}

TEST(FrameFit, ThirtyTwoSamplesFillAWindow) {
    FrameFit fit(Clock::time_point{});
    for (int i = 0; i < 32; ++i) {
        fit.record_composite_ms(1.0, Clock::time_point{});
    }
    EXPECT_EQ(fit.samples(), 32u);
    fit.record_composite_ms(1.0, Clock::time_point{});
    EXPECT_EQ(fit.samples(), 1u);
}

FramePixels frame(std::uint32_t w, std::uint32_t h) {
    return std::make_shared<const morvane::core::RgbaImage>(morvane::core::RgbaImage::make(w, h));
}

TEST(FrameCache, EvictsTheLeastRecentlyUsedFrameOverTheByteCap) {
    FrameCache cache;
    const std::uint64_t frame_bytes = 1440ull * 816 * 4;
    for (std::int64_t tick = 0; tick < 57; ++tick) {
        cache.insert({tick, 1, 1440, 816}, frame(1440, 816));
    }
    EXPECT_EQ(cache.stats(), (FrameCacheStats{57, 57 * frame_bytes}));
    ASSERT_TRUE(cache.find({0, 1, 1440, 816})) << "a hit makes frame 0 the most recently used";
    cache.insert({57, 1, 1440, 816}, frame(1440, 816));
    EXPECT_EQ(cache.stats(), (FrameCacheStats{57, 57 * frame_bytes}));
    EXPECT_TRUE(cache.find({0, 1, 1440, 816}));
    EXPECT_FALSE(cache.find({1, 1, 1440, 816})) << "the least recently used frame went";
    EXPECT_FALSE(cache.find({2, 2, 1440, 816})) << "another revision is another key";

    cache.insert({57, 1, 1440, 816}, frame(2, 2));
    EXPECT_EQ(cache.stats(), (FrameCacheStats{57, 56 * frame_bytes + 16})) << "a replaced frame gives back its bytes";

    EXPECT_EQ(cache.clear(), (FrameCacheStats{57, 56 * frame_bytes + 16}));
    EXPECT_EQ(cache.clear(), (FrameCacheStats{0, 0}));
}

TEST(FrameCache, KeepsASingleFrameLargerThanTheCap) {
    FrameCache cache;
    cache.insert({0, 0, 9000, 8000}, frame(9000, 8000));
    EXPECT_EQ(cache.stats().entries, 1u);
    cache.insert({1, 0, 1, 1}, frame(1, 1));
    EXPECT_EQ(cache.stats(), (FrameCacheStats{1, 4})) << "the large one was the least recently used";
}

}  // namespace
