// The record of one window's 31 global state objects, in slot order, and the window it serves.
// Handles are shared: every holder keeps its object alive. UI thread only.
#pragma once

#include "globals.hpp"

#include <QPointer>
#include <QQuickWindow>

#include <array>
#include <memory>
#include <string_view>

class QQmlEngine;

namespace morvane::desktop::ui {

#define MORVANE_GLOBAL_SLOTS(X)                           \
    X(AccountState, account_state)                        \
    X(AssistantState, assistant_state)                    \
    X(AiMediaState, ai_media_state)                       \
    X(WorkspaceState, workspace_state)                    \
    X(ThemeState, theme_state)                            \
    X(AiProviderState, ai_provider_state)                 \
    X(StockMediaState, stock_media_state)                 \
    X(TimelineDragMath, timeline_drag_math)               \
    X(EditorState, editor_state)                          \
    X(EffectsCatalogState, effects_catalog_state)         \
    X(ExportState, export_state)                          \
    X(LutCatalogState, lut_catalog_state)                 \
    X(TransitionsCatalogState, transitions_catalog_state) \
    X(LottieStickersState, lottie_stickers_state)         \
    X(PreviewCanvasMath, preview_canvas_math)             \
    X(PreviewState, preview_state)                        \
    X(TimelineRuler, timeline_ruler)                      \
    X(SelectionQueries, selection_queries)                \
    X(SettingsState, settings_state)                      \
    X(SoundEffectsState, sound_effects_state)             \
    X(MediaTilesState, media_tiles_state)                 \
    X(TemplatesState, templates_state)                    \
    X(TextPresetsState, text_presets_state)               \
    X(TimelineState, timeline_state)                      \
    X(TimelineViewport, timeline_viewport)                \
    X(PlaybackBridge, playback_bridge)                    \
    X(TimelineTime, timeline_time)                        \
    X(TimelineController, timeline_controller)            \
    X(WindowChrome, window_chrome)                        \
    X(StdWidgetStyle, std_widget_style)                   \
    X(LibraryNavState, library_nav_state)

inline constexpr std::size_t kGlobalCount = 31;

class SharedGlobals : public std::enable_shared_from_this<SharedGlobals> {
public:
    // Creates the 31 objects at their initial values, in slot order, each linked back to the
    // record. The window slot stays empty until a window takes the record.
    static std::shared_ptr<SharedGlobals> create();

#define MORVANE_SLOT_FIELD(Type, field) std::shared_ptr<Type> field;
    MORVANE_GLOBAL_SLOTS(MORVANE_SLOT_FIELD)
#undef MORVANE_SLOT_FIELD

    QPointer<QQuickWindow> window;

    // The objects in slot order, and their names.
    std::array<GlobalBase*, kGlobalCount> objects() const;
    static std::array<std::string_view, kGlobalCount> slot_names();

    // A record for a pop-up window: the same 31 objects, the pop-up's own window.
    std::shared_ptr<SharedGlobals> clone_for_popup(QQuickWindow* popup) const;

    // The record whose objects QML sees as singletons in `engine`. An engine without one (a test
    // runner's) gets a fresh record on first use.
    static void bind_engine(QQmlEngine* engine, std::shared_ptr<SharedGlobals> globals);
    static std::shared_ptr<SharedGlobals> for_engine(QQmlEngine* engine);

private:
    SharedGlobals() = default;
};

}  // namespace morvane::desktop::ui
