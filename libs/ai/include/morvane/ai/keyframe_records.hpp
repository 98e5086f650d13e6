// The argument records of the tools that animate a clip property with keyframes or fix it to a
// constant. Which of `value` and `position` counts is the property's to decide, after reading.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "morvane/ai/wire_record.hpp"
#include "morvane/ai/wire_types.hpp"
#include "morvane/models/param.hpp"

namespace morvane::ai {

using WirePoint = std::array<double, 2>;  // x then y

struct SetParamKeyframe {
    std::uint64_t clip = 0;
    WireClipParam param = WireClipParam::Position;
    double at = 0;  // timeline seconds, not clip-relative
    std::optional<double> value;
    std::optional<WirePoint> position;
    std::optional<WireEasing> easing;  // none is linear
    bool operator==(const SetParamKeyframe&) const = default;
};

struct RemoveParamKeyframe {
    std::uint64_t clip = 0;
    WireClipParam param = WireClipParam::Position;
    double at = 0;
    bool operator==(const RemoveParamKeyframe&) const = default;
};

struct SetParamConstant {
    std::uint64_t clip = 0;
    WireClipParam param = WireClipParam::Position;
    std::optional<double> value;
    std::optional<WirePoint> position;
    bool operator==(const SetParamConstant&) const = default;
};

const WireRecord<SetParamKeyframe>& wire_record(Tag<SetParamKeyframe>);
const WireRecord<RemoveParamKeyframe>& wire_record(Tag<RemoveParamKeyframe>);
const WireRecord<SetParamConstant>& wire_record(Tag<SetParamConstant>);

// The property's new value from the argument that counts for it, narrowed to 32-bit floats (a
// number past their range becomes an infinity); the other argument is not looked at. No range
// is checked. The error is the text the model reads.
std::expected<models::ParamValue, std::string> param_value(WireClipParam param, std::optional<double> value,
                                                           const std::optional<WirePoint>& position);
std::expected<models::ParamValue, std::string> param_value(const SetParamKeyframe& record);
std::expected<models::ParamValue, std::string> param_value(const SetParamConstant& record);

}  // namespace morvane::ai
