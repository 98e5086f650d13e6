// The argument records of the marker tools.
#pragma once

#include <cstdint>

#include "morvane/ai/wire_record.hpp"

namespace morvane::ai {

struct RemoveMarker {
    std::uint64_t marker = 0;
    bool operator==(const RemoveMarker&) const = default;
};

const WireRecord<RemoveMarker>& wire_record(Tag<RemoveMarker>);

}  // namespace morvane::ai
