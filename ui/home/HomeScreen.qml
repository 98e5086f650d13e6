// The home screen's frame: a title bar that moves and maximises the window, and its content.
import QtQuick
import Morvane

Rectangle {
    id: home
    color: ThemeState.palette.window_background

    readonly property var palette: ThemeState.palette

    Rectangle {
        id: titleBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: home.palette.bar_height
        color: home.palette.panel_background

        MouseArea {
            anchors.fill: parent
            onPressed: WindowChrome.start_drag()
            onDoubleClicked: WindowChrome.toggle_maximize()
        }

        Text {
            anchors { left: parent.left; leftMargin: home.palette.padding_large; verticalCenter: parent.verticalCenter }
            text: "Morvane"
            color: home.palette.text
            font.pixelSize: home.palette.text_title.size
            font.weight: home.palette.text_title.weight
        }

        Row {
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            Repeater {
                model: [
                    { glyph: "\u2013", act: function() { WindowChrome.minimize() } },
                    { glyph: "\u25a1", act: function() { WindowChrome.toggle_maximize() } },
                    { glyph: "\u2715", act: function() { Window.window.close() } }
                ]
                delegate: Rectangle {
                    required property var modelData
                    width: 46
                    height: titleBar.height
                    color: captionArea.containsMouse ? home.palette.hover_overlay : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: parent.modelData.glyph
                        color: home.palette.text_secondary
                        font.pixelSize: home.palette.text_body.size
                    }
                    MouseArea {
                        id: captionArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: parent.modelData.act()
                    }
                }
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: home.palette.spacing
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Home"
            color: home.palette.text
            font.pixelSize: home.palette.text_title.size * 2
            font.weight: home.palette.text_title.weight
        }
    }
}
