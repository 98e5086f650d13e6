// Runs the QML tests of ui/tests against the real globals module; `testHooks` lets a test act
// as the application does (install a handler) at a moment it chooses.
#include "preview_view.hpp"
#include "globals/shared_globals.hpp"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(MorvanePlugin)

class Setup : public QObject {
    Q_OBJECT

public:
    // The application's handler of one pure callback, installed on its own.
    Q_INVOKABLE void install_clamp_view_handler() {
        globals_->preview_canvas_math->on_clamp_view(
            [](qreal cw, qreal ch, qreal vw, qreal vh, double zoom, qreal px, qreal py) {
                auto view = morvane::desktop::clamp_view({cw, ch}, {vw, vh}, zoom, px, py);
                return morvane::desktop::ui::PreviewViewRecord{view.zoom, view.pan_x, view.pan_y};
            });
    }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        globals_ = morvane::desktop::ui::SharedGlobals::create();
        morvane::desktop::ui::SharedGlobals::bind_engine(engine, globals_);
        engine->rootContext()->setContextProperty(QStringLiteral("testHooks"), this);
    }

private:
    std::shared_ptr<morvane::desktop::ui::SharedGlobals> globals_;
};

QUICK_TEST_MAIN_WITH_SETUP(morvane_ui, Setup)

#include "quick_test_main.moc"
