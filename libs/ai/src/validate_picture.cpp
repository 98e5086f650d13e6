// The tools that place, crop and process a clip's picture, and the transitions at its right cut.
#include <cmath>
#include <utility>

#include "morvane/models/effect.hpp"
#include "morvane/models/transitions.hpp"
#include "validate_frame.hpp"

namespace morvane::ai::validation {

namespace {

std::string id_text(std::uint64_t id) { return std::to_string(id); }

template <class Entry>
std::string joined_ids(std::span<const Entry> entries) {
    std::string text;
    for (const Entry& entry : entries) {
        if (!text.empty()) text += ", ";
        text += entry.id;
    }
    return text;
}

Checked<void> chain_index(const models::Clip& clip, std::uint32_t index) {
    if (index < clip.effects.size()) return {};
    return std::unexpected("clip " + id_text(clip.id.value) + " has no effect at index " + std::to_string(index) +
                           " (chain length " + std::to_string(clip.effects.size()) + ")");
}

const models::Transition* right_cut(const Project& project, const models::Clip& clip) {
    const models::Track* track = holding_track(project, clip);
    return track != nullptr ? track->transition_from(clip.id) : nullptr;
}

std::string no_transition(std::uint64_t clip) {
    return "clip " + id_text(clip) + " has no transition at its right cut";
}

}  // namespace

Lowered lower(const SetClipTransform& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    models::TransformSample sample = (*clip)->transform.sample(0);
    const auto take = [](float& member, const std::optional<double>& given) {
        if (given) member = static_cast<float>(*given);
    };
    take(sample.position_x, call.position_x);
    take(sample.position_y, call.position_y);
    take(sample.anchor_x, call.anchor_x);
    take(sample.anchor_y, call.anchor_y);
    take(sample.scale, call.scale);
    take(sample.rotation, call.rotation);
    take(sample.opacity, call.opacity);
    if (auto checked = models::AnimatedTransform::validate(sample); !checked) {
        return std::unexpected(checked.error().message());
    }
    return engine::cmd::SetClipTransform{(*clip)->id, sample, std::nullopt};
}

Lowered lower(const SetClipCrop& call, const Project& project) {
    auto resolved = resolve_clip(project, call.clip);
    if (!resolved) return std::unexpected(resolved.error());
    const models::Clip& clip = **resolved;
    if (const models::Track* track = holding_track(project, clip);
        track != nullptr && track->kind == models::TrackKind::Audio) {
        return std::unexpected("clip " + id_text(call.clip) + " is on an audio lane; there is no frame to crop");
    }
    const models::CropRect& now = clip.crop;
    struct Margin {
        std::string_view name;
        const std::optional<double>& given;
        float current;
    };
    const Margin margins[] = {{"left", call.left, now.x},
                              {"top", call.top, now.y},
                              {"right", call.right, 1.0f - now.x - now.w},
                              {"bottom", call.bottom, 1.0f - now.y - now.h}};
    float values[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const Margin& margin = margins[i];
        if (margin.given && !(std::isfinite(*margin.given) && *margin.given >= 0 && *margin.given < 1)) {
            return std::unexpected(std::string(margin.name) + " must be a fraction between 0 and 1 (got " +
                                   number_text(*margin.given) + ")");
        }
        values[i] = margin.given ? static_cast<float>(*margin.given) : margin.current;
    }
    const auto [left, top, right, bottom] = values;
    const models::CropRect crop{left, top, 1.0f - left - right, 1.0f - top - bottom};
    if (!crop.validate()) {
        return std::unexpected("crop leaves no visible frame: left " + number_text(left) + " + right " +
                               number_text(right) + " and top " + number_text(top) + " + bottom " +
                               number_text(bottom) + " must each keep at least 1% of the frame");
    }
    return engine::cmd::SetClipCrop{clip.id, crop, call.flip_h.value_or(clip.flip_h),
                                    call.flip_v.value_or(clip.flip_v)};
}

Lowered lower(const AddEffect& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    if (auto checked = require_visual_frame(project, **clip, "effects need a visual frame"); !checked) {
        return std::unexpected(checked.error());
    }
    if (models::EffectDef::find(call.effect) == nullptr) {
        return std::unexpected("unknown effect '" + call.effect +
                               "'; available effects: " + joined_ids(models::EffectDef::catalog()));
    }
    return engine::cmd::AddEffect{(*clip)->id, call.effect};
}

Lowered lower(const RemoveEffect& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    if (auto checked = chain_index(**clip, call.index); !checked) return std::unexpected(checked.error());
    return engine::cmd::RemoveEffect{(*clip)->id, call.index};
}

Lowered lower(const MoveEffect& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    if (auto checked = chain_index(**clip, call.from_index); !checked) return std::unexpected(checked.error());
    if (auto checked = chain_index(**clip, call.to_index); !checked) return std::unexpected(checked.error());
    if (call.from_index == call.to_index) {
        return std::unexpected("effect " + std::to_string(call.from_index) + " on clip " + id_text(call.clip) +
                               " is already at index " + std::to_string(call.to_index) +
                               "; move_effect would make no change");
    }
    return engine::cmd::MoveEffect{(*clip)->id, call.from_index, call.to_index};
}

Lowered lower(const SetEffectParam& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    if (auto checked = chain_index(**clip, call.index); !checked) return std::unexpected(checked.error());
    const std::string& effect_id = (*clip)->effects[call.index].effect_id;
    const models::EffectDef* def = models::EffectDef::find(effect_id);
    if (def == nullptr) {
        return std::unexpected("effect '" + effect_id + "' on clip " + id_text(call.clip) + " is not in the catalog");
    }
    std::string names;
    for (std::uint32_t position = 0; position < def->params.size(); ++position) {
        const models::EffectParamDef& param = def->params[position];
        if (param.name != call.param) {
            names.append(names.empty() ? "" : ", ").append(param.name);
            continue;
        }
        if (!(std::isfinite(call.value) && call.value >= param.min && call.value <= param.max)) {
            return std::unexpected(call.param + " must be between " + number_text(param.min) + " and " +
                                   number_text(param.max) + " (got " + number_text(call.value) + ")");
        }
        return engine::cmd::SetEffectParam{(*clip)->id, call.index, position, static_cast<float>(call.value)};
    }
    return std::unexpected("effect '" + effect_id + "' has no parameter '" + call.param + "'; parameters: " + names);
}

Lowered lower(const AddTransition& call, const Project& project) {
    auto resolved = resolve_clip(project, call.clip);
    if (!resolved) return std::unexpected(resolved.error());
    const models::Clip& clip = **resolved;
    const models::Track* track = holding_track(project, clip);
    if (track != nullptr && track->kind != models::TrackKind::Video && track->kind != models::TrackKind::Text &&
        track->kind != models::TrackKind::Sticker) {
        return std::unexpected("clip " + id_text(call.clip) + " is on a " +
                               std::string(models::to_string(track->kind)) +
                               " lane; transitions need a lane that composites frames (video, sticker, or text)");
    }
    if (models::transitions::builtin(call.transition) == nullptr) {
        return std::unexpected("unknown transition '" + call.transition +
                               "'; available transitions: " + joined_ids(models::transitions::catalog()));
    }
    bool butted = false;
    if (track != nullptr) {
        for (const auto& [id, other] : track->clips) {
            butted = butted || (id != clip.id &&
                                static_cast<models::Int128>(other.timeline.start.value) == clip.timeline.end_tick());
        }
    }
    if (!butted) {
        return std::unexpected("clip " + id_text(call.clip) +
                               " has no clip butting against its right edge to transition into");
    }
    return engine::cmd::AddTransition{clip.id, call.transition};
}

Lowered lower(const RemoveTransition& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    if (right_cut(project, **clip) == nullptr) return std::unexpected(no_transition(call.clip));
    return engine::cmd::RemoveTransition{(*clip)->id};
}

Lowered lower(const SetTransition& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    if (right_cut(project, **clip) == nullptr) return std::unexpected(no_transition(call.clip));
    if (!(std::isfinite(call.seconds) && call.seconds > 0)) {
        return std::unexpected("transition duration must be positive (got " + number_text(call.seconds) + "s)");
    }
    auto frames = timeline_time(project, call.seconds, "duration");
    if (!frames) return std::unexpected(frames.error());
    return engine::cmd::SetTransition{(*clip)->id, std::max<std::int64_t>(frames->value, 1)};
}

}  // namespace morvane::ai::validation
