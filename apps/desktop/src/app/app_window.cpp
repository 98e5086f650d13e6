#include "app/app_window.hpp"

#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>

namespace morvane::desktop {
namespace {

// The platform reports no colour scheme to this toolkit version; the window colour's lightness
// tells it apart.
int platform_color_scheme() {
    auto window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128 ? 1 : 2;
}

}  // namespace

std::expected<std::unique_ptr<AppWindow>, std::string> AppWindow::create() {
    std::unique_ptr<AppWindow> app(new AppWindow());
    app->globals_ = ui::SharedGlobals::create();
    app->globals_->std_widget_style->write_color_scheme(platform_color_scheme());
    ui::SharedGlobals::bind_engine(&app->engine_, app->globals_);
    app->engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));

    QStringList errors;
    QObject::connect(&app->engine_, &QQmlApplicationEngine::warnings, [&errors](const QList<QQmlError>& warnings) {
        for (const auto& warning : warnings) {
            errors.append(warning.toString());
        }
    });
    app->engine_.load(QUrl(QStringLiteral("qrc:/qt/qml/Morvane/Main.qml")));
    auto roots = app->engine_.rootObjects();
    auto* window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    if (window == nullptr) {
        return std::unexpected("the main window could not be created: " +
                               (errors.isEmpty() ? std::string("no window") : errors.join("; ").toStdString()));
    }
    app->window_ = window;
    window->setIcon(QIcon(QStringLiteral(":/qt/qml/Morvane/icons/morvane.png")));
    app->globals_->window = window;
    if (auto* scope = app->shortcut_scope()) {
        scope->forceActiveFocus();
    }
    return app;
}

QQuickItem* AppWindow::shortcut_scope() const {
    return window_ ? window_->findChild<QQuickItem*>(QStringLiteral("shortcut_scope")) : nullptr;
}

int AppWindow::run() {
    window_->show();
    int status = QGuiApplication::exec();
    if (window_) {
        window_->hide();
    }
    return status;
}

}  // namespace morvane::desktop
