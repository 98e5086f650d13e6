// The hold-back gate of the media-preview workers, on a clock moved by hand.
#include "timeline_activity.hpp"

#include <gtest/gtest.h>

namespace morvane::desktop {
namespace {

TEST(TimelineActivity, TheGateClosesWhilePlayingAndForHalfASecondAfterASeek) {
    core::ManualClock clock;
    TimelineActivity activity(clock);
    EXPECT_FALSE(activity.gate_closed());  // no seek yet
    activity.set_playing(true);
    EXPECT_TRUE(activity.gate_closed());
    activity.set_playing(false);

    clock.advance(std::chrono::milliseconds(1234));
    activity.stamp_seek();
    EXPECT_EQ(activity.last_seek_ms(), 1234u);
    clock.advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(activity.gate_closed());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(activity.gate_closed());

    activity.wait_for_open_gate();  // returns at once
    activity.stamp_seek();
    activity.wait_for_open_gate();  // sleeps by the clock in 100 ms steps
    EXPECT_EQ(clock.now().time_since_epoch(), std::chrono::milliseconds(1734 + 500));
}

}  // namespace
}  // namespace morvane::desktop
