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
            if constexpr (Checkable<std::decay_t<decltype(call)>>) {
                return validation::lower(call, project);
            } else {
                return std::unexpected(std::string(command.tool_name()).append(" cannot be checked yet"));
            }
        },
        command.command);
}

}  // namespace morvane::ai
