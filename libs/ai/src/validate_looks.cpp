// The tools that animate a clip's properties, retime it, set its sound and its look.
#include <cmath>
#include <type_traits>
#include <utility>

#include "morvane/models/retiming.hpp"
#include "validate_frame.hpp"

namespace morvane::ai::validation {

namespace {

std::string id_text(std::uint64_t id) { return std::to_string(id); }

// The wire enumerations of roles, levels and slots list the model's values in the model's order.
static_assert(static_cast<int>(WireAudioRole::Extracted) == static_cast<int>(models::AudioRole::Extracted));
static_assert(static_cast<int>(WireStabilizeLevel::MaxSmooth) == static_cast<int>(models::StabilizeLevel::MaxSmooth));
static_assert(static_cast<int>(WireAnimationSlot::Combo) == static_cast<int>(models::AnimationSlot::Combo));

models::ParamTarget target(WireClipParam param) {
    switch (param) {
        case WireClipParam::Position: return {models::ParamTarget::Position{}};
        case WireClipParam::Scale: return {models::ParamTarget::Scale{}};
        case WireClipParam::Rotation: return {models::ParamTarget::Rotation{}};
        case WireClipParam::Opacity: return {models::ParamTarget::Opacity{}};
        case WireClipParam::Volume: return {models::ParamTarget::Volume{}};
    }
    return {models::ParamTarget::Position{}};
}

models::Easing easing(std::optional<WireEasing> wire) {
    switch (wire.value_or(WireEasing::Linear)) {
        case WireEasing::Linear: return models::Easing::linear();
        case WireEasing::EaseIn: return models::Easing::ease_in();
        case WireEasing::EaseOut: return models::Easing::ease_out();
        case WireEasing::EaseInOut: return models::Easing::ease_in_out();
    }
    return models::Easing::linear();
}

std::string_view slot_word(WireAnimationSlot slot) {
    switch (slot) {
        case WireAnimationSlot::In: return "in";
        case WireAnimationSlot::Out: return "out";
        case WireAnimationSlot::Combo: return "combo";
    }
    return "in";
}

// The clip, resolved and checked to be footage with a source file.
Checked<const models::Clip*> media_clip(const Project& project, std::uint64_t id, std::string_view tool) {
    auto clip = resolve_clip(project, id);
    if (!clip) return clip;
    if (auto checked = require_media_clip(**clip, tool); !checked) return std::unexpected(checked.error());
    return clip;
}

// A look tool's clip: resolved, on a lane with a picture, and (for `tool`) footage.
Checked<const models::Clip*> visual_clip(const Project& project, std::uint64_t id, std::string_view phrase,
                                         std::string_view media_tool = {}) {
    auto clip = resolve_clip(project, id);
    if (!clip) return clip;
    if (auto checked = require_visual_frame(project, **clip, phrase); !checked) return std::unexpected(checked.error());
    if (!media_tool.empty()) {
        if (auto checked = require_media_clip(**clip, media_tool); !checked) return std::unexpected(checked.error());
    }
    return clip;
}

// A setting the call may leave out to clear it: none, or the model's value built from the wire's.
template <class Wire, class Convert>
auto optional_value(const std::optional<Wire>& wire, Convert convert)
    -> Checked<std::optional<typename std::invoke_result_t<Convert, const Wire&>::value_type>> {
    if (!wire) return std::nullopt;
    auto made = convert(*wire);
    if (!made) return std::unexpected(made.error());
    return std::move(*made);
}

Checked<void> require_audible(const Project& project, const models::Clip& clip, std::string_view tool,
                              std::string_view verb) {
    const ClipSound sound = sound_of(project, clip);
    if (sound.audible) return {};
    const std::string id = id_text(clip.id.value);
    if (sound.companion != nullptr) {
        const std::string companion = id_text(sound.companion->id.value);
        return std::unexpected("clip " + id + " is not on an audio lane; its audio plays through linked clip " +
                               companion + " \u2014 call " + std::string(tool) + " on clip " + companion + " instead");
    }
    return std::unexpected("clip " + id +
                           " is not on an audio lane and has no linked audio companion; there is nothing audible to " +
                           std::string(verb));
}

Checked<models::RationalTime> fade_length(const Project& project, const models::Clip& clip,
                                          std::optional<double> seconds, std::int64_t current, std::string_view name) {
    const models::Rational rate = project.timeline.frame_rate;
    if (!seconds) return models::RationalTime{current, rate};
    if (auto checked = check_not_negative(*seconds, name); !checked) return std::unexpected(checked.error());
    auto ticks = seconds_to_time(*seconds, rate, name);
    if (!ticks) return ticks;
    if (ticks->value > clip.timeline.duration.value) {
        return std::unexpected(std::string(name) + " of " + number_text(*seconds) + "s is longer than clip " +
                               id_text(clip.id.value) + " (" +
                               three_decimals(ticks_to_seconds(clip.timeline.duration.value, rate)) + "s)");
    }
    return ticks;
}

}  // namespace

Lowered lower(const SetParamKeyframe& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    auto at = keyframe_time(call.at, **clip, project);
    if (!at) return std::unexpected(at.error());
    auto value = param_value(call);
    if (!value) return std::unexpected(value.error());
    return engine::cmd::SetParamKeyframe{(*clip)->id, target(call.param), *at, *value, easing(call.easing)};
}

Lowered lower(const RemoveParamKeyframe& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    auto at = keyframe_time(call.at, **clip, project);
    if (!at) return std::unexpected(at.error());
    return engine::cmd::RemoveParamKeyframe{(*clip)->id, target(call.param), *at};
}

Lowered lower(const SetParamConstant& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    auto value = param_value(call);
    if (!value) return std::unexpected(value.error());
    return engine::cmd::SetParamConstant{(*clip)->id, target(call.param), *value};
}

Lowered lower(const SetClipSpeed& call, const Project& project) {
    auto clip = media_clip(project, call.clip, "set_clip_speed");
    if (!clip) return std::unexpected(clip.error());
    models::Rational speed = (*clip)->speed;
    if (call.speed) {
        auto ratio = speed_ratio(*call.speed);
        if (!ratio) return std::unexpected(ratio.error());
        speed = *ratio;
    }
    return engine::cmd::SetClipSpeed{(*clip)->id, speed, call.reversed.value_or((*clip)->reversed)};
}

Lowered lower(const SetSpeedCurve& call, const Project& project) {
    auto clip = media_clip(project, call.clip, "set_speed_curve");
    if (!clip) return std::unexpected(clip.error());
    if (!call.preset) return engine::cmd::SetSpeedCurve{(*clip)->id, std::nullopt};
    auto keyframes = models::SpeedRamp::preset(*call.preset);
    if (!keyframes) {
        return std::unexpected("unknown speed ramp preset '" + *call.preset +
                               "'; choose one of: ramp_up, ramp_down, montage, hero, bullet");
    }
    return engine::cmd::SetSpeedCurve{(*clip)->id, models::ScalarParam::keyframed(std::move(*keyframes))};
}

Lowered lower(const SetClipPitch& call, const Project& project) {
    auto clip = media_clip(project, call.clip, "set_clip_pitch");
    if (!clip) return std::unexpected(clip.error());
    return engine::cmd::SetClipPitch{(*clip)->id, call.preserve_pitch};
}

Lowered lower(const SetClipAudio& call, const Project& project) {
    auto resolved = media_clip(project, call.clip, "set_clip_audio");
    if (!resolved) return std::unexpected(resolved.error());
    const models::Clip& clip = **resolved;
    if (auto checked = require_audible(project, clip, "set_clip_audio", "adjust"); !checked) {
        return std::unexpected(checked.error());
    }
    std::optional<float> volume;
    if (call.volume) {
        if (!(std::isfinite(*call.volume) && *call.volume >= 0 && *call.volume <= 10)) {
            return std::unexpected("volume must be between 0 (mute) and 10 (got " + number_text(*call.volume) + ")");
        }
        volume = static_cast<float>(*call.volume);
    }
    auto fade_in = fade_length(project, clip, call.fade_in, clip.fade_in, "fade_in");
    if (!fade_in) return std::unexpected(fade_in.error());
    auto fade_out = fade_length(project, clip, call.fade_out, clip.fade_out, "fade_out");
    if (!fade_out) return std::unexpected(fade_out.error());
    return engine::cmd::SetClipAudio{clip.id, volume, *fade_in, *fade_out};
}

Lowered lower(const SetDenoise& call, const Project& project) {
    auto clip = media_clip(project, call.clip, "set_denoise");
    if (!clip) return std::unexpected(clip.error());
    if (auto checked = require_audible(project, **clip, "set_denoise", "clean"); !checked) {
        return std::unexpected(checked.error());
    }
    return engine::cmd::SetDenoise{(*clip)->id, call.denoise};
}

Lowered lower(const SetAudioRole& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    const models::Track* track = holding_track(project, **clip);
    if (track == nullptr || track->kind != models::TrackKind::Audio) {
        return std::unexpected("clip " + id_text(call.clip) +
                               " is not on an audio lane; set_audio_role only works on audio clips");
    }
    std::optional<models::AudioRole> role;
    if (call.role) role = static_cast<models::AudioRole>(*call.role);
    return engine::cmd::SetAudioRole{(*clip)->id, role};
}

Lowered lower(const SetClipMask& call, const Project& project) {
    auto clip = visual_clip(project, call.clip, "masks need a visual frame", "set_clip_mask");
    if (!clip) return std::unexpected(clip.error());
    auto mask = optional_value(call.mask, mask_from_wire);
    if (!mask) return std::unexpected(mask.error());
    return engine::cmd::SetClipMask{(*clip)->id, *mask};
}

Lowered lower(const SetClipChroma& call, const Project& project) {
    auto clip = visual_clip(project, call.clip, "chroma key needs a visual frame", "set_clip_chroma");
    if (!clip) return std::unexpected(clip.error());
    auto key = optional_value(call.chroma, chroma_from_wire);
    if (!key) return std::unexpected(key.error());
    return engine::cmd::SetClipChroma{(*clip)->id, *key};
}

Lowered lower(const SetClipStabilize& call, const Project& project) {
    auto clip = visual_clip(project, call.clip, "stabilization needs a visual frame", "set_clip_stabilize");
    if (!clip) return std::unexpected(clip.error());
    const models::MediaSource* media = project.media((*clip)->content.media()->media);
    if (media != nullptr && media->is_image) {
        return std::unexpected("clip " + id_text(call.clip) + " is a still image; stabilization requires video");
    }
    std::optional<models::StabilizeLevel> level;
    if (call.level) level = static_cast<models::StabilizeLevel>(*call.level);
    return engine::cmd::SetClipStabilize{(*clip)->id, level};
}

Lowered lower(const SetClipFilter& call, const Project& project) {
    auto clip = visual_clip(project, call.clip, "filters need a visual frame");
    if (!clip) return std::unexpected(clip.error());
    auto filter = optional_value(call.filter, filter_from_wire);
    if (!filter) return std::unexpected(filter.error());
    return engine::cmd::SetClipFilter{(*clip)->id, std::move(*filter)};
}

Lowered lower(const SetClipAdjustments& call, const Project& project) {
    auto clip = visual_clip(project, call.clip, "adjustments need a visual frame");
    if (!clip) return std::unexpected(clip.error());
    models::ColorAdjustments adjust = (*clip)->adjust;
    const std::pair<const std::optional<double>&, float&> sliders[] = {{call.brightness, adjust.brightness},
                                                                       {call.contrast, adjust.contrast},
                                                                       {call.saturation, adjust.saturation},
                                                                       {call.exposure, adjust.exposure},
                                                                       {call.temperature, adjust.temperature}};
    constexpr std::string_view kNames[] = {"brightness", "contrast", "saturation", "exposure", "temperature"};
    for (std::size_t i = 0; i < 5; ++i) {
        if (!sliders[i].first) continue;
        auto value = adjustment_value(*sliders[i].first, kNames[i]);
        if (!value) return std::unexpected(value.error());
        sliders[i].second = *value;
    }
    if (auto checked = adjust.validate(); !checked) return std::unexpected(checked.error().message());
    return engine::cmd::SetClipAdjustments{(*clip)->id, adjust};
}

Lowered lower(const SetClipAnimation& call, const Project& project) {
    auto clip = visual_clip(project, call.clip, "animations need a visual frame");
    if (!clip) return std::unexpected(clip.error());
    const auto slot = static_cast<models::AnimationSlot>(call.slot);
    if (!call.animation) return engine::cmd::SetClipAnimation{(*clip)->id, slot, std::nullopt};
    const std::string& id = *call.animation;
    const models::AnimationPreset* preset = models::AnimationPreset::find(id);
    if (preset == nullptr) {
        return std::unexpected("unknown animation '" + id +
                               "'; available animations include fade_in, fade_out, pulse, slide_up, zoom_in, and "
                               "others from the catalog");
    }
    if (preset->slot != slot) {
        return std::unexpected("animation '" + id + "' does not fit the " + std::string(slot_word(call.slot)) +
                               " slot");
    }
    const models::Generator* content = (*clip)->content.generated();
    if (preset->text_only && (content == nullptr || content->get_if<models::Generator::Text>() == nullptr)) {
        return std::unexpected("animation '" + id + "' is a text-only preset");
    }
    return engine::cmd::SetClipAnimation{(*clip)->id, slot, models::AnimationRef{id}};
}

}  // namespace morvane::ai::validation
