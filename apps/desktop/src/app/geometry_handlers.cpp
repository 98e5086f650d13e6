// The model headers come before any Qt header: they use names Qt defines as keywords.
#include "geometry/frames.hpp"
#include "geometry/ruler.hpp"
#include "geometry/selection.hpp"
#include "geometry/snap.hpp"
#include "geometry/timecode.hpp"
#include "geometry/timeline.hpp"

#include "app/geometry_handlers.hpp"

#include <string>
#include <vector>

namespace morvane::desktop {
namespace {

std::vector<std::string> to_ids(const QStringList& list) {
    std::vector<std::string> ids;
    ids.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& id : list) {
        ids.push_back(id.toStdString());
    }
    return ids;
}

ui::SelectionRecord to_record(const selection::TimelineSelection& selection) {
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(selection.clip_ids.size()));
    for (const std::string& id : selection.clip_ids) {
        ids.push_back(QString::fromStdString(id));
    }
    return {QString::fromStdString(selection.clip_id), QString::fromStdString(selection.track_id), ids};
}

QColor lane_color(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(0xff000000u | rgb)); }

void wire_time_and_ruler(ui::SharedGlobals& globals) {
    globals.timeline_time->on_sequence_length([](const QVariant& timeline) {
        const SequenceView& sequence = projection_sequence(timeline);
        const auto length = timeline::sequence_length_frames(sequence.tracks, sequence.rate_num, sequence.rate_den);
        return ui::SequenceLength{length.rate_num, length.rate_den, length.frames};
    });
    globals.timeline_time->on_format_timecode([](int frame, int num, int den, bool drop_frame) {
        return QString::fromStdString(timecode::format_timecode(frame, num, den, drop_frame));
    });
    globals.timeline_ruler->on_ticks([](float origin, float width, float pixels_per_frame, int num, int den) {
        QVariantList model;
        for (const ruler::RulerTick& tick : ruler::ruler_ticks(origin, width, pixels_per_frame, num, den)) {
            model.push_back(QVariant::fromValue(ui::RulerTickRecord{QString::fromStdString(tick.label), tick.x, tick.major}));
        }
        return model;
    });
}

void wire_drag_math(ui::TimelineDragMath& math) {
    math.on_snap_clip([](const QVariant& timeline, const QString& track_id, const QString& clip_id, int start,
                         int duration, int threshold, int playhead) {
        const std::string track = track_id.toStdString(), clip = clip_id.toStdString();
        const auto r = snap::snap_clip(projection_sequence(timeline), snap::ClipRef{track, clip}, start, duration,
                                       threshold, playhead);
        return ui::SnapRecord{r.snap_frame, r.start_frame, r.snapped};
    });
    math.on_move_clip([](const QVariant& timeline, const QString& track_id, const QString& clip_id, int delta,
                         int target, int playhead, int threshold, bool magnet) {
        const std::string track = track_id.toStdString(), clip = clip_id.toStdString();
        const auto r =
            snap::move_clip(projection_sequence(timeline), {track, clip}, delta, target, playhead, threshold, magnet);
        return ui::ClipMoveRecord{QString::fromStdString(r.track_id), r.insert_frame, r.duration_frames, r.start_frame,
                                  r.snap_frame, r.track_index, r.snapped, r.magnet, r.blocked, r.unchanged, r.valid};
    });
    math.on_trim_clip([](const QVariant& timeline, const QString& track_id, const QString& clip_id, int delta,
                         int playhead, int threshold, bool start_edge, bool linkage, bool magnet) {
        const std::string track = track_id.toStdString(), clip = clip_id.toStdString();
        const auto r = snap::trim_clip(projection_sequence(timeline), {track, clip}, delta, playhead, threshold,
                                       {.start_edge = start_edge, .linkage = linkage, .magnet = magnet});
        QVariantList ghosts;
        for (const snap::DragGhostRow& ghost : r.ghosts) {
            ghosts.push_back(
                QVariant::fromValue(ui::DragGhostRecord{lane_color(ghost.color), ghost.duration, ghost.lane, ghost.start}));
        }
        return ui::TrimRecord{ghosts, r.duration_frames, r.start_frame, r.snap_frame, r.snapped, r.unchanged, r.valid};
    });
    math.on_place_new_clip([](const QVariant& timeline, int kind, int duration, int start, int target, int playhead,
                              int threshold, bool magnet) {
        const auto r = snap::place_new_clip(projection_sequence(timeline), kind, duration, start, target, playhead,
                                            threshold, magnet);
        return ui::DropRecord{QString::fromStdString(r.track_id), r.insert_frame, r.start_frame, r.snap_frame,
                              r.track_index, r.snapped, r.magnet};
    });
    math.on_transition_cut([](const QVariant& timeline, int pointer, int track_index, int threshold) {
        const auto r = snap::transition_cut(projection_sequence(timeline), pointer, track_index, threshold);
        return ui::CutRecord{QString::fromStdString(r.clip_id), r.frame, r.track_index, r.found};
    });
}

void wire_selection(ui::SelectionQueries& queries) {
    queries.on_is_selected([](const QStringList& ids, const QString& clip_id) { return ids.contains(clip_id); });
    queries.on_any_selected_linked([](const QVariant& timeline, const QStringList& ids) {
        return selection::has_linked(projection_sequence(timeline), to_ids(ids));
    });
    queries.on_revalidate_selection([](const QVariant& timeline, const QStringList& ids, const QString& primary) {
        return to_record(selection::reconcile(projection_sequence(timeline), to_ids(ids), primary.toStdString()));
    });
    queries.on_select_range([](const QVariant& timeline, int from, int to, float lane_from, float lane_to, bool linkage) {
        return to_record(selection::select_range(projection_sequence(timeline), from, to, lane_from, lane_to, linkage));
    });
    queries.on_select_clip([](const QVariant& timeline, const QString& track_id, const QString& clip_id, bool linkage) {
        return to_record(selection::select_clip(projection_sequence(timeline), track_id.toStdString(),
                                                clip_id.toStdString(), linkage));
    });
    queries.on_toggle_clip([](const QVariant& timeline, const QString& track_id, const QString& clip_id,
                              const QStringList& ids, bool linkage) {
        return to_record(selection::toggle_clip(projection_sequence(timeline), track_id.toStdString(),
                                                clip_id.toStdString(), to_ids(ids), linkage));
    });
}

}  // namespace

QVariant projection_variant(geometry::ProjectionHandle projection) {
    return QVariant::fromValue(std::move(projection));
}

const SequenceView& projection_sequence(const QVariant& timeline) {
    static const SequenceView empty;
    if (timeline.metaType() != QMetaType::fromType<geometry::ProjectionHandle>()) {
        return empty;
    }
    // The variant shares the record, and the record is immutable: the reference stays valid for
    // as long as the caller holds the variant.
    const auto* handle = static_cast<const geometry::ProjectionHandle*>(timeline.constData());
    return *handle ? (*handle)->sequence : empty;
}

void wire_timeline_geometry(ui::SharedGlobals& globals) {
    wire_time_and_ruler(globals);
    wire_drag_math(*globals.timeline_drag_math);
    wire_selection(*globals.selection_queries);
}

}  // namespace morvane::desktop
