#include "app/app_window.hpp"
#include "app/message_routing.hpp"
#include "app/window_chrome.hpp"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using morvane::desktop::AppWindow;

namespace {

bool loader_active(QQuickWindow* window, const char* name) {
    auto* loader = window->findChild<QObject*>(QString::fromLatin1(name));
    return loader != nullptr && loader->property("active").toBool();
}

}  // namespace

TEST(AppWindow, AfterConstructionOnlyTheHomeScreenExists) {
    auto app = AppWindow::create();
    ASSERT_TRUE(app.has_value()) << app.error();
    auto* window = (*app)->window_adapter();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->title(), "Morvane");
    EXPECT_EQ(window->minimumSize(), QSize(1024, 700));
    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_TRUE(window->icon().availableSizes().contains(QSize(512, 512)));
    EXPECT_TRUE(loader_active(window, "home_screen"));
    EXPECT_FALSE(loader_active(window, "editor_view"));
    EXPECT_FALSE(loader_active(window, "maximized_preview"));
    EXPECT_FALSE(loader_active(window, "error_dialog"));
    ASSERT_NE((*app)->shortcut_scope(), nullptr);
    EXPECT_TRUE((*app)->shortcut_scope()->hasFocus());
    EXPECT_EQ((*app)->globals().window, window);

    auto& workspace = *(*app)->globals().workspace_state;
    workspace.write_home_visible(false);
    EXPECT_FALSE(loader_active(window, "home_screen"));
    EXPECT_TRUE(loader_active(window, "editor_view"));
    workspace.write_preview_maximized(true);
    EXPECT_FALSE(loader_active(window, "editor_view"));
    EXPECT_TRUE(loader_active(window, "maximized_preview"));
    EXPECT_EQ(window->color(), (*app)->globals().theme_state->palette().border);
    (*app)->globals().editor_state->write_error_message(QStringLiteral("broken"));
    EXPECT_TRUE(loader_active(window, "error_dialog"));
}

TEST(AppWindow, LeavingHomeAsksForTheMaximisedWindow) {
    auto app = AppWindow::create();
    ASSERT_TRUE(app.has_value()) << app.error();
    std::vector<bool> asked;
    (*app)->globals().window_chrome->on_set_maximized([&asked](bool maximized) { asked.push_back(maximized); });
    (*app)->globals().workspace_state->write_home_visible(false);
    (*app)->globals().workspace_state->write_home_visible(true);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

TEST(WindowChrome, FramelessAndTheWindowCalls) {
    auto app = AppWindow::create();
    ASSERT_TRUE(app.has_value()) << app.error();
    auto* window = (*app)->window_adapter();
    morvane::desktop::apply_window_chrome(window);
    EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
    morvane::desktop::apply_window_chrome(nullptr);  // a window that is gone is left alone

    auto& chrome = *(*app)->globals().window_chrome;
    morvane::desktop::install_window_chrome_handlers(chrome, window);
    EXPECT_EQ(chrome.revision(), 4);
    // Without a window manager a system move is refused; the call must still return.
    chrome.start_drag();
    chrome.set_maximized(true);
    EXPECT_TRUE(chrome.maximized());
    chrome.set_maximized(false);
    EXPECT_FALSE(chrome.maximized());
}

TEST(MessageRouting, ToolkitCategoriesBecomeTargets) {
    EXPECT_EQ(morvane::desktop::qt_log_target("default"), "qt");
    EXPECT_EQ(morvane::desktop::qt_log_target("qt.qpa.xcb"), "qt::qpa::xcb");
    EXPECT_EQ(morvane::desktop::qt_log_target("js"), "qt::js");
}

TEST(AppWindow, ClosingTheWindowEndsTheLoopWithStatusZero) {
    auto app = AppWindow::create();
    ASSERT_TRUE(app.has_value()) << app.error();
    auto weak = (*app)->as_weak();
    bool was_visible = false;
    QTimer::singleShot(0, weak.data(), [weak, &was_visible] {
        was_visible = weak->isVisible();
        weak->close();
    });
    EXPECT_EQ((*app)->run(), 0);
    EXPECT_TRUE(was_visible);
    EXPECT_FALSE((*app)->window_adapter()->isVisible());
}

TEST(AppWindow, OpeningAProjectLeavesHomeWithAFreshPreview) {
    struct Case {
        int missing_media;
        bool relink_open;
    };
    for (const Case c : {Case{0, false}, Case{2, true}}) {
        auto app = AppWindow::create();
        ASSERT_TRUE(app.has_value()) << app.error();
        auto& globals = (*app)->globals();
        int project_changes = 0;
        globals.assistant_state->on_project_changed([&project_changes] { ++project_changes; });
        globals.preview_state->write_zoom(3.0);
        globals.preview_state->write_pan_x(40);
        globals.preview_state->write_pan_y(-20);
        globals.editor_state->write_missing_media_count(c.missing_media);
        globals.editor_state->write_session_generation(1);
        EXPECT_FALSE(globals.workspace_state->home_visible());
        EXPECT_EQ(globals.preview_state->zoom(), 1.0);
        EXPECT_EQ(globals.preview_state->pan_x(), 0);
        EXPECT_EQ(globals.preview_state->pan_y(), 0);
        EXPECT_EQ(project_changes, 1);
        EXPECT_EQ(globals.workspace_state->relink_dialog_open(), c.relink_open) << c.missing_media;
        EXPECT_TRUE(loader_active((*app)->window_adapter(), "editor_view"));
    }
}

TEST(AppWindow, ANewProjectionEndsAnInspectorGesture) {
    auto app = AppWindow::create();
    ASSERT_TRUE(app.has_value()) << app.error();
    auto& preview = *(*app)->globals().preview_state;
    auto& editor = *(*app)->globals().editor_state;
    preview.write_gesture_active(true);
    editor.write_projection_revision(1);
    EXPECT_TRUE(preview.gesture_active());  // a canvas gesture is not the projection's to end
    preview.write_inspector_gesture_active(true);
    editor.write_projection_revision(2);
    EXPECT_FALSE(preview.gesture_active());
    EXPECT_FALSE(preview.inspector_gesture_active());
}

TEST(WindowChrome, PressesReachTheTitleBarWhenTheSystemRefusesAResize) {
    auto app = AppWindow::create();
    ASSERT_TRUE(app.has_value()) << app.error();
    auto* window = (*app)->window_adapter();
    morvane::desktop::apply_window_chrome(window);
    int drags = 0;
    (*app)->globals().window_chrome->on_start_drag([&drags] { ++drags; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Inside the title bar, below the resize band: a move.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(500, 20));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(500, 20));
    EXPECT_EQ(drags, 1);
    // In the band: the offscreen platform has no window manager to resize, so the title bar
    // still gets the press instead of losing it.
    EXPECT_FALSE(window->startSystemResize(Qt::TopEdge));
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(500, 2));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(500, 2));
    EXPECT_EQ(drags, 2);
    window->hide();
}
