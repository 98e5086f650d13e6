// Puts a process-wide id counter at a chosen value, lower than where it stands too, for tests that
// need a known next id or an exhausted counter. Production code only ever raises a counter.
#pragma once

#include <atomic>
#include <cstdint>

#include "morvane/core/id_counter.hpp"

namespace morvane::core::testing {

struct IdCounterReset {
    static void set(IdCounter& counter, std::uint64_t value) noexcept {
        counter.value_.store(value, std::memory_order_relaxed);
    }
};

inline void reset_counter(IdCounter& counter, std::uint64_t value) noexcept { IdCounterReset::set(counter, value); }

}  // namespace morvane::core::testing
