// Small records the globals carry between the UI and the application.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace morvane::desktop::ui {

// The uncommitted transform of a clip under a gesture or a nudge: nine numbers and four flags,
// in the one layout the preview, the transform section and the handlers share.
struct LiveTransform {
    Q_GADGET
    QML_VALUE_TYPE(liveTransform)
    Q_PROPERTY(double position_x MEMBER position_x)
    Q_PROPERTY(double position_y MEMBER position_y)
    Q_PROPERTY(double scale MEMBER scale)
    Q_PROPERTY(double scale_x MEMBER scale_x)
    Q_PROPERTY(double scale_y MEMBER scale_y)
    Q_PROPERTY(double rotation MEMBER rotation)
    Q_PROPERTY(double anchor_x MEMBER anchor_x)
    Q_PROPERTY(double anchor_y MEMBER anchor_y)
    Q_PROPERTY(double opacity MEMBER opacity)
    Q_PROPERTY(bool found MEMBER found)
    Q_PROPERTY(bool moved MEMBER moved)
    Q_PROPERTY(bool flip_horizontal MEMBER flip_horizontal)
    Q_PROPERTY(bool flip_vertical MEMBER flip_vertical)

public:
    double position_x = 0;
    double position_y = 0;
    double scale = 0;
    double scale_x = 0;
    double scale_y = 0;
    double rotation = 0;
    double anchor_x = 0;
    double anchor_y = 0;
    double opacity = 0;
    bool found = false;
    bool moved = false;
    bool flip_horizontal = false;
    bool flip_vertical = false;
    bool operator==(const LiveTransform&) const = default;
};

// The preview's zoom and pan after a clamp, a pan or a zoom about a point.
struct PreviewViewRecord {
    Q_GADGET
    QML_VALUE_TYPE(previewView)
    Q_PROPERTY(double zoom MEMBER zoom)
    Q_PROPERTY(double pan_x MEMBER pan_x)
    Q_PROPERTY(double pan_y MEMBER pan_y)

public:
    double zoom = 0;
    double pan_x = 0;
    double pan_y = 0;
    bool operator==(const PreviewViewRecord&) const = default;
};

// The timeline selection as one value: the primary clip, its track and every selected clip.
struct SelectionRecord {
    Q_GADGET
    QML_VALUE_TYPE(selectionRecord)
    Q_PROPERTY(QString clip_id MEMBER clip_id)
    Q_PROPERTY(QString track_id MEMBER track_id)
    Q_PROPERTY(QStringList clip_ids MEMBER clip_ids)

public:
    QString clip_id;
    QString track_id;
    QStringList clip_ids;
    bool operator==(const SelectionRecord&) const = default;
};

// The project frame rate and the sequence length in frames of a timeline projection.
struct SequenceLength {
    Q_GADGET
    QML_VALUE_TYPE(sequenceLength)
    Q_PROPERTY(int rate_numerator MEMBER rate_numerator)
    Q_PROPERTY(int rate_denominator MEMBER rate_denominator)
    Q_PROPERTY(int frames MEMBER frames)

public:
    int rate_numerator = 0;
    int rate_denominator = 0;
    int frames = 0;
    bool operator==(const SequenceLength&) const = default;
};

// One clip row of the projection with the kind of its track (0 is the video track) and whether
// a clip with the asked track and clip ids exists; every other field is its default when not.
struct ClipDetails {
    Q_GADGET
    QML_VALUE_TYPE(clipDetails)
    Q_PROPERTY(QString clip_id MEMBER clip_id)
    Q_PROPERTY(QString track_id MEMBER track_id)
    Q_PROPERTY(int start MEMBER start)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(bool can_extract_audio MEMBER can_extract_audio)
    Q_PROPERTY(bool reversed MEMBER reversed)
    Q_PROPERTY(QVariant row MEMBER row)
    Q_PROPERTY(int track_kind MEMBER track_kind)
    Q_PROPERTY(bool found MEMBER found)

public:
    QString clip_id;
    QString track_id;
    int start = 0;
    int duration = 0;
    bool can_extract_audio = false;
    bool reversed = false;
    QVariant row;  // the whole projection row, for the inspectors
    int track_kind = 0;
    bool found = false;
    bool operator==(const ClipDetails&) const = default;
};

// One mark of the timeline ruler; minor marks carry no label.
struct RulerTickRecord {
    Q_GADGET
    QML_VALUE_TYPE(rulerTick)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(float x MEMBER x)
    Q_PROPERTY(bool major MEMBER major)

public:
    QString label;
    float x = 0;
    bool major = false;
    bool operator==(const RulerTickRecord&) const = default;
};

// Where a dragged clip edge snapped: the guide's frame and the clip's start.
struct SnapRecord {
    Q_GADGET
    QML_VALUE_TYPE(snapResult)
    Q_PROPERTY(int snap_frame MEMBER snap_frame)
    Q_PROPERTY(int start_frame MEMBER start_frame)
    Q_PROPERTY(bool snapped MEMBER snapped)

public:
    int snap_frame = 0;
    int start_frame = 0;
    bool snapped = false;
    bool operator==(const SnapRecord&) const = default;
};

// Where a dragged clip lands; an empty track id means no valid target.
struct ClipMoveRecord {
    Q_GADGET
    QML_VALUE_TYPE(clipMoveTarget)
    Q_PROPERTY(QString track_id MEMBER track_id)
    Q_PROPERTY(int insert_frame MEMBER insert_frame)
    Q_PROPERTY(int duration_frames MEMBER duration_frames)
    Q_PROPERTY(int start_frame MEMBER start_frame)
    Q_PROPERTY(int snap_frame MEMBER snap_frame)
    Q_PROPERTY(int track_index MEMBER track_index)
    Q_PROPERTY(bool snapped MEMBER snapped)
    Q_PROPERTY(bool magnet MEMBER magnet)
    Q_PROPERTY(bool blocked MEMBER blocked)
    Q_PROPERTY(bool unchanged MEMBER unchanged)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    QString track_id;
    int insert_frame = 0, duration_frames = 0, start_frame = 0, snap_frame = 0, track_index = 0;
    bool snapped = false, magnet = false, blocked = false, unchanged = false, valid = false;
    bool operator==(const ClipMoveRecord&) const = default;
};

// A linked partner's ghost during a trim or a group drag.
struct DragGhostRecord {
    Q_GADGET
    QML_VALUE_TYPE(dragGhostRow)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(int lane MEMBER lane)
    Q_PROPERTY(int start MEMBER start)

public:
    QColor color;
    int duration = 0, lane = 0, start = 0;
    bool operator==(const DragGhostRecord&) const = default;
};

// Where a dragged clip edge lands, with the linked partners' ghosts.
struct TrimRecord {
    Q_GADGET
    QML_VALUE_TYPE(trimResult)
    Q_PROPERTY(QVariantList ghosts MEMBER ghosts)
    Q_PROPERTY(int duration_frames MEMBER duration_frames)
    Q_PROPERTY(int start_frame MEMBER start_frame)
    Q_PROPERTY(int snap_frame MEMBER snap_frame)
    Q_PROPERTY(bool snapped MEMBER snapped)
    Q_PROPERTY(bool unchanged MEMBER unchanged)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    QVariantList ghosts;  // of DragGhostRecord
    int duration_frames = 0, start_frame = 0, snap_frame = 0;
    bool snapped = false, unchanged = false, valid = false;
    bool operator==(const TrimRecord&) const = default;
};

// Where an item dragged in from the library lands.
struct DropRecord {
    Q_GADGET
    QML_VALUE_TYPE(dropTarget)
    Q_PROPERTY(QString track_id MEMBER track_id)
    Q_PROPERTY(int insert_frame MEMBER insert_frame)
    Q_PROPERTY(int start_frame MEMBER start_frame)
    Q_PROPERTY(int snap_frame MEMBER snap_frame)
    Q_PROPERTY(int track_index MEMBER track_index)
    Q_PROPERTY(bool snapped MEMBER snapped)
    Q_PROPERTY(bool magnet MEMBER magnet)

public:
    QString track_id;
    int insert_frame = 0, start_frame = 0, snap_frame = 0, track_index = 0;
    bool snapped = false, magnet = false;
    bool operator==(const DropRecord&) const = default;
};

// The cut between two touching clips nearest to the pointer.
struct CutRecord {
    Q_GADGET
    QML_VALUE_TYPE(cutTarget)
    Q_PROPERTY(QString clip_id MEMBER clip_id)
    Q_PROPERTY(int frame MEMBER frame)
    Q_PROPERTY(int track_index MEMBER track_index)
    Q_PROPERTY(bool found MEMBER found)

public:
    QString clip_id;
    int frame = 0, track_index = 0;
    bool found = false;
    bool operator==(const CutRecord&) const = default;
};

// The clip under a point of the preview; two empty texts on a miss.
struct ClipHitRecord {
    Q_GADGET
    QML_VALUE_TYPE(clipHit)
    Q_PROPERTY(QString clip_id MEMBER clip_id)
    Q_PROPERTY(QString track_id MEMBER track_id)

public:
    QString clip_id;
    QString track_id;
    bool operator==(const ClipHitRecord&) const = default;
};

// The transform an on-canvas gesture proposes for one clip; all zero when not `valid`.
struct TransformEditRecord {
    Q_GADGET
    QML_VALUE_TYPE(transformEdit)
    Q_PROPERTY(float anchor_x MEMBER anchor_x)
    Q_PROPERTY(float anchor_y MEMBER anchor_y)
    Q_PROPERTY(float guide_x MEMBER guide_x)
    Q_PROPERTY(float guide_y MEMBER guide_y)
    Q_PROPERTY(float opacity MEMBER opacity)
    Q_PROPERTY(float position_x MEMBER position_x)
    Q_PROPERTY(float position_y MEMBER position_y)
    Q_PROPERTY(float rotation MEMBER rotation)
    Q_PROPERTY(float scale MEMBER scale)
    Q_PROPERTY(bool changed MEMBER changed)
    Q_PROPERTY(bool horizontal_guide MEMBER horizontal_guide)
    Q_PROPERTY(bool vertical_guide MEMBER vertical_guide)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    float anchor_x = 0, anchor_y = 0, guide_x = 0, guide_y = 0, opacity = 0, position_x = 0, position_y = 0,
          rotation = 0, scale = 0;
    bool changed = false, horizontal_guide = false, vertical_guide = false, valid = false;
    bool operator==(const TransformEditRecord&) const = default;
};

// The on-canvas outline of a clip in viewport pixels: corners top-left, top-right, bottom-right,
// bottom-left.
struct CanvasHandlesRecord {
    Q_GADGET
    QML_VALUE_TYPE(canvasHandles)
    Q_PROPERTY(float anchor_x MEMBER anchor_x)
    Q_PROPERTY(float anchor_y MEMBER anchor_y)
    Q_PROPERTY(float rotate_handle_x MEMBER rotate_handle_x)
    Q_PROPERTY(float rotate_handle_y MEMBER rotate_handle_y)
    Q_PROPERTY(QList<float> corners_x MEMBER corners_x)
    Q_PROPERTY(QList<float> corners_y MEMBER corners_y)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    float anchor_x = 0, anchor_y = 0, rotate_handle_x = 0, rotate_handle_y = 0;
    QList<float> corners_x, corners_y;
    bool valid = false;
    bool operator==(const CanvasHandlesRecord&) const = default;
};

// Carries a canvas-sized rendering of a clip at rest onto its current placement.
struct LayerTransformRecord {
    Q_GADGET
    QML_VALUE_TYPE(layerTransform)
    Q_PROPERTY(float height MEMBER height)
    Q_PROPERTY(float opacity MEMBER opacity)
    Q_PROPERTY(float origin_x MEMBER origin_x)
    Q_PROPERTY(float origin_y MEMBER origin_y)
    Q_PROPERTY(float rotation MEMBER rotation)
    Q_PROPERTY(float scale MEMBER scale)
    Q_PROPERTY(float width MEMBER width)
    Q_PROPERTY(float x MEMBER x)
    Q_PROPERTY(float y MEMBER y)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    float height = 0, opacity = 0, origin_x = 0, origin_y = 0, rotation = 0, scale = 0, width = 0, x = 0, y = 0;
    bool valid = false;
    bool operator==(const LayerTransformRecord&) const = default;
};

// One clip of a group move: where it goes.
struct ClipMoveRowRecord {
    Q_GADGET
    QML_VALUE_TYPE(clipMoveRow)
    Q_PROPERTY(QString clip_id MEMBER clip_id)
    Q_PROPERTY(QString track_id MEMBER track_id)
    Q_PROPERTY(int start_frame MEMBER start_frame)

public:
    QString clip_id;
    QString track_id;
    int start_frame = 0;
    bool operator==(const ClipMoveRowRecord&) const = default;
};

// The placement of a group drag of the selection; not `valid` when it fits nowhere.
struct DragPlanRecord {
    Q_GADGET
    QML_VALUE_TYPE(dragPlan)
    Q_PROPERTY(QVariantList ghosts MEMBER ghosts)
    Q_PROPERTY(QVariantList moves MEMBER moves)
    Q_PROPERTY(int delta_frames MEMBER delta_frames)
    Q_PROPERTY(int lane_delta MEMBER lane_delta)
    Q_PROPERTY(int snap_frame MEMBER snap_frame)
    Q_PROPERTY(bool snapped MEMBER snapped)
    Q_PROPERTY(bool unchanged MEMBER unchanged)
    Q_PROPERTY(bool valid MEMBER valid)

public:
    QVariantList ghosts;  // of DragGhostRecord
    QVariantList moves;   // of ClipMoveRowRecord
    int delta_frames = 0, lane_delta = 0, snap_frame = 0;
    bool snapped = false, unchanged = true, valid = false;
    bool operator==(const DragPlanRecord&) const = default;
};

}  // namespace morvane::desktop::ui
