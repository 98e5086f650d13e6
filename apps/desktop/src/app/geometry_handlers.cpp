// The model headers come before any Qt header: they use names Qt defines as keywords.
#include "geometry/canvas.hpp"
#include "geometry/frames.hpp"
#include "geometry/group_drag.hpp"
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
            model.push_back(
                QVariant::fromValue(ui::RulerTickRecord{QString::fromStdString(tick.label), tick.x, tick.major}));
        }
        return model;
    });
}

QVariantList ghost_list(const std::vector<snap::DragGhostRow>& rows) {
    QVariantList ghosts;
    for (const snap::DragGhostRow& ghost : rows) {
        ghosts.push_back(
            QVariant::fromValue(ui::DragGhostRecord{lane_color(ghost.color), ghost.duration, ghost.lane, ghost.start}));
    }
    return ghosts;
}

void wire_group_drag(ui::TimelineDragMath& math) {
    math.on_drag_ghost_rows([](const QVariant& timeline, const QStringList& ids) {
        return ghost_list(group_drag::drag_ghost_rows(projection_sequence(timeline), to_ids(ids)));
    });
    math.on_plan_group_move([](const QVariant& timeline, const QStringList& ids, const QString& track_id,
                               const QString& clip_id, int delta, int target_lane, int playhead, int threshold) {
        const std::string track = track_id.toStdString(), clip = clip_id.toStdString();
        const auto plan = group_drag::plan_group_move(projection_sequence(timeline), to_ids(ids),
                                                      {track, clip, delta, target_lane, playhead, threshold});
        QVariantList moves;
        for (const group_drag::ClipMoveRow& move : plan.moves) {
            moves.push_back(QVariant::fromValue(ui::ClipMoveRowRecord{
                QString::fromStdString(move.clip_id), QString::fromStdString(move.track_id), move.start_frame}));
        }
        return ui::DragPlanRecord{ghost_list(plan.ghosts), moves,        plan.delta_frames, plan.lane_delta,
                                  plan.snap_frame,         plan.snapped, plan.unchanged,    plan.valid};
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
        return ui::ClipMoveRecord{QString::fromStdString(r.track_id),
                                  r.insert_frame,
                                  r.duration_frames,
                                  r.start_frame,
                                  r.snap_frame,
                                  r.track_index,
                                  r.snapped,
                                  r.magnet,
                                  r.blocked,
                                  r.unchanged,
                                  r.valid};
    });
    math.on_trim_clip([](const QVariant& timeline, const QString& track_id, const QString& clip_id, int delta,
                         int playhead, int threshold, bool start_edge, bool linkage, bool magnet) {
        const std::string track = track_id.toStdString(), clip = clip_id.toStdString();
        const auto r = snap::trim_clip(projection_sequence(timeline), {track, clip}, delta, playhead, threshold,
                                       {.start_edge = start_edge, .linkage = linkage, .magnet = magnet});
        return ui::TrimRecord{
            ghost_list(r.ghosts), r.duration_frames, r.start_frame, r.snap_frame, r.snapped, r.unchanged, r.valid};
    });
    math.on_place_new_clip([](const QVariant& timeline, int kind, int duration, int start, int target, int playhead,
                              int threshold, bool magnet) {
        const auto r = snap::place_new_clip(projection_sequence(timeline), kind, duration, start, target, playhead,
                                            threshold, magnet);
        return ui::DropRecord{QString::fromStdString(r.track_id),
                              r.insert_frame,
                              r.start_frame,
                              r.snap_frame,
                              r.track_index,
                              r.snapped,
                              r.magnet};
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
    queries.on_select_range([](const QVariant& timeline, int from, int to, float lane_from, float lane_to,
                               bool linkage) {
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

ui::TransformEditRecord to_record(const canvas::TransformEdit& e) {
    return {e.anchor_x, e.anchor_y, e.guide_x, e.guide_y,          e.opacity,        e.position_x, e.position_y,
            e.rotation, e.scale,    e.changed, e.horizontal_guide, e.vertical_guide, e.valid};
}

// A live edit from QML: the record the gesture callbacks returned, or an object with its fields.
std::optional<canvas::TransformEdit> live_edit(bool live, const QVariant& value) {
    if (!live) {
        return std::nullopt;
    }
    ui::TransformEditRecord r;
    if (value.metaType() == QMetaType::fromType<ui::TransformEditRecord>()) {
        r = value.value<ui::TransformEditRecord>();
    } else {
        const QVariantMap fields = value.toMap();
        auto number = [&](const char* key) { return fields.value(QString::fromLatin1(key)).toFloat(); };
        r = {number("anchor_x"),
             number("anchor_y"),
             0,
             0,
             number("opacity"),
             number("position_x"),
             number("position_y"),
             number("rotation"),
             number("scale"),
             false,
             false,
             false,
             fields.value(QStringLiteral("valid")).toBool()};
    }
    canvas::TransformEdit e;
    e.anchor_x = r.anchor_x;
    e.anchor_y = r.anchor_y;
    e.opacity = r.opacity;
    e.position_x = r.position_x;
    e.position_y = r.position_y;
    e.rotation = r.rotation;
    e.scale = r.scale;
    e.valid = r.valid;
    return e;
}

void wire_canvas(ui::PreviewCanvasMath& math) {
    using canvas::Point;
    using canvas::Viewport;
    math.on_hit_test([](const QVariant& timeline, int frame, qreal x, qreal y, qreal vw, qreal vh, double zoom,
                        qreal px, qreal py) {
        const auto hit = canvas::hit_test(projection_sequence(timeline), frame, {x, y}, Viewport{vw, vh, zoom, px, py});
        return ui::ClipHitRecord{QString::fromStdString(hit.clip_id), QString::fromStdString(hit.track_id)};
    });
    math.on_contains_point([](const QVariant& timeline, const QString& clip_id, int frame, qreal x, qreal y, qreal vw,
                              qreal vh, double zoom, qreal px, qreal py) {
        return canvas::contains_point(projection_sequence(timeline), clip_id.toStdString(), frame, {x, y},
                                      Viewport{vw, vh, zoom, px, py});
    });
    math.on_nudge([](const QVariant& timeline, const QString& clip_id, int frame, qreal dx, qreal dy) {
        return to_record(canvas::nudge(projection_sequence(timeline), clip_id.toStdString(), frame, dx, dy));
    });
    math.on_drag_anchor([](const QVariant& timeline, const QString& clip_id, int frame, qreal, qreal, qreal x, qreal y,
                           qreal vw, qreal vh, double zoom, qreal px, qreal py) {
        return to_record(canvas::drag_anchor(projection_sequence(timeline), clip_id.toStdString(), frame, {x, y},
                                             Viewport{vw, vh, zoom, px, py}));
    });
    math.on_drag_move([](const QVariant& timeline, const QString& clip_id, int frame, qreal sx, qreal sy, qreal x,
                         qreal y, qreal vw, qreal vh, double zoom, qreal px, qreal py, qreal threshold) {
        return to_record(canvas::drag_move(projection_sequence(timeline), clip_id.toStdString(), frame, {sx, sy},
                                           {x, y}, Viewport{vw, vh, zoom, px, py}, threshold));
    });
    math.on_drag_rotate([](const QVariant& timeline, const QString& clip_id, int frame, qreal sx, qreal sy, qreal x,
                           qreal y, qreal vw, qreal vh, double zoom, qreal px, qreal py, qreal tolerance) {
        return to_record(canvas::drag_rotate(projection_sequence(timeline), clip_id.toStdString(), frame, {sx, sy},
                                             {x, y}, Viewport{vw, vh, zoom, px, py}, tolerance));
    });
    math.on_drag_scale([](const QVariant& timeline, const QString& clip_id, int frame, qreal sx, qreal sy, qreal x,
                          qreal y, qreal vw, qreal vh, double zoom, qreal px, qreal py) {
        return to_record(canvas::drag_scale(projection_sequence(timeline), clip_id.toStdString(), frame, {sx, sy},
                                            {x, y}, Viewport{vw, vh, zoom, px, py}));
    });
    math.on_handles([](const QVariant& timeline, const QString& clip_id, int frame, qreal vw, qreal vh, double zoom,
                       qreal px, qreal py, bool live, const QVariant& edit) {
        const auto h = canvas::handles(projection_sequence(timeline), clip_id.toStdString(), frame,
                                       Viewport{vw, vh, zoom, px, py}, live_edit(live, edit));
        if (!h.valid) {
            return ui::CanvasHandlesRecord{};
        }
        return ui::CanvasHandlesRecord{h.anchor_x,
                                       h.anchor_y,
                                       h.rotate_handle_x,
                                       h.rotate_handle_y,
                                       QList<float>(h.corners_x.begin(), h.corners_x.end()),
                                       QList<float>(h.corners_y.begin(), h.corners_y.end()),
                                       true};
    });
    math.on_layer_transform([](const QVariant& timeline, const QString& clip_id, int frame, qreal vw, qreal vh,
                               double zoom, qreal px, qreal py, bool live, const QVariant& edit) {
        const auto l = canvas::layer_transform(projection_sequence(timeline), clip_id.toStdString(), frame,
                                               Viewport{vw, vh, zoom, px, py}, live_edit(live, edit));
        return ui::LayerTransformRecord{l.height, l.opacity, l.origin_x, l.origin_y, l.rotation,
                                        l.scale,  l.width,   l.x,        l.y,        l.valid};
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
    wire_group_drag(*globals.timeline_drag_math);
    wire_selection(*globals.selection_queries);
}

void wire_preview_canvas(ui::SharedGlobals& globals) { wire_canvas(*globals.preview_canvas_math); }

}  // namespace morvane::desktop
