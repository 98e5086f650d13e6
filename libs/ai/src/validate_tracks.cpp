// The track, marker and canvas tools, and the two that place or replace generated content.
#include <utility>

#include "validate_frame.hpp"

namespace morvane::ai::validation {

namespace {

// The wire enumerations list the model's values in the model's own order.
models::TrackKind track_kind(WireTrackKind kind) {
    switch (kind) {
        case WireTrackKind::Video: return models::TrackKind::Video;
        case WireTrackKind::Audio: return models::TrackKind::Audio;
        case WireTrackKind::Text: return models::TrackKind::Text;
        case WireTrackKind::Sticker: return models::TrackKind::Sticker;
    }
    return models::TrackKind::Video;
}

models::MarkerColor marker_color(WireMarkerColor color) {
    static_assert(static_cast<int>(WireMarkerColor::Green) == static_cast<int>(models::MarkerColor::Green));
    return static_cast<models::MarkerColor>(color);
}

models::CanvasAspect canvas_aspect(WireCanvasAspect aspect) {
    switch (aspect) {
        case WireCanvasAspect::Auto: return models::CanvasAspect::Auto;
        case WireCanvasAspect::Ratio16x9: return models::CanvasAspect::Wide16x9;
        case WireCanvasAspect::Ratio9x16: return models::CanvasAspect::Tall9x16;
        case WireCanvasAspect::Ratio1x1: return models::CanvasAspect::Square1x1;
        case WireCanvasAspect::Ratio4x5: return models::CanvasAspect::Portrait4x5;
        case WireCanvasAspect::Ratio21x9: return models::CanvasAspect::Cinema21x9;
    }
    return models::CanvasAspect::Auto;
}

// A time that must not be negative, checked before it is converted so that -0.5 reads as such.
Checked<models::RationalTime> marker_time(const Project& project, double at) {
    if (auto checked = check_not_negative(at, "at"); !checked) return std::unexpected(checked.error());
    return timeline_time(project, at, "at");
}

template <class Command, class Call, class Flag>
Lowered lower_track_flag(const Call& call, Flag flag, const Project& project) {
    auto track = resolve_track(project, call.track);
    if (!track) return std::unexpected(track.error());
    return Command{(*track)->id, flag};
}

}  // namespace

Lowered lower(const AddTrack& call, const Project&) {
    engine::cmd::AddTrack command{track_kind(call.kind), call.name};
    if (call.index) command.position = *call.index;
    return command;
}

Lowered lower(const RemoveTrack& call, const Project& project) {
    auto track = resolve_track(project, call.track);
    if (!track) return std::unexpected(track.error());
    if ((*track)->main) {
        return std::unexpected("track " + std::to_string(call.track) +
                               " is the main track and cannot be removed; it is the permanent video lane every edit "
                               "builds on");
    }
    return engine::cmd::RemoveTrack{(*track)->id};
}

Lowered lower(const SetTrackEnabled& call, const Project& project) {
    return lower_track_flag<engine::cmd::SetTrackEnabled>(call, call.enabled, project);
}
Lowered lower(const SetTrackMuted& call, const Project& project) {
    return lower_track_flag<engine::cmd::SetTrackMuted>(call, call.muted, project);
}
Lowered lower(const SetTrackLocked& call, const Project& project) {
    return lower_track_flag<engine::cmd::SetTrackLocked>(call, call.locked, project);
}

Lowered lower(const AddMarker& call, const Project& project) {
    auto time = marker_time(project, call.at);
    if (!time) return std::unexpected(time.error());
    engine::cmd::AddMarker command{*time, call.name.value_or(std::string())};
    if (call.color) command.color = marker_color(*call.color);
    return command;
}

Lowered lower(const RemoveMarker& call, const Project& project) {
    auto marker = resolve_marker(project, call.marker);
    if (!marker) return std::unexpected(marker.error());
    return engine::cmd::RemoveMarker{(*marker)->id};
}

Lowered lower(const SetMarker& call, const Project& project) {
    auto marker = resolve_marker(project, call.marker);
    if (!marker) return std::unexpected(marker.error());
    const models::Marker& current = **marker;
    engine::cmd::SetMarker command{current.id, current.tick, call.name.value_or(current.name), current.color};
    if (call.at) {
        auto time = marker_time(project, *call.at);
        if (!time) return std::unexpected(time.error());
        command.time = *time;
    }
    if (call.color) command.color = marker_color(*call.color);
    return command;
}

Lowered lower(const SetCanvas& call, const Project& project) {
    const models::CanvasSettings& current = project.timeline.canvas;
    engine::cmd::SetCanvas command{current.aspect, current.background};
    if (call.aspect) command.aspect = canvas_aspect(*call.aspect);
    if (call.background) command.background = *call.background;
    return command;
}

Lowered lower(const AddGenerated& call, const Project& project) {
    auto track = resolve_track(project, call.track);
    if (!track) return std::unexpected(track.error());
    models::Generator content = generator_from_wire(call.generator, nullptr);
    const bool is_text = content.get_if<models::Generator::Text>() != nullptr;
    if (!models::accepts_generator((*track)->kind, models::ClipSource{content})) {
        return std::unexpected(std::string("track ")
                                   .append(std::to_string(call.track))
                                   .append(" is a ")
                                   .append(kind_word((*track)->kind))
                                   .append(" lane; this generator needs ")
                                   .append(is_text ? "a text track" : "a sticker (overlay) track"));
    }
    auto range = timeline_range(call.start, call.duration, project);
    if (!range) return std::unexpected(range.error());
    return engine::cmd::AddGenerated{std::move(content), (*track)->id, *range};
}

Lowered lower(const SetGenerator& call, const Project& project) {
    auto clip = resolve_clip(project, call.clip);
    if (!clip) return std::unexpected(clip.error());
    const models::Generator* current = (*clip)->content.generated();
    if (current == nullptr) {
        return std::unexpected("clip " + std::to_string(call.clip) +
                               " is a media clip; set_generator only works on generated clips (text, solid, shape)");
    }
    return engine::cmd::SetGenerator{(*clip)->id, generator_from_wire(call.generator, current)};
}

}  // namespace morvane::ai::validation
