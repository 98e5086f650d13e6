#include "app/window_chrome.hpp"

#include "window_hit.hpp"

#include <QMouseEvent>
#include <QPointer>
#include <QThread>

namespace morvane::desktop {
namespace {

Qt::Edges edges_of(WindowHit hit) {
    switch (hit) {
        case WindowHit::top: return Qt::TopEdge;
        case WindowHit::top_left: return Qt::TopEdge | Qt::LeftEdge;
        case WindowHit::top_right: return Qt::TopEdge | Qt::RightEdge;
        case WindowHit::left: return Qt::LeftEdge;
        case WindowHit::right: return Qt::RightEdge;
        case WindowHit::bottom: return Qt::BottomEdge;
        case WindowHit::bottom_left: return Qt::BottomEdge | Qt::LeftEdge;
        case WindowHit::bottom_right: return Qt::BottomEdge | Qt::RightEdge;
        case WindowHit::client: break;
    }
    return {};
}

Qt::CursorShape cursor_of(WindowHit hit) {
    switch (hit) {
        case WindowHit::top:
        case WindowHit::bottom: return Qt::SizeVerCursor;
        case WindowHit::left:
        case WindowHit::right: return Qt::SizeHorCursor;
        case WindowHit::top_left:
        case WindowHit::bottom_right: return Qt::SizeFDiagCursor;
        case WindowHit::top_right:
        case WindowHit::bottom_left: return Qt::SizeBDiagCursor;
        case WindowHit::client: break;
    }
    return Qt::ArrowCursor;
}

class ChromeFilter final : public QObject {
public:
    explicit ChromeFilter(QQuickWindow* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)) {
            return false;
        }
        if (window_->visibility() == QWindow::Maximized || window_->visibility() == QWindow::FullScreen) {
            return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto pos = mouse->position().toPoint();
        auto hit = window_hit_test({0, 0, window_->width(), window_->height()}, kResizeBand, pos.x(), pos.y());
        if (event->type() == QEvent::MouseMove) {
            if (mouse->buttons() == Qt::NoButton) {
                hit == WindowHit::client ? window_->unsetCursor() : window_->setCursor(cursor_of(hit));
            }
            return false;
        }
        if (hit == WindowHit::client || mouse->button() != Qt::LeftButton) {
            return false;
        }
        return window_->startSystemResize(edges_of(hit));
    }

private:
    QQuickWindow* window_;
};

}  // namespace

void apply_window_chrome(QQuickWindow* window) {
    if (window == nullptr) {
        return;
    }
    window->setFlags(window->flags() | Qt::FramelessWindowHint);
    window->installEventFilter(new ChromeFilter(window));
}

void install_window_chrome_handlers(ui::WindowChrome& chrome, QQuickWindow* window) {
    QPointer<QQuickWindow> weak(window);
    QThread* ui_thread = QThread::currentThread();
    auto live = [weak, ui_thread]() -> QQuickWindow* {
        return QThread::currentThread() == ui_thread ? weak.data() : nullptr;
    };
    QPointer<ui::WindowChrome> state(&chrome);
    chrome.on_minimize([live] {
        if (auto* w = live()) {
            w->showMinimized();
        }
    });
    chrome.on_start_drag([live] {
        if (auto* w = live()) {
            w->startSystemMove();
        }
    });
    auto apply = [live, state](bool maximized) {
        auto* w = live();
        if (w == nullptr) {
            return;
        }
        maximized ? w->showMaximized() : w->showNormal();
        if (state) {
            state->write_maximized(maximized);
        }
    };
    chrome.on_toggle_maximize([live, apply] {
        if (auto* w = live()) {
            apply(w->visibility() != QWindow::Maximized);
        }
    });
    chrome.on_set_maximized(apply);
}

}  // namespace morvane::desktop
