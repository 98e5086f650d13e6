// The built-in effect catalog and the effect instances of a clip's chain. An instance holds
// animatable values only for the parameters that were set; the rest take the catalog default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "morvane/models/error.hpp"
#include "morvane/models/param.hpp"

namespace morvane::models {

struct EffectParamDef {
    std::string_view name;   // the key under which an instance stores the parameter
    std::string_view label;  // display name
    float default_value;
    float min;
    float max;
};

struct EffectDef {
    std::string_view id;
    std::string_view label;
    std::span<const EffectParamDef> params;  // a parameter's position is its index

    // The entry whose id equals `id` byte for byte, or none.
    static const EffectDef* find(std::string_view id) noexcept;

    // The whole catalog in its fixed order.
    static std::span<const EffectDef> catalog() noexcept;

    // The parameter with that name, or none.
    const EffectParamDef* param(std::string_view name) const noexcept;
};

// An instance's values by parameter name. Names compare exactly.
struct EffectParams {
    std::map<std::string, ScalarParam, std::less<>> entries;

    const ScalarParam* get(std::string_view name) const;
    ScalarParam* get(std::string_view name);
    // The entry for `name`, inserted holding `initial` when there is none.
    ScalarParam& entry(std::string_view name, const ScalarParam& initial);
    void insert(std::string_view name, ScalarParam param);

    bool operator==(const EffectParams&) const = default;
};

struct EffectInstance {
    std::string effect_id;  // a stored project may carry any text
    EffectParams params;

    // The catalog entry, or "invalid parameter: unknown effect '<id>'".
    std::expected<const EffectDef*, ModelError> def() const;

    // The parameter's value at a clip-local time: the held entry evaluated, else the catalog
    // default; none for an unknown effect or parameter name. Never fails.
    std::optional<float> resolve_params(std::string_view name, double t) const;

    std::expected<void, ModelError> validate() const;

    bool operator==(const EffectInstance&) const = default;
};

// Every value of the parameter (the constant, or each keyframe's) finite and within min..=max,
// else "<name> = <value> out of range [<min>, <max>]".
std::expected<void, ModelError> check_param_range(const EffectParamDef& def, const ScalarParam& param);

namespace params {

// The setters the project's effect edits call; on failure the instance is unchanged.
std::expected<void, ModelError> set_effect_param_constant(EffectInstance& instance, std::size_t index, float value);
std::expected<void, ModelError> set_effect_param_keyframe(EffectInstance& instance, std::size_t index,
                                                          std::int64_t tick, float value, Easing easing);
std::expected<void, ModelError> remove_effect_param_keyframe(EffectInstance& instance, std::size_t index,
                                                             std::int64_t tick);

}  // namespace params

}  // namespace morvane::models
