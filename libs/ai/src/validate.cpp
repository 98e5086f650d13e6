#include "morvane/ai/validate.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "morvane/ai/project_ids.hpp"
#include "validate_frame.hpp"

namespace morvane::ai {

namespace validation {

namespace {

constexpr std::size_t kListedIds = 32;

std::string unknown(std::string_view kind, std::uint64_t id, std::string_view where, std::vector<std::uint64_t> ids) {
    return std::string(kind)
        .append(" ")
        .append(std::to_string(id))
        .append(" does not exist; ")
        .append(where)
        .append(": ")
        .append(format_id_list(std::move(ids)));
}

}  // namespace

std::string format_id_list(std::vector<std::uint64_t> ids) {
    if (ids.empty()) return "none";
    std::sort(ids.begin(), ids.end());
    std::string text;
    const std::size_t shown = std::min(ids.size(), kListedIds);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(ids[i]);
    }
    if (ids.size() > kListedIds) text.append(" (and ").append(std::to_string(ids.size() - kListedIds)).append(" more)");
    return text;
}

Checked<const models::Clip*> resolve_clip(const Project& project, std::uint64_t id) {
    if (const models::Clip* clip = project.clip(models::ClipId{id})) return clip;
    return std::unexpected(unknown("clip", id, "clips on the timeline", collect_clip_ids(project.timeline)));
}

Checked<const models::Track*> resolve_track(const Project& project, std::uint64_t id) {
    if (const models::Track* track = project.timeline.track(models::TrackId{id})) return track;
    return std::unexpected(unknown("track", id, "tracks on the timeline", collect_track_ids(project.timeline)));
}

Checked<const models::MediaSource*> resolve_media(const Project& project, std::uint64_t id) {
    if (const models::MediaSource* media = project.media(models::MediaId{id})) return media;
    return std::unexpected(unknown("media", id, "media in the pool", collect_media_ids(project)));
}

Checked<const models::Marker*> resolve_marker(const Project& project, std::uint64_t id) {
    if (const models::Marker* marker = project.timeline.marker(models::MarkerId{id})) return marker;
    return std::unexpected(unknown("marker", id, "markers on the timeline", collect_marker_ids(project.timeline)));
}

std::string_view kind_word(models::TrackKind kind) {
    switch (kind) {
        case models::TrackKind::Video: return "video";
        case models::TrackKind::Audio: return "audio";
        case models::TrackKind::Text: return "text";
        case models::TrackKind::Sticker: return "sticker";
        case models::TrackKind::Effect: return "effect";
        case models::TrackKind::Filter: return "filter";
        case models::TrackKind::Adjustment: return "adjustment";
    }
    return "unknown";
}

Checked<models::RationalTime> timeline_time(const Project& project, double seconds, std::string_view field) {
    return seconds_to_time(seconds, project.timeline.frame_rate, field);
}

const models::Track* holding_track(const Project& project, const models::Clip& clip) {
    const auto track = project.timeline.track_of_clip(clip.id);
    return track ? project.timeline.track(*track) : nullptr;
}

Checked<void> require_visual_frame(const Project& project, const models::Clip& clip, std::string_view phrase) {
    const models::Track* track = holding_track(project, clip);
    if (track != nullptr && track->kind == models::TrackKind::Audio) {
        return std::unexpected("clip " + std::to_string(clip.id.value) + " is on an audio lane; " +
                               std::string(phrase));
    }
    return {};
}

Checked<void> require_media_track(const models::Track& track) {
    if (track.kind == models::TrackKind::Video || track.kind == models::TrackKind::Audio) return {};
    return std::unexpected("track " + std::to_string(track.id.value) + " is a " + std::string(kind_word(track.kind)) +
                           " lane; media clips need a video or audio track");
}

Checked<void> require_media_clip(const models::Clip& clip, std::string_view tool) {
    if (clip.is_media()) return {};
    return std::unexpected("clip " + std::to_string(clip.id.value) + " is a generated clip; " + std::string(tool) +
                           " only works on media clips (footage with a source file)");
}

ClipSound sound_of(const Project& project, const models::Clip& clip) {
    ClipSound sound;
    sound.audible = project.timeline.clip_is_audible(clip.id);
    if (!clip.link) return sound;
    for (const models::TrackId id : project.timeline.order) {
        const models::Track* track = project.timeline.track(id);
        if (track == nullptr || track->kind != models::TrackKind::Audio) continue;
        for (const auto& [other_id, other] : track->clips) {
            if (other.link == clip.link) {
                sound.companion = &other;
                return sound;
            }
        }
    }
    return sound;
}

}  // namespace validation

namespace {

template <class Call>
concept Checkable = requires(const Call& call, const models::Project& project) {
    { validation::lower(call, project) } -> std::same_as<validation::Lowered>;
};

}  // namespace

std::expected<engine::EditCommand, std::string> validate_command(const WireCommand& command,
                                                                 const models::Project& project) {
    return std::visit(
        [&](const auto& call) -> validation::Lowered {
            static_assert(Checkable<std::decay_t<decltype(call)>>, "every edit tool has its checks");
            return validation::lower(call, project);
        },
        command.command);
}

}  // namespace morvane::ai
