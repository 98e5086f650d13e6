#include "morvane/cloud/session_clock.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace morvane::cloud {

void SessionClock::sleep(core::Clock::duration pause) const {
    const core::Clock& clock = monotonic();
    const auto until = clock.now() + pause;
    std::mutex mutex;
    std::condition_variable never_notified;
    std::unique_lock lock(mutex);
    while (clock.now() < until) clock.wait_until(never_notified, lock, until);
}

const SessionClock& SessionClock::system() {
    struct System final : SessionClock {
        std::optional<std::uint64_t> unix_seconds() const override {
            const auto since = std::chrono::system_clock::now().time_since_epoch();
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
            if (seconds < 0) return std::nullopt;
            return static_cast<std::uint64_t>(seconds);
        }
        const core::Clock& monotonic() const override { return core::Clock::steady(); }
    };
    static const System clock;
    return clock;
}

}  // namespace morvane::cloud
