#include "morvane/models/effect.hpp"

#include <array>
#include <cmath>

#include "morvane/models/number_format.hpp"

namespace morvane::models {
namespace {

constexpr std::array<EffectParamDef, 1> kBlur{{{"radius", "Radius", 4.0f, 0.0f, 64.0f}}};
constexpr std::array<EffectParamDef, 1> kVignette{{{"amount", "Amount", 0.6f, 0.0f, 1.0f}}};
constexpr std::array<EffectParamDef, 1> kSharpen{{{"amount", "Amount", 0.5f, 0.0f, 3.0f}}};
constexpr std::array<EffectParamDef, 1> kPixelate{{{"size", "Cell Size", 8.0f, 1.0f, 256.0f}}};
constexpr std::array<EffectParamDef, 2> kGlitch{
    {{"amount", "Amount", 0.5f, 0.0f, 1.0f}, {"seed", "Seed", 0.0f, 0.0f, 1000.0f}}};
constexpr std::array<EffectParamDef, 1> kAberration{{{"amount", "Amount", 0.4f, 0.0f, 1.0f}}};
constexpr std::array<EffectParamDef, 2> kGrain{
    {{"amount", "Amount", 0.3f, 0.0f, 1.0f}, {"seed", "Seed", 0.0f, 0.0f, 1000.0f}}};
constexpr std::array<EffectParamDef, 2> kGlow{
    {{"threshold", "Threshold", 0.7f, 0.0f, 1.0f}, {"intensity", "Intensity", 0.8f, 0.0f, 4.0f}}};
constexpr std::array<EffectParamDef, 1> kZoomBlur{{{"amount", "Amount", 0.5f, 0.0f, 1.0f}}};
constexpr std::array<EffectParamDef, 1> kMirror{{{"mode", "Mode", 0.0f, 0.0f, 3.0f}}};

constexpr std::array<EffectDef, 10> kCatalog{{
    {"gaussian_blur", "Gaussian Blur", kBlur},
    {"vignette", "Vignette", kVignette},
    {"sharpen", "Sharpen", kSharpen},
    {"pixelate", "Pixelate", kPixelate},
    {"glitch", "Glitch", kGlitch},
    {"chromatic_aberration", "Chromatic Aberration", kAberration},
    {"grain", "Film Grain", kGrain},
    {"glow", "Glow", kGlow},
    {"zoom_blur", "Zoom Blur", kZoomBlur},
    {"mirror", "Mirror", kMirror},
}};

std::unexpected<ModelError> invalid(std::string text) {
    return std::unexpected(ModelError::invalid_parameter(std::move(text)));
}

std::string unknown_effect(std::string_view id) { return "unknown effect '" + std::string(id) + "'"; }

std::expected<void, ModelError> check_value(const EffectParamDef& def, float value) {
    if (!std::isfinite(value) || value < def.min || value > def.max) {
        return invalid(std::string(def.name) + " = " + format_number(value) + " out of range [" +
                       format_number(def.min) + ", " + format_number(def.max) + "]");
    }
    return {};
}

// The definition of the parameter at `index`, after the two checks every setter starts with.
std::expected<const EffectParamDef*, ModelError> param_at(const EffectInstance& instance, std::size_t index) {
    const EffectDef* def = EffectDef::find(instance.effect_id);
    if (def == nullptr) {
        return invalid(unknown_effect(instance.effect_id));
    }
    if (index >= def->params.size()) {
        return invalid("effect '" + instance.effect_id + "' has no parameter at index " + std::to_string(index));
    }
    return &def->params[index];
}

}  // namespace

const EffectDef* EffectDef::find(std::string_view id) noexcept {
    for (const EffectDef& def : kCatalog) {
        if (def.id == id) {
            return &def;
        }
    }
    return nullptr;
}

std::span<const EffectDef> EffectDef::catalog() noexcept { return kCatalog; }

const EffectParamDef* EffectDef::param(std::string_view name) const noexcept {
    for (const EffectParamDef& p : params) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

const ScalarParam* EffectParams::get(std::string_view name) const {
    const auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

ScalarParam* EffectParams::get(std::string_view name) {
    const auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

ScalarParam& EffectParams::entry(std::string_view name, const ScalarParam& initial) {
    auto it = entries.find(name);
    if (it == entries.end()) {
        it = entries.emplace(std::string(name), initial).first;
    }
    return it->second;
}

void EffectParams::insert(std::string_view name, ScalarParam param) {
    entries.insert_or_assign(std::string(name), std::move(param));
}

std::expected<const EffectDef*, ModelError> EffectInstance::def() const {
    if (const EffectDef* found = EffectDef::find(effect_id)) {
        return found;
    }
    return invalid(unknown_effect(effect_id));
}

std::optional<float> EffectInstance::resolve_params(std::string_view name, double t) const {
    const EffectDef* effect = EffectDef::find(effect_id);
    if (effect == nullptr) {
        return std::nullopt;
    }
    const EffectParamDef* param = effect->param(name);
    if (param == nullptr) {
        return std::nullopt;
    }
    if (const ScalarParam* held = params.get(name)) {
        return held->value_at_f32(t);
    }
    return param->default_value;
}

std::expected<void, ModelError> check_param_range(const EffectParamDef& def, const ScalarParam& param) {
    if (const auto* constant = param.as_constant()) {
        return check_value(def, constant->value);
    }
    for (const auto& k : param.keyframes()) {
        if (auto ok = check_value(def, k.value); !ok) {
            return ok;
        }
    }
    return {};
}

std::expected<void, ModelError> EffectInstance::validate() const {
    const EffectDef* effect = EffectDef::find(effect_id);
    if (effect == nullptr) {
        return invalid(unknown_effect(effect_id));
    }
    for (const auto& [name, param] : params.entries) {
        const EffectParamDef* def = effect->param(name);
        if (def == nullptr) {
            return invalid("effect '" + effect_id + "' has no parameter '" + name + "'");
        }
        if (auto ok = param.validate_keyframes(); !ok) {
            return ok;
        }
        if (auto ok = check_param_range(*def, param); !ok) {
            return ok;
        }
    }
    return {};
}

namespace params {

std::expected<void, ModelError> set_effect_param_constant(EffectInstance& instance, std::size_t index, float value) {
    auto def = param_at(instance, index);
    if (!def) {
        return std::unexpected(std::move(def.error()));
    }
    if (auto ok = check_value(**def, value); !ok) {
        return ok;
    }
    instance.params.insert((*def)->name, ScalarParam::constant(value));
    return {};
}

std::expected<void, ModelError> set_effect_param_keyframe(EffectInstance& instance, std::size_t index,
                                                          std::int64_t tick, float value, Easing easing) {
    auto def = param_at(instance, index);
    if (!def) {
        return std::unexpected(std::move(def.error()));
    }
    if (auto ok = check_value(**def, value); !ok) {
        return ok;
    }
    if (auto ok = easing.validate(); !ok) {
        return ok;
    }
    instance.params.entry((*def)->name, ScalarParam::constant((*def)->default_value)).set_keyframe(tick, value, easing);
    return {};
}

std::expected<void, ModelError> remove_effect_param_keyframe(EffectInstance& instance, std::size_t index,
                                                             std::int64_t tick) {
    auto def = param_at(instance, index);
    if (!def) {
        return std::unexpected(std::move(def.error()));
    }
    ScalarParam* entry = instance.params.get((*def)->name);
    if (entry == nullptr || !entry->remove_keyframe(tick)) {
        return invalid("no keyframe at tick " + std::to_string(tick) + " on " + instance.effect_id + "." +
                       std::string((*def)->name));
    }
    return {};
}

}  // namespace params

}  // namespace morvane::models
