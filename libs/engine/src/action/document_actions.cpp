// Undo records outside the clips and tracks: markers, transition lists, the project's name, the
// canvas and media-pool entries.
#include "action/actions.hpp"
#include "morvane/models/id_counters.hpp"

namespace morvane::engine::action {
namespace {

using models::Marker;
using models::MarkerId;
using models::ModelError;
using models::Project;

struct RestoreMarkerRecord;

struct RemoveMarkerRecord {
    static constexpr std::string_view kName = "RemoveMarkerRecord";
    MarkerId marker;

    EntryResult run(Project& project) { return remove_marker(project, marker); }
};

struct RestoreMarkerRecord {
    static constexpr std::string_view kName = "RestoreMarkerRecord";
    Marker marker;

    EntryResult run(Project& project) {
        auto added = project.timeline.add_marker(std::move(marker));
        if (!added) {
            return fail(std::move(added.error()));
        }
        return entry(RemoveMarkerRecord{*added});
    }
};

// The values a marker had; applying it puts them back under the marker's own id.
struct MarkerRecord {
    static constexpr std::string_view kName = "MarkerRecord";
    Marker marker;

    EntryResult run(Project& project) {
        return set_marker(project, cmd::SetMarker{marker.id, marker.tick, std::move(marker.name), marker.color});
    }
};

struct TransitionsRecord {
    static constexpr std::string_view kName = "TransitionsRecord";
    models::TransitionSnapshot lists;

    // Tracks removed since the copy was taken are skipped; tracks not listed keep their lists.
    EntryResult run(Project& project) {
        UndoEntryPtr current = transitions_snapshot(project);
        project.restore_transitions(std::move(lists));
        return current;
    }
};

// The transitions a structural edit made invalid, with their places: applying it puts them back,
// and its inverse takes them off again. Names itself as the whole-list record it stands for.
struct DroppedTransitionsRecord {
    static constexpr std::string_view kName = "TransitionsRecord";
    models::DroppedTransitions dropped;
    bool put_back = true;

    EntryResult run(Project& project) {
        if (put_back) {
            project.reinsert_transitions(dropped);
        } else {
            project.drop_transitions(dropped);
        }
        return entry(DroppedTransitionsRecord{std::move(dropped), !put_back});
    }
};

struct ProjectNameRecord {
    static constexpr std::string_view kName = "ProjectNameRecord";
    std::string name;

    EntryResult run(Project& project) { return set_project_name(project, std::move(name)); }
};

struct CanvasRecord {
    static constexpr std::string_view kName = "CanvasRecord";
    models::CanvasSettings canvas;

    EntryResult run(Project& project) { return set_canvas(project, canvas); }
};

struct RemoveMediaRecord {
    static constexpr std::string_view kName = "RemoveMediaRecord";
    models::MediaId media;

    EntryResult run(Project& project) { return remove_media(project, media); }
};

// Puts the entry back under its own id, exactly as it was: nothing is probed again.
struct RestoreMediaRecord {
    static constexpr std::string_view kName = "RestoreMediaRecord";
    models::MediaSource source;

    EntryResult run(Project& project) { return entry(RemoveMediaRecord{project.add_media(std::move(source))}); }
};

// The colour of the cycle for the n-th marker.
models::MarkerColor default_marker_color(std::size_t markers) {
    constexpr models::MarkerColor kCycle[] = {
        models::MarkerColor::Teal, models::MarkerColor::Blue,   models::MarkerColor::Purple, models::MarkerColor::Pink,
        models::MarkerColor::Red,  models::MarkerColor::Orange, models::MarkerColor::Yellow, models::MarkerColor::Green,
    };
    return kCycle[markers % std::size(kCycle)];
}

}  // namespace

std::expected<Created<MarkerId>, EngineError> add_marker(Project& project, cmd::AddMarker command) {
    const models::MarkerColor color = command.color.value_or(default_marker_color(project.timeline.markers.size()));
    auto id = models::next_id<MarkerId>();
    if (!id) {
        return fail(std::move(id.error()));
    }
    auto added = project.timeline.add_marker(Marker{*id, command.time, std::move(command.name), color});
    if (!added) {
        return fail(std::move(added.error()));
    }
    return Created<MarkerId>{*added, entry(RemoveMarkerRecord{*added})};
}

ActionResult remove_marker(Project& project, MarkerId id) {
    auto removed = project.timeline.remove_marker(id);
    if (!removed) {
        return fail(ModelError::UnknownMarker{id});
    }
    return entry(RestoreMarkerRecord{std::move(*removed)});
}

ActionResult set_marker(Project& project, cmd::SetMarker command) {
    const Marker* marker = project.timeline.marker(command.marker);
    if (marker == nullptr) {
        return fail(ModelError::UnknownMarker{command.marker});
    }
    Marker before = *marker;
    auto updated = project.timeline.update_marker(command.marker, command.time, std::move(command.name), command.color);
    if (!updated) {
        return fail(std::move(updated.error()));
    }
    return entry(MarkerRecord{std::move(before)});
}

UndoEntryPtr transitions_snapshot(const Project& project) { return transitions_entry(project.snapshot_transitions()); }

UndoEntryPtr transitions_entry(models::TransitionSnapshot lists) { return entry(TransitionsRecord{std::move(lists)}); }

UndoEntryPtr dropped_transitions_entry(models::DroppedTransitions dropped) {
    return entry(DroppedTransitionsRecord{std::move(dropped)});
}

UndoEntryPtr set_project_name(Project& project, std::string name) {
    std::swap(project.name, name);
    return entry(ProjectNameRecord{std::move(name)});
}

UndoEntryPtr set_canvas(Project& project, models::CanvasSettings canvas) {
    std::swap(project.timeline.canvas, canvas);
    return entry(CanvasRecord{canvas});
}

UndoEntryPtr remove_media_record(models::MediaId id) { return entry(RemoveMediaRecord{id}); }

ActionResult remove_media(Project& project, models::MediaId id) {
    auto removed = project.remove_media(id);
    if (!removed) {
        return fail(std::move(removed.error()));
    }
    return entry(RestoreMediaRecord{std::move(*removed)});
}

}  // namespace morvane::engine::action
