// What the playhead is doing, shared by the UI thread (which writes it on play, pause, stop and
// seek) and the media-preview workers (which hold back their rendering while the timeline plays
// and for half a second after a seek, so that decoding for the preview never competes with them).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

#include "morvane/core/channel.hpp"

namespace morvane::desktop {

class TimelineActivity {
public:
    static constexpr std::uint64_t kNoSeek = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::uint64_t kSeekQuietMs = 500;
    static constexpr std::chrono::milliseconds kRecheck{100};

    // The epoch is the clock's reading now. The clock must outlive the record.
    explicit TimelineActivity(const core::Clock& clock = core::Clock::steady()) : clock_(clock), epoch_(clock.now()) {}

    // UI thread: the seek handler, before it forwards the seek.
    void stamp_seek() noexcept { last_seek_ms_.store(elapsed_ms(), std::memory_order_relaxed); }
    // UI thread: play sets it, pause and stop clear it.
    void set_playing(bool playing) noexcept { playing_.store(playing, std::memory_order_relaxed); }

    bool playing() const noexcept { return playing_.load(std::memory_order_relaxed); }
    std::uint64_t last_seek_ms() const noexcept { return last_seek_ms_.load(std::memory_order_relaxed); }

    // Whole milliseconds since the epoch.
    std::uint64_t elapsed_ms() const noexcept {
        const auto since = clock_.now() - epoch_;
        if (since.count() <= 0) return 0;
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }

    // Closed while playing, or while less than 500 ms have passed since the last seek (a seek
    // stamped later than now counts as just now).
    bool gate_closed() const noexcept {
        if (playing()) return true;
        const std::uint64_t seek = last_seek_ms();
        if (seek == kNoSeek) return false;
        const std::uint64_t now = elapsed_ms();
        const std::uint64_t since = now > seek ? now - seek : 0;
        return since < kSeekQuietMs;
    }

    // Sleeps for `span` by the record's clock (a hand-moved clock in tests returns at once).
    void sleep_for(std::chrono::milliseconds span) const;

    // Returns once the gate is open, looking again every 100 ms.
    void wait_for_open_gate() const {
        while (gate_closed()) sleep_for(kRecheck);
    }

    const core::Clock& clock() const noexcept { return clock_; }

private:
    const core::Clock& clock_;
    core::Clock::time_point epoch_;
    std::atomic<std::uint64_t> last_seek_ms_{kNoSeek};
    std::atomic<bool> playing_{false};
};

inline void TimelineActivity::sleep_for(std::chrono::milliseconds span) const {
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    const auto deadline = clock_.now() + span;
    while (clock_.now() < deadline) clock_.wait_until(never, lock, deadline);
}

}  // namespace morvane::desktop
