// The timeline geometry the UI asks synchronously while it lays out and repaints: the ruler,
// timecodes, the sequence length, drag and snapping, and the selection rules. The projection
// travels through QML as a handle on one immutable record, never as a copy of its rows.
#pragma once

#include "geometry/projection_handle.hpp"
#include "globals/shared_globals.hpp"

#include <QVariant>

namespace morvane::desktop {

// The value EditorState.timeline holds for a projection.
QVariant projection_variant(geometry::ProjectionHandle projection);
// The sequence of a projection handle; an empty sequence for anything else (before the first
// projection, or a value QML made up).
const SequenceView& projection_sequence(const QVariant& timeline);

// Installs the pure handlers of TimelineTime, TimelineRuler, TimelineDragMath and
// SelectionQueries. UI thread, once at start-up.
void wire_timeline_geometry(ui::SharedGlobals& globals);
// Installs the pure handlers of PreviewCanvasMath's hit tests, gestures, handles and live layer.
// UI thread, once at start-up.
void wire_preview_canvas(ui::SharedGlobals& globals);

}  // namespace morvane::desktop
