#include "shared_globals.hpp"

#include <QJSEngine>
#include <QQmlEngine>

#include <map>

namespace morvane::desktop::ui {
namespace {

std::map<QQmlEngine*, std::shared_ptr<SharedGlobals>>& engine_records() {
    static std::map<QQmlEngine*, std::shared_ptr<SharedGlobals>> records;
    return records;
}

template <typename T>
T* singleton_for(QQmlEngine* engine, std::shared_ptr<T> SharedGlobals::*slot) {
    auto* object = (*SharedGlobals::for_engine(engine).*slot).get();
    // The record owns the object; the engine must never delete it.
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

}  // namespace

#define MORVANE_DEFINE_CREATE(Type, field) \
    Type* Type::create(QQmlEngine* engine, QJSEngine*) { return singleton_for<Type>(engine, &SharedGlobals::field); }
MORVANE_GLOBAL_SLOTS(MORVANE_DEFINE_CREATE)
#undef MORVANE_DEFINE_CREATE

std::shared_ptr<SharedGlobals> SharedGlobals::create() {
    std::shared_ptr<SharedGlobals> record(new SharedGlobals());
#define MORVANE_MAKE_SLOT(Type, field) record->field = std::make_shared<Type>(nullptr);
    MORVANE_GLOBAL_SLOTS(MORVANE_MAKE_SLOT)
#undef MORVANE_MAKE_SLOT
    for (auto* global : record->objects()) {
        global->attach(record);
    }
    return record;
}

std::array<GlobalBase*, kGlobalCount> SharedGlobals::objects() const {
    return {
#define MORVANE_SLOT_POINTER(Type, field) field.get(),
        MORVANE_GLOBAL_SLOTS(MORVANE_SLOT_POINTER)
#undef MORVANE_SLOT_POINTER
    };
}

std::array<std::string_view, kGlobalCount> SharedGlobals::slot_names() {
    return {
#define MORVANE_SLOT_NAME(Type, field) #Type,
        MORVANE_GLOBAL_SLOTS(MORVANE_SLOT_NAME)
#undef MORVANE_SLOT_NAME
    };
}

std::shared_ptr<SharedGlobals> SharedGlobals::clone_for_popup(QQuickWindow* popup) const {
    std::shared_ptr<SharedGlobals> record(new SharedGlobals(*this));
    record->window = popup;
    return record;
}

void SharedGlobals::bind_engine(QQmlEngine* engine, std::shared_ptr<SharedGlobals> globals) {
    engine_records()[engine] = std::move(globals);
    QObject::connect(engine, &QObject::destroyed, [engine] { engine_records().erase(engine); });
}

std::shared_ptr<SharedGlobals> SharedGlobals::for_engine(QQmlEngine* engine) {
    auto& records = engine_records();
    if (auto found = records.find(engine); found != records.end()) {
        return found->second;
    }
    auto record = create();
    bind_engine(engine, record);
    return record;
}

void ThemeState::write_theme_index(int index) {
    if (index == theme_index_) {
        return;
    }
    theme_index_ = index;
    emit theme_index_changed();
    auto palette = theme_palette(index);
    if (!(palette == palette_)) {
        palette_ = std::move(palette);
        emit palette_changed();
    }
}

void ExportState::reset() {
    write_exporting(false);
    write_progress(0.0);
    write_frames_done(0);
    write_frames_total(0);
    write_finished(false);
    write_failed(false);
    write_output_file(QString());
}

void StdWidgetStyle::write_color_scheme(int scheme) {
    if (scheme == color_scheme_) {
        return;
    }
    color_scheme_ = scheme;
    emit color_scheme_changed();
}

QColor StdWidgetStyle::accent() const { return dark() ? QColor(0x60, 0xCD, 0xFF) : QColor(0x00, 0x5F, 0xB8); }
QColor StdWidgetStyle::control_fill() const { return dark() ? QColor(0x2C, 0x2C, 0x2C) : QColor(0xF0, 0xF0, 0xF0); }
QColor StdWidgetStyle::subtle_fill() const {
    return dark() ? palette_colour("#FFFFFF14") : palette_colour("#00000073");
}
QColor StdWidgetStyle::foreground() const { return dark() ? QColor(0xFF, 0xFF, 0xFF) : palette_colour("#000000E6"); }

}  // namespace morvane::desktop::ui
