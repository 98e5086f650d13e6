// How one clip looks (crop, mask, chroma key, stabilisation, filter, LUT, colour adjustments,
// animation presets) and what it shows (its generator or media, its template slot marker and
// whether its text is editable in a template).
#include "edit_support.hpp"

namespace morvane::models {

using edit::fail;
using edit::Result;

namespace {

// A value's own check, skipped when the value is being cleared.
template <class V>
Result<> validate_given(const std::optional<V>& value) {
    return value ? value->validate() : Result<>{};
}

// The look edits share one shape: the value's check first, then the clip on a visual lane.
template <class Check, class Write>
Result<> edit_look(Timeline& timeline, ClipId id, const Check& check, Write write) {
    if (auto ok = check(); !ok) {
        return ok;
    }
    const auto placed = edit::placed_clip(timeline, id, true);
    if (!placed) {
        return fail(placed.error());
    }
    write(*placed->clip);
    return {};
}

bool is_text(const Clip& clip) {
    const Generator* generator = clip.content.generated();
    return generator != nullptr && generator->get_if<Generator::Text>() != nullptr;
}

std::optional<AnimationRef>& slot_field(Clip& clip, AnimationSlot slot) {
    switch (slot) {
        case AnimationSlot::In: return clip.animation_in;
        case AnimationSlot::Out: return clip.animation_out;
        case AnimationSlot::Combo: break;
    }
    return clip.animation_combo;
}

}  // namespace

std::expected<void, ModelError> Project::check_visual_media_clip(ClipId clip_id, std::string_view feature) const {
    const auto placed = edit::placed_clip(timeline, clip_id, true);
    if (!placed) {
        return fail(placed.error());
    }
    if (!placed->clip->is_media()) {
        return edit::invalid(std::string(feature) + " requires a media-backed clip");
    }
    return {};
}

std::expected<void, ModelError> Project::set_clip_crop(ClipId clip_id, CropRect crop, bool flip_h, bool flip_v) {
    return edit_look(
        timeline, clip_id, [&] { return crop.validate(); },
        [&](Clip& clip) {
            clip.crop = crop;
            clip.flip_h = flip_h;
            clip.flip_v = flip_v;
        });
}

namespace {

// Mask and chroma key: the value's check, then a media clip on a visual lane.
template <class V>
Result<> set_media_look(Project& project, ClipId id, const char* feature, std::optional<V> value,
                        std::optional<V> Clip::*field) {
    if (auto ok = validate_given(value); !ok) {
        return ok;
    }
    if (auto ok = project.check_visual_media_clip(id, feature); !ok) {
        return ok;
    }
    project.timeline.clip(id)->*field = std::move(value);
    return {};
}

}  // namespace

std::expected<void, ModelError> Project::set_clip_mask(ClipId clip_id, std::optional<Mask> mask) {
    return set_media_look(*this, clip_id, "a mask", std::move(mask), &Clip::mask);
}

std::expected<void, ModelError> Project::set_clip_chroma(ClipId clip_id, std::optional<ChromaKey> chroma) {
    return set_media_look(*this, clip_id, "chroma key", std::move(chroma), &Clip::chroma_key);
}

std::expected<void, ModelError> Project::set_clip_stabilize(ClipId clip_id, std::optional<StabilizeLevel> level) {
    if (auto ok = check_visual_media_clip(clip_id, "stabilization"); !ok) {
        return ok;
    }
    Clip& clip = *timeline.clip(clip_id);
    const MediaSource* entry = media(clip.content.media()->media);
    if (entry != nullptr && entry->is_image) {
        return edit::invalid("stabilization requires video (stills have no motion)");
    }
    clip.stabilize = level;
    return {};
}

std::expected<void, ModelError> Project::set_clip_filter(ClipId clip_id, std::optional<Filter> filter) {
    return edit_look(
        timeline, clip_id, [&] { return validate_given(filter); },
        [&](Clip& clip) { clip.filter = std::move(filter); });
}

std::expected<void, ModelError> Project::set_clip_lut(ClipId clip_id, std::optional<Lut> lut) {
    return edit_look(
        timeline, clip_id, [&] { return validate_given(lut); }, [&](Clip& clip) { clip.lut = std::move(lut); });
}

std::expected<void, ModelError> Project::set_clip_adjustments(ClipId clip_id, ColorAdjustments adjust) {
    return edit_look(
        timeline, clip_id, [&] { return adjust.validate(); }, [&](Clip& clip) { clip.adjust = adjust; });
}

std::expected<void, ModelError> Project::set_clip_animation(ClipId clip_id, AnimationSlot slot,
                                                            std::optional<AnimationRef> animation) {
    const auto track = edit::visual_track(timeline, clip_id);
    if (!track) {
        return fail(track.error());
    }
    if (animation) {
        const AnimationPreset* preset = AnimationPreset::find(animation->id);
        if (preset == nullptr) {
            return edit::invalid("unknown animation '" + animation->id + "'");
        }
        if (preset->slot != slot) {
            return edit::invalid("animation '" + animation->id + "' does not fit that slot");
        }
        if (preset->text_only) {
            const auto clip = edit::find_clip(timeline, clip_id);
            if (!clip) {
                return fail(clip.error());
            }
            if (!is_text(**clip)) {
                return edit::invalid("animation '" + animation->id + "' is a text preset");
            }
        }
    }
    const auto clip = edit::clip_on(**track, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    Clip& target = **clip;
    // The combo slot excludes the entrance and exit slots; clearing a slot touches no other.
    if (animation) {
        if (slot == AnimationSlot::Combo) {
            target.animation_in.reset();
            target.animation_out.reset();
        } else {
            target.animation_combo.reset();
        }
    }
    slot_field(target, slot) = std::move(animation);
    return {};
}

std::expected<void, ModelError> Project::set_generator(ClipId clip_id, Generator generator) {
    const auto placed = edit::placed_clip(timeline, clip_id, false);
    if (!placed) {
        return fail(placed.error());
    }
    const Track& track = *placed->track;
    if (placed->clip->is_media()) {
        return fail(ModelError::TrackKindMismatch{track.id, track.kind});
    }
    if (auto* text = generator.get_if<Generator::Text>()) {
        if (auto ok = TextEffectPreset::apply(text->style); !ok) {
            return ok;
        }
    }
    if (auto ok = generator.validate(); !ok) {
        return ok;
    }
    ClipSource content{std::move(generator)};
    if (!accepts_generator(track.kind, content)) {
        return fail(ModelError::TrackKindMismatch{track.id, track.kind});
    }
    placed->clip->content = std::move(content);
    return {};
}

std::expected<void, ModelError> Project::replace_clip_media(ClipId clip_id, MediaId media_id, TimeRange source) {
    const auto placed = edit::placed_clip(timeline, clip_id, false);
    if (!placed) {
        return fail(placed.error());
    }
    if (placed->clip->freeze_frame) {
        return edit::invalid("cannot replace the media of a freeze-frame clip");
    }
    const MediaSource* entry = media(media_id);
    if (entry == nullptr) {
        return fail(ModelError::UnknownMedia{media_id});
    }
    if (auto ok = source.start.expect_rate(entry->frame_rate); !ok) {
        return ok;
    }
    if (auto ok = edit::check_source_extent(*entry, source); !ok) {
        return ok;
    }
    const Track& track = *placed->track;
    if (track.kind != TrackKind::Video && track.kind != TrackKind::Audio) {
        return fail(ModelError::TrackKindMismatch{track.id, track.kind});
    }
    placed->clip->content = ClipSource{ClipSource::Media{media_id, source}};
    return {};
}

std::expected<void, ModelError> Project::set_clip_replaceable(ClipId clip_id, std::optional<Replaceable> slot) {
    if (!slot) {
        const auto clip = edit::find_clip(timeline, clip_id);
        if (!clip) {
            return fail(clip.error());
        }
        (*clip)->replaceable.reset();
        return {};
    }
    const auto placed = edit::placed_clip(timeline, clip_id, false);
    if (!placed) {
        return fail(placed.error());
    }
    if (!placed->clip->is_media()) {
        return edit::invalid("replaceable slots apply only to media clips");
    }
    const TrackKind kind = placed->track->kind;
    if ((slot->accepts == SlotMedia::AudioOnly) != (kind == TrackKind::Audio)) {
        return edit::invalid("a " + std::string(to_string(slot->accepts)) + " slot cannot sit on a " +
                             std::string(to_string(kind)) + " track");
    }
    placed->clip->replaceable = std::move(slot);
    return {};
}

std::expected<void, ModelError> Project::set_clip_text_editable(ClipId clip_id, bool editable) {
    const auto clip = edit::find_clip(timeline, clip_id);
    if (!clip) {
        return fail(clip.error());
    }
    if (!is_text(**clip)) {
        return edit::invalid("text editability applies only to text generator clips");
    }
    (*clip)->text_editable = editable;
    return {};
}

}  // namespace morvane::models
