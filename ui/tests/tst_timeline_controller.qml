import QtQuick
import QtTest
import Morvane

// The timeline functions as the toolbar and the shortcuts reach them from QML.
TestCase {
    id: test
    name: "TimelineController"

    function init() {
        TimelineState.zoom = 3.0
        TimelineState.track_height_option = 1
        TimelineState.playhead_frame = 0
        TimelineController.clear_selection()
        TimelineController.clear_range()
    }

    function test_zoom_and_row_height_follow_the_calls() {
        const reader = Qt.createQmlObject(
            'import QtQuick; import Morvane; QtObject { property real zoom: TimelineState.zoom; ' +
            'property real row: TimelineState.track_height_option >= 0 ? TimelineController.track_row_height() : 0 }', test)
        TimelineController.zoom_in()
        fuzzyCompare(reader.zoom, 5.12, 0.01)
        TimelineController.zoom_out()
        fuzzyCompare(reader.zoom, 3.0, 0.001)
        compare(reader.row, 60)
        TimelineController.cycle_track_height()
        compare(reader.row, 80)
        TimelineController.cycle_track_height()
        compare(reader.row, 45)
        reader.destroy()
    }

    function test_a_selection_record_from_qml_selects_and_clears() {
        TimelineState.set_selection({ clip_id: "c2", track_id: "t1", clip_ids: ["c1", "c2"] })
        compare(TimelineState.selected_clip_id, "c2")
        compare(TimelineState.selected_clip_ids, ["c1", "c2"])
        verify(TimelineController.has_selected_clip())
        const details = TimelineController.selected_clip_details()
        compare(details.found, false, "no handler: nothing found")
        verify(!TimelineController.can_split_at_playhead())
        TimelineController.clear_selection()
        compare(TimelineState.selected_track_id, "")
        compare(TimelineState.selected_clip_ids.length, 0)
        verify(!TimelineController.has_selected_clip())
    }

    function test_in_and_out_points_from_the_keys() {
        TimelineState.playhead_frame = 10
        TimelineController.mark_in()
        TimelineState.playhead_frame = 40
        TimelineController.mark_out()
        compare(TimelineState.loop_in, 10)
        compare(TimelineState.loop_out, 40)
        verify(TimelineController.has_range())
        compare(TimelineController.playback_start_frame(), 10)
    }

    // The catalogue globals share one member list; QML sees each one's own initial status.
    function test_catalogue_statuses_as_qml_reads_them() {
        compare(TextPresetsState.status, "")
        compare(LottieStickersState.status, "")
        compare(SoundEffectsState.status, "idle")
        compare(SoundEffectsState.items.length, 0)
        SoundEffectsState.import_item(2)  // no handler: nothing happens
    }
}
