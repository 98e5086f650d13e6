// The main window: it decides from the globals alone which view, overlay and dialog exists.
import QtQuick
import QtQuick.Controls.Basic
import Morvane

ApplicationWindow {
    id: root

    title: "Morvane"
    width: 1280
    height: 800
    minimumWidth: 1024
    minimumHeight: 700
    visible: false
    color: WorkspaceState.preview_maximized ? ThemeState.palette.border : ThemeState.palette.window_background
    font.pixelSize: ThemeState.palette.text_body.size
    font.weight: ThemeState.palette.text_body.weight
    flags: WorkspaceState.frameless ? (Qt.Window | Qt.FramelessWindowHint) : Qt.Window

    Item {
        id: contentArea
        anchors.fill: parent

        FocusScope {
            id: shortcutScope
            objectName: "shortcut_scope"
            anchors.fill: parent
            focus: true
            activeFocusOnTab: true

            Loader {
                objectName: "home_screen"
                anchors.fill: parent
                active: WorkspaceState.home_visible
                sourceComponent: HomeScreen {}
            }
            Loader {
                objectName: "maximized_preview"
                anchors.fill: parent
                active: !WorkspaceState.home_visible && WorkspaceState.preview_maximized
                sourceComponent: Placeholder { label: "Preview" }
            }
            Loader {
                objectName: "editor_view"
                anchors.fill: parent
                active: !WorkspaceState.home_visible && !WorkspaceState.preview_maximized
                sourceComponent: Placeholder { label: "Editor" }
            }
        }

        Loader {
            objectName: "error_dialog"
            anchors.fill: parent
            active: EditorState.error_message !== ""
            sourceComponent: Placeholder { label: EditorState.error_message; veiled: true }
        }
    }

    Connections {
        target: EditorState
        // A new projection ends an inspector-driven gesture the worker has now taken in.
        function onProjection_revision_changed() {
            if (PreviewState.inspector_gesture_active) {
                PreviewState.gesture_active = false
                PreviewState.inspector_gesture_active = false
            }
        }
        // A project was opened or created: the editor starts on it with a fresh view.
        function onSession_generation_changed() {
            WorkspaceState.home_visible = false
            PreviewState.zoom = 1.0
            PreviewState.pan_x = 0
            PreviewState.pan_y = 0
            AssistantState.project_changed()
            WorkspaceState.relink_dialog_open = EditorState.missing_media_count > 0
        }
    }

    // Going between home and the editor maximises or restores the window.
    Connections {
        target: WorkspaceState
        function onHome_visible_changed() { WindowChrome.set_maximized(!WorkspaceState.home_visible) }
        function onFocus_request_changed() { shortcutScope.forceActiveFocus() }
        function onPreview_maximized_changed() {
            if (WorkspaceState.preview_maximized)
                root.showFullScreen()
            else
                root.showNormal()
        }
    }
}
