// A session clock that stands still until moved: a pause moves it on at once and is noted, so the
// sign-in's polls can be checked second by second without sleeping.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "morvane/cloud/session_clock.hpp"

namespace morvane::cloud::testing {

class ManualSessionClock final : public SessionClock {
public:
    explicit ManualSessionClock(std::optional<std::uint64_t> unix_start = 1700000000) : unix_start_(unix_start) {}

    std::optional<std::uint64_t> unix_seconds() const override {
        if (!unix_start_) return std::nullopt;
        return *unix_start_ + static_cast<std::uint64_t>(elapsed_seconds());
    }
    const core::Clock& monotonic() const override { return steady_; }

    // Seconds since the start at the end of each pause.
    std::vector<std::int64_t> wake_times() const {
        std::lock_guard lock(steady_.mutex);
        return steady_.wakes;
    }
    std::int64_t elapsed_seconds() const {
        return std::chrono::duration_cast<std::chrono::seconds>(steady_.now() - core::Clock::time_point{}).count();
    }

private:
    struct Steady final : core::Clock {
        time_point now() const override {
            std::lock_guard lock(mutex);
            return at;
        }
        void wait_until(std::condition_variable&, std::unique_lock<std::mutex>&, time_point deadline) const override {
            std::lock_guard lock(mutex);
            if (at < deadline) at = deadline;
            wakes.push_back(std::chrono::duration_cast<std::chrono::seconds>(at - time_point{}).count());
        }
        mutable std::mutex mutex;
        mutable time_point at{};
        mutable std::vector<std::int64_t> wakes;
    };

    std::optional<std::uint64_t> unix_start_;
    Steady steady_;
};

}  // namespace morvane::cloud::testing
