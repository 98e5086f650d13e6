// The time a signed-in session reads: the wall clock for token lifetimes and expiries, the
// monotonic clock for the sign-in's deadline and poll pauses. Tests give one they move by hand,
// so that the sign-in's pauses and deadlines pass without sleeping.
#pragma once

#include <cstdint>
#include <optional>

#include "morvane/core/channel.hpp"

namespace morvane::cloud {

class SessionClock {
public:
    virtual ~SessionClock() = default;
    // Whole seconds since the Unix epoch; nothing when the clock reads earlier.
    virtual std::optional<std::uint64_t> unix_seconds() const = 0;
    // Deadlines and pauses.
    virtual const core::Clock& monotonic() const = 0;

    // Blocks for `pause` by the monotonic clock.
    void sleep(core::Clock::duration pause) const;

    // The system's clocks.
    static const SessionClock& system();
};

}  // namespace morvane::cloud
