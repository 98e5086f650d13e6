#include "morvane/ai/keyframe_records.hpp"

#include <limits>

namespace morvane::ai {

namespace {

namespace t = texts;

const WireField<SetParamKeyframe> kSetParamKeyframeFields[] = {
    required_field<&SetParamKeyframe::clip>("clip"),
    required_field<&SetParamKeyframe::param>("param"),
    required_field<&SetParamKeyframe::at>("at", t::kSetParamKeyframeAt),
    default_none_field<&SetParamKeyframe::value>("value", t::kParamValue),
    default_none_field<&SetParamKeyframe::position>("position", t::kSetParamKeyframePosition),
    default_none_field<&SetParamKeyframe::easing>("easing", t::kSetParamKeyframeEasing),
};
const WireRecord<SetParamKeyframe> kSetParamKeyframe{"SetParamKeyframe", t::kSetParamKeyframe, kSetParamKeyframeFields};

const WireField<RemoveParamKeyframe> kRemoveParamKeyframeFields[] = {
    required_field<&RemoveParamKeyframe::clip>("clip"),
    required_field<&RemoveParamKeyframe::param>("param"),
    required_field<&RemoveParamKeyframe::at>("at", t::kRemoveParamKeyframeAt),
};
const WireRecord<RemoveParamKeyframe> kRemoveParamKeyframe{"RemoveParamKeyframe", t::kRemoveParamKeyframe,
                                                           kRemoveParamKeyframeFields};

const WireField<SetParamConstant> kSetParamConstantFields[] = {
    required_field<&SetParamConstant::clip>("clip"),
    required_field<&SetParamConstant::param>("param"),
    default_none_field<&SetParamConstant::value>("value", t::kParamValue),
    default_none_field<&SetParamConstant::position>("position", t::kSetParamConstantPosition),
};
const WireRecord<SetParamConstant> kSetParamConstant{"SetParamConstant", t::kSetParamConstant, kSetParamConstantFields};

// To the nearest 32-bit float; a number that rounds past the largest one becomes an infinity of
// its sign (a plain conversion would leave that to the compiler).
float narrow(double value) {
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;  // halfway past the largest float
    if (value >= kRoundsToInfinity) return std::numeric_limits<float>::infinity();
    if (value <= -kRoundsToInfinity) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace

const WireRecord<SetParamKeyframe>& wire_record(Tag<SetParamKeyframe>) { return kSetParamKeyframe; }
const WireRecord<RemoveParamKeyframe>& wire_record(Tag<RemoveParamKeyframe>) { return kRemoveParamKeyframe; }
const WireRecord<SetParamConstant>& wire_record(Tag<SetParamConstant>) { return kSetParamConstant; }

std::expected<models::ParamValue, std::string> param_value(WireClipParam param, std::optional<double> value,
                                                           const std::optional<WirePoint>& position) {
    if (param == WireClipParam::Position) {
        if (!position) return std::unexpected(std::string(t::kPositionNeeded));
        return models::Vec2{narrow((*position)[0]), narrow((*position)[1])};
    }
    if (!value) {
        return std::unexpected(
            std::string(t::kValueNeededHead).append(display_name(param)).append(t::kValueNeededTail));
    }
    return narrow(*value);
}

std::expected<models::ParamValue, std::string> param_value(const SetParamKeyframe& record) {
    return param_value(record.param, record.value, record.position);
}

std::expected<models::ParamValue, std::string> param_value(const SetParamConstant& record) {
    return param_value(record.param, record.value, record.position);
}

}  // namespace morvane::ai
