// Stands in for a view whose content is not built yet, so the window's structure can be seen.
import QtQuick
import Morvane

Rectangle {
    property string label
    property bool veiled: false

    color: veiled ? "#99000000" : ThemeState.palette.panel_background
    border.color: ThemeState.palette.border
    border.width: ThemeState.palette.border_width

    Text {
        anchors.centerIn: parent
        text: parent.label
        color: ThemeState.palette.text_secondary
        font.pixelSize: ThemeState.palette.text_heading.size
        font.weight: ThemeState.palette.text_heading.weight
    }
}
