import QtQuick
import QtTest
import Morvane

TestCase {
    id: test
    name: "CallbackBinding"

    // Counted outside the property system, so counting adds no dependency of its own.
    readonly property var counter: ({ evaluations: 0 })
    // Binds to a pure callback before its handler exists, passing the revision it ignores.
    property var view: {
        test.counter.evaluations += 1
        return PreviewCanvasMath.clamp_view(1920, 1080, 960, 540, 20, 0, 0, PreviewCanvasMath.revision)
    }

    function test_binding_updates_once_when_its_handler_is_installed() {
        compare(view.zoom, 0, "no handler: the default record")
        compare(counter.evaluations, 1)
        testHooks.install_clamp_view_handler()
        compare(counter.evaluations, 2)
        compare(view.zoom, 8)
        compare(view.pan_x, 0)
    }

    function test_equal_write_reevaluates_nothing() {
        let seen = 0
        const reader = Qt.createQmlObject(
            'import QtQuick; import Morvane; QtObject { property string tab: LibraryNavState.main_tab }', test)
        reader.tabChanged.connect(function() { seen += 1 })
        LibraryNavState.main_tab = "media"
        compare(seen, 0)
        LibraryNavState.main_tab = "audio"
        compare(seen, 1)
        compare(reader.tab, "audio")
        LibraryNavState.main_tab = "media"
        reader.destroy()
    }
}
