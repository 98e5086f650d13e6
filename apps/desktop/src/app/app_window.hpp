// The one top-level window: its QML root, the record of its global state objects and the
// platform window. Built once on the UI thread, before the settings are read.
#pragma once

#include "globals/shared_globals.hpp"

#include <QPointer>
#include <QQmlApplicationEngine>

#include <expected>
#include <memory>
#include <string>

class QQuickItem;

namespace morvane::desktop {

class AppWindow {
public:
    // The globals at their initial values, the root loaded, focus in the shortcut scope; the
    // window is not shown yet. The error is the toolkit's text. UI thread.
    static std::expected<std::unique_ptr<AppWindow>, std::string> create();

    ui::SharedGlobals& globals() const { return *globals_; }
    std::shared_ptr<ui::SharedGlobals> shared_globals() const { return globals_; }
    QQuickWindow* window_adapter() const { return window_; }
    QPointer<QQuickWindow> as_weak() const { return window_; }
    QQuickItem* shortcut_scope() const;

    // Shows the window and runs the event loop until it ends; hides the window after. The result
    // is the loop's exit status. UI thread.
    int run();

private:
    AppWindow() = default;
    std::shared_ptr<ui::SharedGlobals> globals_;
    QQmlApplicationEngine engine_;
    QPointer<QQuickWindow> window_;
};

}  // namespace morvane::desktop
