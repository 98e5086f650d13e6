// The argument records of the marker tools and of the canvas tool. A none keeps the current
// value, except in AddMarker, where it gives an unnamed marker and a colour from the palette cycle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "morvane/ai/wire_record.hpp"
#include "morvane/ai/wire_types.hpp"

namespace morvane::ai {

struct AddMarker {
    double at = 0;
    std::optional<std::string> name;
    std::optional<WireMarkerColor> color;
    bool operator==(const AddMarker&) const = default;
};

struct RemoveMarker {
    std::uint64_t marker = 0;
    bool operator==(const RemoveMarker&) const = default;
};

// A given empty name clears the label; none keeps it.
struct SetMarker {
    std::uint64_t marker = 0;
    std::optional<double> at;
    std::optional<std::string> name;
    std::optional<WireMarkerColor> color;
    bool operator==(const SetMarker&) const = default;
};

struct SetCanvas {
    std::optional<WireCanvasAspect> aspect;
    std::optional<WireRgb> background;
    bool operator==(const SetCanvas&) const = default;
};

const WireRecord<AddMarker>& wire_record(Tag<AddMarker>);
const WireRecord<RemoveMarker>& wire_record(Tag<RemoveMarker>);
const WireRecord<SetMarker>& wire_record(Tag<SetMarker>);
const WireRecord<SetCanvas>& wire_record(Tag<SetCanvas>);

}  // namespace morvane::ai
