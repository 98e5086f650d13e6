// Process-wide counters that issue 64-bit ids. Readers of stored documents raise a counter
// above every id they read, so ids issued later never collide with stored ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>

namespace morvane::core {
namespace testing {
struct IdCounterReset;
}

// Any thread.
class IdCounter {
public:
    static constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

    constexpr IdCounter() noexcept = default;
    IdCounter(const IdCounter&) = delete;
    IdCounter& operator=(const IdCounter&) = delete;

    // The next id, or nothing when the counter is exhausted. The largest value is never handed
    // out: a document may already hold it, and handing it out would repeat an id.
    std::optional<std::uint64_t> next() noexcept {
        std::uint64_t current = value_.load(std::memory_order_relaxed);
        do {
            if (current == kMax) {
                return std::nullopt;
            }
        } while (!value_.compare_exchange_weak(current, current + 1, std::memory_order_relaxed));
        return current;
    }

    // Afterwards the counter is at least id + 1 (saturating at the largest value). Never lowers it.
    void raise(std::uint64_t id) noexcept {
        const std::uint64_t wanted = id == kMax ? kMax : id + 1;
        std::uint64_t current = value_.load(std::memory_order_relaxed);
        while (current < wanted && !value_.compare_exchange_weak(current, wanted, std::memory_order_relaxed)) {
        }
    }

    // The id the next call to next() would hand out.
    std::uint64_t peek() const noexcept { return value_.load(std::memory_order_relaxed); }

private:
    friend struct testing::IdCounterReset;  // tests put a counter back

    std::atomic<std::uint64_t> value_{1};
};

}  // namespace morvane::core
