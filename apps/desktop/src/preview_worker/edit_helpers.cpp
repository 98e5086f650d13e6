#include "preview_worker/edit_helpers.hpp"

#include "morvane/core/log.hpp"
#include "morvane/core/unicode_space.hpp"

#include <algorithm>
#include <cmath>

namespace morvane::desktop::edit_helpers {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::edit_helpers"); }

std::string_view label(models::TrackKind kind) {
    switch (kind) {
        case models::TrackKind::Video: return "V";
        case models::TrackKind::Audio: return "A";
        case models::TrackKind::Text: return "T";
        case models::TrackKind::Sticker: return "ST";
        case models::TrackKind::Effect: return "FX";
        case models::TrackKind::Filter: return "F";
        case models::TrackKind::Adjustment: return "ADJ";
    }
    return "V";
}

// The id an applied command reports as created, or the text of what it reported instead.
template <class Id>
std::expected<Id, std::string> created(std::expected<engine::ApplyOutcome, engine::EngineError> applied,
                                       engine::EngineChange::Kind kind, std::string_view unexpected) {
    if (!applied) {
        return std::unexpected(applied.error().message());
    }
    if (const auto id = created_id<Id>(*applied, kind)) {
        return *id;
    }
    return std::unexpected(std::string(unexpected) + engine::to_string(*applied));
}

}  // namespace

std::expected<void, std::string> apply_edit(engine::Engine& engine, engine::EditCommand command) {
    auto applied = engine.apply(std::move(command));
    if (!applied) {
        return std::unexpected(applied.error().message());
    }
    return {};
}

std::string track_name(const models::Timeline& timeline, models::TrackKind kind) {
    const auto count = std::count_if(timeline.order.begin(), timeline.order.end(), [&](models::TrackId id) {
        const models::Track* track = timeline.track(id);
        return track != nullptr && track->kind == kind;
    });
    return std::string(label(kind)) + std::to_string(count + 1);
}

std::expected<models::TrackId, std::string> add_track(engine::Engine& engine, models::TrackKind kind,
                                                      std::size_t from_end) {
    const std::size_t lanes = engine.project().timeline.order.size();
    engine::cmd::AddTrack command{kind, track_name(engine.project().timeline, kind), false,
                                  lanes - std::min(from_end, lanes)};
    return created<models::TrackId>(engine.apply(std::move(command)), engine::EngineChange::Kind::CreatedTrack,
                                    "unexpected add-track outcome: ");
}

std::expected<models::ClipId, std::string> add_clip(engine::Engine& engine, models::TrackId track,
                                                    models::ClipSource content, std::int64_t duration,
                                                    std::int64_t start) {
    const models::Rational rate = engine.project().timeline.frame_rate;
    const models::RationalTime at{start, rate};
    auto applied = [&] {
        if (const auto* media = content.media()) {
            return engine.apply(engine::cmd::AddClip{track, media->media, media->source, at});
        }
        const models::TimeRange range{at, {std::max<std::int64_t>(duration, 1), rate}};
        return engine.apply(engine::cmd::AddGenerated{std::move(*content.generated()), track, range});
    }();
    return created<models::ClipId>(std::move(applied), engine::EngineChange::Kind::Created, "unexpected add outcome: ");
}

models::RationalTime at_tick(const engine::Engine& engine, std::int64_t tick) {
    return models::RationalTime{tick, engine.project().timeline.frame_rate};
}

std::vector<models::ClipId> linked_group_of(const models::Timeline& timeline, models::ClipId clip) {
    const models::Clip* found = timeline.clip(clip);
    if (found == nullptr || !found->link) {
        return {clip};
    }
    std::vector<models::ClipId> group;
    for (const models::TrackId lane : timeline.order) {
        const models::Track* track = timeline.track(lane);
        if (track == nullptr) {
            continue;
        }
        for (const models::Clip* member : track->clips_sorted()) {
            if (member->link == found->link) {
                group.push_back(member->id);
            }
        }
    }
    return group;
}

float clamp_finite(float value, float low, float high) noexcept {
    return std::isfinite(value) ? std::clamp(value, low, high) : 0.0f;
}

models::ColorAdjustments clamped_adjustments(const models::ColorAdjustments& adjust) noexcept {
    return {clamp_finite(adjust.brightness, -1.0f, 1.0f), clamp_finite(adjust.contrast, -1.0f, 1.0f),
            clamp_finite(adjust.saturation, -1.0f, 1.0f), clamp_finite(adjust.exposure, -1.0f, 1.0f),
            clamp_finite(adjust.temperature, -1.0f, 1.0f)};
}

std::optional<models::Filter> filter_choice(std::string_view preset, float intensity) {
    const std::string_view trimmed = core::trim_unicode_space(preset);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return models::Filter{std::string(trimmed), clamp_finite(intensity, 0.0f, 1.0f)};
}

void remove_track_if_empty(engine::Engine& engine, models::TrackId track) {
    const models::Track* found = engine.project().timeline.track(track);
    if (found == nullptr || !found->clips.empty() || found->pinned || found->main) {
        return;
    }
    if (auto removed = apply_edit(engine, engine::cmd::RemoveTrack{track}); !removed) {
        log()->error("failed to remove emptied track: {} track={}", removed.error(), track.value);
    }
}

std::int64_t media_length(const models::MediaSource& media, models::Rational timeline_rate) {
    const models::RationalTime length =
        models::RationalTime{media.duration.value, media.frame_rate}.rescale(timeline_rate);
    return std::max<std::int64_t>(length.value, 1);
}

models::TrackKind media_lane_kind(const models::MediaSource& media) {
    return media.width == 0 && media.has_audio ? models::TrackKind::Audio : models::TrackKind::Video;
}

std::int64_t first_fit(const models::Track& track, std::int64_t start, std::int64_t length) {
    for (const models::Clip* clip : track.clips_sorted()) {
        if (clip->timeline.start.value >= start + length) {
            break;
        }
        start = std::max(start, clip->timeline.start.value + clip->timeline.duration.value);
    }
    return start;
}

models::TimeRange whole_source(const models::MediaSource& media) {
    return {{0, media.frame_rate}, {media.duration.value, media.frame_rate}};
}

}  // namespace morvane::desktop::edit_helpers
