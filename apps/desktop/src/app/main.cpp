// The editor's process: logging first, then the window, the settings and the event loop.
#include "app/app_window.hpp"
#include "app/geometry_handlers.hpp"
#include "app/message_routing.hpp"
#include "app/preview_handlers.hpp"
#include "app/window_chrome.hpp"
#include "startup.hpp"

#include "morvane/core/log.hpp"
#include "morvane/jobs/job_registry.hpp"
#include "morvane/settings/folders.hpp"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickStyle>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <string>

Q_IMPORT_QML_PLUGIN(MorvanePlugin)

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "Error: %s\n", text.c_str());
    return 1;
}

int theme_index(morvane::settings::Theme theme) {
    switch (theme) {
        case morvane::settings::Theme::default_: return 0;
        case morvane::settings::Theme::ember: return 1;
        case morvane::settings::Theme::dark_blue: break;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace morvane;
    core::init_logging();
    desktop::route_library_messages();

    // The editor reads no command-line arguments: the toolkit sees the program name only.
    int toolkit_argc = argc > 0 ? 1 : 0;
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(toolkit_argc, argv);

    auto window = desktop::AppWindow::create();
    if (!window) {
        return fail(window.error());
    }
    auto& globals = (*window)->globals();

    // The chrome is applied on the first turn of the event loop.
    QTimer::singleShot(0, (*window)->window_adapter(),
                       [weak = (*window)->as_weak()] { desktop::apply_window_chrome(weak.data()); });
    desktop::install_window_chrome_handlers(*globals.window_chrome, (*window)->window_adapter());
    globals.workspace_state->write_in_window_menu_bar(false);
    globals.workspace_state->write_frameless(false);

    auto config = desktop::load_startup_config(settings::config_path());
    if (!config) {
        return fail(config.error());
    }
    jobs::JobRegistry job_registry;

    globals.theme_state->write_theme_index(theme_index(config->settings.theme));
    globals.assistant_state->write_transcript({});
    globals.assistant_state->write_provider_configured(config->settings.ai.is_configured());
    globals.assistant_state->write_settings_file(QString::fromStdString(config->config_path.string()));
    desktop::wire_timeline_geometry(globals);
    desktop::wire_preview_canvas(globals);
    desktop::install_preview_view_handlers(*globals.preview_canvas_math);

    int status = (*window)->run();
    return status == 0 ? 0 : fail("the event loop ended with status " + std::to_string(status));
}
