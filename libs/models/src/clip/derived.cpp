#include "morvane/models/id_counters.hpp"
#include "morvane/models/retiming.hpp"

namespace morvane::models::retiming {
namespace {

std::unexpected<ModelError> invalid(const char* text) { return std::unexpected(ModelError::invalid_parameter(text)); }

std::unexpected<ModelError> mismatch(Rational expected, Rational received) {
    return std::unexpected(ModelError(ModelError::RateMismatch{expected, received}));
}

}  // namespace

std::expected<Clip, ModelError> freeze_frame(const Clip& clip, RationalTime source, TimeRange placement) {
    const ClipSource::Media* media = clip.content.media();
    if (media == nullptr) {
        return invalid("freeze frame requires a media-backed clip");
    }
    if (clip.freeze_frame) {
        return invalid("clip is already a freeze frame");
    }
    if (source.rate != media->source.start.rate) {
        return mismatch(media->source.start.rate, source.rate);
    }
    if (placement.start.rate != clip.timeline.start.rate) {
        return mismatch(clip.timeline.start.rate, placement.start.rate);
    }
    if (placement.duration.rate != placement.start.rate) {
        return mismatch(placement.start.rate, placement.duration.rate);
    }
    const auto source_end = media->source.end();
    if (!source_end) {
        return std::unexpected(ModelError(source_end.error()));
    }
    if (!source.rate.is_valid() || !placement.start.rate.is_valid() || placement.duration.value < 1 ||
        source.value < media->source.start.value || source.value >= source_end->value) {
        return std::unexpected(ModelError(ModelError::InvalidTimeRange{}));
    }
    if (const auto placement_end = placement.end(); !placement_end) {
        return std::unexpected(ModelError(placement_end.error()));
    }
    const auto id = next_id<ClipId>();
    if (!id) {
        return std::unexpected(id.error());
    }

    Clip frozen = clip;
    const std::int64_t at = clip.local_tick(placement.start.value);
    frozen.transform.set_constant(clip.transform.sample(at));
    for (EffectInstance& effect : frozen.effects) {
        for (auto& [name, param] : effect.params.entries) {
            param.set_constant(param.value_at_f32(static_cast<double>(at)));
        }
    }
    frozen.id = *id;
    frozen.content = ClipSource{ClipSource::Media{media->media, TimeRange{source, RationalTime{1, source.rate}}}};
    frozen.timeline = placement;
    frozen.freeze_frame = true;
    frozen.link.reset();
    frozen.speed = Rational{1, 1};
    frozen.reversed = false;
    frozen.speed_curve = ScalarParam::constant(1.0f);
    frozen.preserve_pitch = true;
    frozen.volume = ScalarParam::constant(1.0f);
    frozen.denoise = false;
    frozen.beats.clear();
    frozen.fade_in = 0;
    frozen.fade_out = 0;
    frozen.audio_role.reset();
    frozen.animation_in.reset();
    frozen.animation_out.reset();
    frozen.animation_combo.reset();
    frozen.replaceable.reset();
    frozen.text_editable = false;
    return frozen;
}

std::expected<Clip, ModelError> extract_audio(const Clip& clip) {
    if (clip.content.media() == nullptr) {
        return invalid("audio extraction requires a media-backed clip");
    }
    if (clip.freeze_frame) {
        return invalid("freeze-frame clips are silent");
    }
    const auto id = next_id<ClipId>();
    if (!id) {
        return std::unexpected(id.error());
    }
    Clip audio = Clip::make(*id, clip.content, clip.timeline);
    audio.speed = clip.speed;
    audio.reversed = clip.reversed;
    audio.speed_curve = clip.speed_curve;
    audio.preserve_pitch = clip.preserve_pitch;
    audio.volume = clip.volume;
    audio.fade_in = clip.fade_in;
    audio.fade_out = clip.fade_out;
    audio.denoise = clip.denoise;
    audio.beats = clip.beats;
    audio.audio_role = AudioRole::Extracted;
    return audio;
}

}  // namespace morvane::models::retiming
