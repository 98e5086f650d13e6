#include "morvane/core/log.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/project_view.hpp"
#include "preview_worker/publish.hpp"

#include <algorithm>
#include <optional>

namespace morvane::desktop::markers_tracks {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::markers_tracks"); }

// One edit as one undo step: published when the engine takes it, logged either way.
void apply_one(WorkerContext& ctx, engine::EditCommand edit, std::string_view done, std::string_view failed,
               const std::string& done_fields, const std::string& failed_fields) {
    if (auto applied = ctx.engine.apply(std::move(edit)); !applied) {
        log()->error("{}{} {}", failed, applied.error().message(), failed_fields);
        return;
    }
    log()->info("{} {}", done, done_fields);
    publish::publish_projection(ctx.engine, ctx.link);
}

template <class Id>
std::optional<Id> id_or_log(const std::string& text, std::string_view command, std::string_view what) {
    const auto id = parse_id<Id>(text);
    if (!id) {
        log()->error("{} ignored: unparsable {} id {}={}", command, what, what, text);
    }
    return id;
}

models::RationalTime at(const WorkerContext& ctx, std::int64_t tick) {
    return {std::max<std::int64_t>(tick, 0), ctx.engine.project().timeline.frame_rate};
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

void add_marker(WorkerContext& ctx, command::AddMarker&& cmd) {
    const models::RationalTime tick = at(ctx, cmd.at_tick);
    auto applied = ctx.engine.apply(engine::cmd::AddMarker{tick, std::move(cmd.name), marker_color_named(cmd.color)});
    if (!applied) {
        log()->error("add marker failed: {} at_tick={}", applied.error().message(), tick.value);
        return;
    }
    const auto marker = edit_helpers::created_id<models::MarkerId>(*applied, engine::EngineChange::Kind::CreatedMarker);
    if (!marker) {
        log()->error("unexpected add-marker outcome: {} at_tick={}", engine::to_string(*applied), tick.value);
        return;
    }
    log()->info("added timeline marker id={} at_tick={}", marker->value, tick.value);
    publish::publish_projection(ctx.engine, ctx.link);
}

void set_marker(WorkerContext& ctx, command::SetMarker&& cmd) {
    const auto marker = id_or_log<models::MarkerId>(cmd.marker_id, "set-marker", "marker");
    if (!marker) {
        return;
    }
    std::optional<models::MarkerColor> color = marker_color_named(cmd.color);
    if (!color) {
        const auto& markers = ctx.engine.project().timeline.markers;
        const auto current = std::ranges::find(markers, *marker, &models::Marker::id);
        color = current != markers.end() ? current->color : models::MarkerColor::Teal;
    }
    const models::RationalTime tick = at(ctx, cmd.at_tick);
    const std::string id = "marker_id=" + std::to_string(marker->value);
    apply_one(ctx, engine::cmd::SetMarker{*marker, tick, std::move(cmd.name), *color}, "updated timeline marker",
              "set marker failed: ", id + " at_tick=" + std::to_string(tick.value), id);
}

void remove_marker(WorkerContext& ctx, command::RemoveMarker&& cmd) {
    if (const auto marker = id_or_log<models::MarkerId>(cmd.marker_id, "remove-marker", "marker")) {
        const std::string id = "marker_id=" + std::to_string(marker->value);
        apply_one(ctx, engine::cmd::RemoveMarker{*marker}, "removed timeline marker", "remove marker failed: ", id, id);
    }
}

void set_track_name(WorkerContext& ctx, command::SetTrackName&& cmd) {
    const auto track = id_or_log<models::TrackId>(cmd.track_id, "set-track-name", "track");
    if (!track) {
        return;
    }
    const std::string name(trimmed(cmd.name));
    if (name.empty()) {
        return;
    }
    const std::string id = "track_id=" + std::to_string(track->value);
    apply_one(ctx, engine::cmd::SetTrackName{*track, name}, "renamed track",
              "rename track failed: ", id + " name=" + name, id);
}

void move_track(WorkerContext& ctx, command::MoveTrack&& cmd) {
    if (const auto track = id_or_log<models::TrackId>(cmd.track_id, "move-track", "track")) {
        const std::string fields = "track_id=" + std::to_string(track->value) + " index=" + std::to_string(cmd.index);
        const auto index = static_cast<std::size_t>(std::max<std::int64_t>(cmd.index, 0));
        apply_one(ctx, engine::cmd::MoveTrack{*track, index}, "moved track", "move track failed: ", fields, fields);
    }
}

void remove_track(WorkerContext& ctx, command::RemoveTrack&& cmd) {
    const auto track = id_or_log<models::TrackId>(cmd.track_id, "remove-track", "track");
    if (!track) {
        return;
    }
    const std::string id = "track_id=" + std::to_string(track->value);
    if (ctx.engine.project().timeline.main_track() == track) {
        log()->info("remove-track ignored: main track is permanent {}", id);
        return;
    }
    apply_one(ctx, engine::cmd::RemoveTrack{*track}, "removed track", "remove track failed: ", id, id);
}

}  // namespace morvane::desktop::markers_tracks
