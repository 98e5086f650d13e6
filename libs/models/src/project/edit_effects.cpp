// A clip's effect chain and its animatable parameters: effects added, moved, removed and set, the
// whole transform set at once, and constants and keyframes of any property a ParamTarget names.
// These are the only edits of a clip's volume parameter.
#include <algorithm>

#include "edit_support.hpp"
#include "morvane/models/edit_helpers.hpp"

namespace morvane::models {

using edit::fail;
using edit::Result;

namespace helpers {

std::expected<const EffectInstance*, ModelError> effect_at(const Clip& clip, std::size_t index) {
    if (index >= clip.effects.size()) {
        return edit::invalid("effect index " + std::to_string(index) + " out of range");
    }
    return &clip.effects[index];
}

std::expected<EffectInstance*, ModelError> effect_at(Clip& clip, std::size_t index) {
    const auto found = effect_at(std::as_const(clip), index);
    if (!found) {
        return fail(found.error());
    }
    return &clip.effects[index];
}

std::expected<float, ModelError> expect_scalar(const ParamValue& value) {
    if (const float* scalar = std::get_if<float>(&value)) {
        return *scalar;
    }
    return edit::invalid("effect parameters take a scalar value");
}

std::expected<Generator*, ModelError> generated_content(Clip& clip) {
    if (Generator* generator = clip.content.generated()) {
        return generator;
    }
    return edit::invalid("shape parameters apply only to generated clips");
}

}  // namespace helpers

namespace {

bool is_volume(const ParamTarget& target) { return std::holds_alternative<ParamTarget::Volume>(target.value); }

// A volume value: a scalar gain within 0..=10.
Result<float> volume_value(const ParamValue& value) {
    const auto scalar = helpers::expect_scalar(value);
    if (!scalar) {
        return scalar;
    }
    if (auto ok = edit::check_volume(*scalar); !ok) {
        return fail(ok.error());
    }
    return scalar;
}

// An effect parameter edit that takes a value: the value must be a scalar, then the effect must
// be in the chain.
template <class Apply>
Result<> with_scalar_effect(Clip& clip, const ParamTarget::Effect& effect, const ParamValue& value, Apply apply) {
    const auto scalar = helpers::expect_scalar(value);
    if (!scalar) {
        return fail(scalar.error());
    }
    const auto instance = helpers::effect_at(clip, effect.effect);
    if (!instance) {
        return fail(instance.error());
    }
    return apply(**instance, *scalar);
}

constexpr const char* kVolumeNeedsMedia = "volume requires a media-backed clip";

// The parameter edits of targets other than the volume: an effect parameter, a shape parameter
// of the clip's generator, or a transform member (which refuses the speed).
template <class OnEffect, class OnShape, class OnTransform>
Result<> by_target(Clip& clip, const ParamTarget& target, OnEffect on_effect, OnShape on_shape,
                   OnTransform on_transform) {
    if (const auto* effect = std::get_if<ParamTarget::Effect>(&target.value)) {
        return on_effect(*effect);
    }
    if (const auto* shape = std::get_if<ParamTarget::Shape>(&target.value)) {
        const auto generator = helpers::generated_content(clip);
        if (!generator) {
            return fail(generator.error());
        }
        return on_shape(**generator, shape->param);
    }
    return on_transform(clip.transform);
}

// Where a keyframe edit writes: the clip and the clip-local tick of the time. The volume needs
// a media clip before the tick; every other target a visual lane, then the tick, then the clip.
struct KeyframeSite {
    Clip* clip;
    std::int64_t tick;
};

Result<KeyframeSite> keyframe_site(Project& project, ClipId id, const ParamTarget& target, RationalTime time) {
    if (is_volume(target)) {
        const auto clip = edit::find_media_clip(project.timeline, id, kVolumeNeedsMedia);
        if (!clip) {
            return fail(clip.error());
        }
        const auto tick = project.keyframe_tick(id, time);
        if (!tick) {
            return fail(tick.error());
        }
        return KeyframeSite{*clip, *tick};
    }
    if (auto track = edit::visual_track(project.timeline, id); !track) {
        return fail(track.error());
    }
    const auto tick = project.keyframe_tick(id, time);
    if (!tick) {
        return fail(tick.error());
    }
    return KeyframeSite{*edit::find_clip(project.timeline, id), *tick};
}

}  // namespace

std::expected<std::size_t, ModelError> Project::add_effect(ClipId clip_id, std::string_view effect_id) {
    EffectInstance instance{std::string(effect_id), {}};
    if (auto ok = instance.validate(); !ok) {
        return fail(ok.error());
    }
    const auto placed = edit::placed_clip(timeline, clip_id, true);
    if (!placed) {
        return fail(placed.error());
    }
    auto& chain = placed->clip->effects;
    chain.push_back(std::move(instance));
    return chain.size() - 1;
}

std::expected<void, ModelError> Project::move_effect(ClipId clip_id, std::size_t from, std::size_t to) {
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    auto& chain = (*clip)->effects;
    const std::string length = std::to_string(chain.size());
    if (from >= chain.size()) {
        return edit::invalid("effect from index " + std::to_string(from) + " out of range for chain length " + length);
    }
    if (to >= chain.size()) {
        return edit::invalid("effect to index " + std::to_string(to) + " out of range for chain length " + length);
    }
    const auto at = [&](std::size_t i) { return chain.begin() + static_cast<std::ptrdiff_t>(i); };
    if (from < to) {
        std::rotate(at(from), at(from + 1), at(to + 1));
    } else if (to < from) {
        std::rotate(at(to), at(from), at(from + 1));
    }
    return {};
}

std::expected<void, ModelError> Project::remove_effect(ClipId clip_id, std::size_t index) {
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    if (auto effect = helpers::effect_at(**clip, index); !effect) {
        return fail(effect.error());
    }
    (*clip)->effects.erase((*clip)->effects.begin() + static_cast<std::ptrdiff_t>(index));
    return {};
}

std::expected<void, ModelError> Project::set_effect_param(ClipId clip_id, std::uint32_t effect, std::uint32_t param,
                                                          float value) {
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    const auto instance = helpers::effect_at(**clip, effect);
    if (!instance) {
        return fail(instance.error());
    }
    return params::set_effect_param_constant(**instance, param, value);
}

std::expected<void, ModelError> Project::set_clip_transform(ClipId clip_id, const TransformSample& sample,
                                                            std::optional<RationalTime> time) {
    if (auto ok = AnimatedTransform::validate(sample); !ok) {
        return ok;
    }
    if (auto track = edit::visual_track(timeline, clip_id); !track) {
        return fail(track.error());
    }
    if (time) {
        if (auto ok = edit::expect_timeline_rate(timeline, *time); !ok) {
            return ok;
        }
    }
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    Clip& target = **clip;
    if (time) {
        // A time outside the clip writes at its first or last frame.
        target.transform.set_at_tick(sample, target.local_tick(time->value));
    } else {
        target.transform.set_constant(sample);
    }
    return {};
}

std::expected<std::int64_t, ModelError> Project::keyframe_tick(ClipId clip_id, RationalTime time) const {
    if (auto ok = edit::expect_timeline_rate(timeline, time); !ok) {
        return fail(ok.error());
    }
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    const TimeRange& placement = (*clip)->timeline;
    if (auto ok = placement.start.expect_rate(time.rate); !ok) {
        return fail(ok.error());
    }
    if (!placement.contains(time.value)) {
        return edit::invalid("keyframe position " + std::to_string(time.value) + " is outside clip " +
                             to_string(clip_id));
    }
    return time.value - placement.start.value;
}

std::expected<void, ModelError> Project::set_param_constant(ClipId clip_id, const ParamTarget& target,
                                                            const ParamValue& value) {
    if (is_volume(target)) {
        const auto volume = volume_value(value);
        if (!volume) {
            return fail(volume.error());
        }
        const auto clip = edit::find_media_clip(timeline, clip_id, kVolumeNeedsMedia);
        if (!clip) {
            return fail(clip.error());
        }
        (*clip)->volume = ScalarParam::constant(*volume);
        return {};
    }
    const auto placed = edit::placed_clip(timeline, clip_id, true);
    if (!placed) {
        return fail(placed.error());
    }
    Clip& clip = *placed->clip;
    return by_target(
        clip, target,
        [&](const ParamTarget::Effect& effect) {
            return with_scalar_effect(clip, effect, value, [&](EffectInstance& instance, float scalar) {
                return params::set_effect_param_constant(instance, effect.param, scalar);
            });
        },
        [&](Generator& generator, ShapeParam param) {
            return params::set_shape_param_constant(generator, param, value);
        },
        [&](AnimatedTransform& transform) { return params::set_transform_constant(transform, target, value); });
}

std::expected<void, ModelError> Project::set_param_keyframe(ClipId clip_id, const ParamTarget& target,
                                                            RationalTime time, const ParamValue& value, Easing easing) {
    if (is_volume(target)) {
        if (auto ok = easing.validate(); !ok) {
            return ok;
        }
        const auto volume = volume_value(value);
        if (!volume) {
            return fail(volume.error());
        }
        const auto site = keyframe_site(*this, clip_id, target, time);
        if (!site) {
            return fail(site.error());
        }
        site->clip->volume.set_keyframe(site->tick, *volume, easing);
        return {};
    }
    const auto site = keyframe_site(*this, clip_id, target, time);
    if (!site) {
        return fail(site.error());
    }
    Clip& clip = *site->clip;
    const std::int64_t tick = site->tick;
    return by_target(
        clip, target,
        [&](const ParamTarget::Effect& effect) {
            return with_scalar_effect(clip, effect, value, [&](EffectInstance& instance, float scalar) {
                return params::set_effect_param_keyframe(instance, effect.param, tick, scalar, easing);
            });
        },
        [&](Generator& generator, ShapeParam param) {
            return params::set_shape_param_keyframe(generator, param, tick, value, easing);
        },
        [&](AnimatedTransform& transform) {
            return params::set_transform_keyframe(transform, target, tick, value, easing);
        });
}

std::expected<void, ModelError> Project::remove_param_keyframe(ClipId clip_id, const ParamTarget& target,
                                                               RationalTime time) {
    const auto site = keyframe_site(*this, clip_id, target, time);
    if (!site) {
        return fail(site.error());
    }
    Clip& clip = *site->clip;
    const std::int64_t tick = site->tick;
    if (is_volume(target)) {
        if (!clip.volume.remove_keyframe(tick)) {
            return edit::invalid("no volume keyframe at " + std::to_string(time.value) + " to remove");
        }
        return {};
    }
    return by_target(
        clip, target,
        [&](const ParamTarget::Effect& effect) -> Result<> {
            const auto instance = helpers::effect_at(clip, effect.effect);
            if (!instance) {
                return fail(instance.error());
            }
            return params::remove_effect_param_keyframe(**instance, effect.param, tick);
        },
        [&](Generator& generator, ShapeParam param) {
            return params::remove_shape_param_keyframe(generator, param, tick);
        },
        [&](AnimatedTransform& transform) { return params::remove_transform_keyframe(transform, target, tick); });
}

}  // namespace morvane::models
