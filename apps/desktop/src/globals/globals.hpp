// The 31 UI global state objects. Each lists its members once (see global_macros.hpp); a later
// member is one more line in its list. UI thread only.
#pragma once

#include "global_macros.hpp"
#include "records.hpp"
#include "theme_palette.hpp"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

// A global registered as a QML singleton: QML gets the instance of the engine's record, never one of
// its own (the constructor takes a parent so the engine cannot default-construct one).
#define MORVANE_GLOBAL_CLASS(Name)                                        \
    QML_ELEMENT                                                           \
    QML_SINGLETON                                                         \
public:                                                                   \
    explicit Name(QObject* parent) : GlobalBase(parent) {}                \
    static Name* create(QQmlEngine* engine, QJSEngine* script_engine);   \
                                                                          \
private:

namespace morvane::desktop::ui {

#define MORVANE_NO_MEMBERS(P, C, F)

// ---- Account, assistant and settings ----------------------------------------------------------

#define MORVANE_ASSISTANT_STATE(P, C, F)                 \
    P(bool, provider_configured, true)                \
    P(QString, settings_file, {})                     \
    P(QVariantList, transcript, {})                   \
    C(void, project_changed, (), ())

// ---- Theme, standard-widget style, library navigation -----------------------------------------

#define MORVANE_LIBRARY_NAV_STATE(P, C, F)               \
    P(QString, main_tab, QStringLiteral("media"))     \
    P(QString, audio_tab, QStringLiteral("local"))    \
    P(QString, media_tab, QStringLiteral("local"))    \
    P(QString, sticker_tab, QStringLiteral("shapes")) \
    P(QString, text_tab, QStringLiteral("titles"))

// ---- Workspace, window and preview --------------------------------------------------------------

#define MORVANE_WORKSPACE_STATE(P, C, F)                 \
    P(bool, home_visible, true)                       \
    P(bool, library_visible, true)                    \
    P(bool, inspector_visible, true)                  \
    P(bool, assistant_visible, true)                  \
    P(bool, timeline_visible, true)                   \
    P(bool, preview_maximized, false)                 \
    P(bool, frameless, false)                         \
    P(bool, in_window_menu_bar, false)                \
    P(bool, canvas_dialog_open, false)                \
    P(bool, export_dialog_open, false)                \
    P(bool, relink_dialog_open, false)                \
    P(bool, settings_window_open, false)              \
    P(bool, remove_media_dialog_open, false)          \
    P(QString, remove_media_id, {})                   \
    P(QString, remove_media_name, {})                 \
    P(int, remove_media_use_count, 0)                 \
    P(int, focus_request, 0)                          \
    P(bool, library_drag_active, false)               \
    P(bool, library_drag_hidden, false)               \
    P(qreal, library_drag_x, 0)                       \
    P(qreal, library_drag_y, 0)                       \
    P(qreal, library_drag_grab_x, 0)                  \
    P(qreal, library_drag_grab_y, 0)                  \
    P(qreal, library_drag_width, 0)                   \
    P(qreal, library_drag_height, 0)                  \
    P(int, library_drag_frames, 0)                    \
    P(QString, library_drag_media_id, {})             \
    P(QString, library_drag_key, {})                  \
    P(bool, transition_drag_active, false)            \
    P(bool, transition_drag_hidden, false)            \
    P(qreal, transition_drag_x, 0)                    \
    P(qreal, transition_drag_y, 0)                    \
    P(QString, transition_drag_id, {})                \
    P(qreal, transition_drag_width, 0)                \
    P(qreal, transition_drag_height, 0)               \
    P(qreal, transition_drag_grab_x, 0)               \
    P(qreal, transition_drag_grab_y, 0)               \
    P(bool, file_drop_active, false)                  \
    P(bool, file_drop_over_timeline, false)           \
    P(qreal, file_drop_x, -1)                         \
    P(qreal, file_drop_y, -1)

#define MORVANE_WINDOW_CHROME(P, C, F)                   \
    P(bool, maximized, false)                         \
    C(void, start_drag, (), ())                       \
    C(void, go_home, (), ())                          \
    C(void, minimize, (), ())                         \
    C(void, set_maximized, (bool maximized), (maximized)) \
    C(void, toggle_maximize, (), ())

#define MORVANE_PREVIEW_STATE(P, C, F)                   \
    P(QImage, frame, {})                              \
    P(LiveTransform, live_transform, {})              \
    P(bool, gesture_active, false)                    \
    P(QString, gesture_clip_id, {})                   \
    P(bool, inspector_gesture_active, false)          \
    P(QImage, gesture_below, {})                      \
    P(QImage, gesture_sprite, {})                     \
    P(QImage, gesture_above, {})                      \
    P(bool, gesture_has_above, false)                 \
    P(bool, sprite_mode, false)                       \
    P(qreal, pan_x, 0)                                \
    P(qreal, pan_y, 0)                                \
    P(double, zoom, 1.0)                              \
    C(void, viewport_resized, (qreal width, qreal height), (width, height))

#define MORVANE_PREVIEW_CANVAS_MATH(P, C, F)                                                          \
    F(PreviewViewRecord, clamp_view,                                                               \
      (qreal canvas_width, qreal canvas_height, qreal viewport_width, qreal viewport_height,       \
       double zoom, qreal pan_x, qreal pan_y),                                                     \
      (canvas_width, canvas_height, viewport_width, viewport_height, zoom, pan_x, pan_y))          \
    F(PreviewViewRecord, pan_view,                                                                 \
      (qreal canvas_width, qreal canvas_height, qreal viewport_width, qreal viewport_height,       \
       double zoom, qreal pan_x, qreal pan_y, qreal delta_x, qreal delta_y),                       \
      (canvas_width, canvas_height, viewport_width, viewport_height, zoom, pan_x, pan_y, delta_x,  \
       delta_y))                                                                                   \
    F(PreviewViewRecord, zoom_view_at,                                                             \
      (qreal canvas_width, qreal canvas_height, qreal viewport_width, qreal viewport_height,       \
       double zoom, qreal pan_x, qreal pan_y, qreal anchor_x, qreal anchor_y, double new_zoom),    \
      (canvas_width, canvas_height, viewport_width, viewport_height, zoom, pan_x, pan_y, anchor_x, \
       anchor_y, new_zoom))

// ---- Editor, export and canvas commands ---------------------------------------------------------

#define MORVANE_EDITOR_STATE(P, C, F)                                                                 \
    P(QVariant, timeline, {})                                                                      \
    P(bool, can_undo, false)                                                                       \
    P(bool, can_redo, false)                                                                       \
    P(bool, unsaved_changes, false)                                                                \
    P(QString, project_path, {})                                                                   \
    P(int, missing_media_count, 0)                                                                 \
    P(int, projection_revision, 0)                                                                 \
    P(int, session_generation, 0)                                                                  \
    P(QVariantList, recent_projects, {})                                                           \
    P(QString, error_message, {})                                                                  \
    P(int, transform_option, 0)                                                                    \
    C(void, extract_audio, (const QString& clip_id), (clip_id))                                    \
    C(void, drop_media, (const QString& media_id, const QString& track_id, int frame),             \
      (media_id, track_id, frame))                                                                 \
    C(void, move_clip, (const QString& clip_id, const QString& track_id, int frame),               \
      (clip_id, track_id, frame))                                                                  \
    C(void, reverse_clip, (const QString& clip_id), (clip_id))                                     \
    C(void, split_clip, (const QString& clip_id, int frame), (clip_id, frame))                     \
    C(void, set_transform, (const QString& clip_id, const LiveTransform& transform, int frame),    \
      (clip_id, transform, frame))                                                                 \
    C(void, trim_clip, (const QString& clip_id, const QString& edge, int frame),                   \
      (clip_id, edge, frame))                                                                      \
    C(void, copy_clips, (const QStringList& clip_ids), (clip_ids))                                 \
    C(void, delete_clips, (const QStringList& clip_ids), (clip_ids))                               \
    C(void, duplicate_clips, (const QStringList& clip_ids), (clip_ids))                            \
    C(void, ripple_delete, (const QStringList& clip_ids), (clip_ids))                              \
    C(void, unlink_clips, (const QStringList& clip_ids), (clip_ids))                               \
    C(void, delete_draft, (const QString& draft_id), (draft_id))                                   \
    C(void, drop_library_item, (const QString& key, const QString& track_id, int frame),           \
      (key, track_id, frame))                                                                      \
    C(void, move_clip_group, (const QStringList& clip_ids, int frame_offset, int lane_offset),     \
      (clip_ids, frame_offset, lane_offset))                                                       \
    C(void, request_frame, (int frame), (frame))                                                   \
    C(void, request_frame_at, (int frame, bool playing), (frame, playing))                         \
    C(void, import_media, (), ())                                                                  \
    C(void, set_linkage, (bool enabled), (enabled))                                                \
    C(void, set_main_track_magnet, (bool enabled), (enabled))                                      \
    C(void, delete_media, (const QString& media_id), (media_id))                                   \
    C(void, new_project, (), ())                                                                   \
    C(void, open_draft, (const QString& draft_id), (draft_id))                                     \
    C(void, open_project_file, (), ())                                                             \
    C(void, paste_clips, (int frame), (frame))                                                     \
    C(void, seek, (int frame), (frame))                                                            \
    C(void, begin_transform_gesture, (const QString& clip_id), (clip_id))                          \
    C(void, transform_gesture_frame, (const LiveTransform& transform), (transform))                \
    C(void, end_transform_gesture, (), ())                                                         \
    C(void, transform_override, (const QString& clip_id, const LiveTransform& transform),          \
      (clip_id, transform))                                                                        \
    C(void, undo, (), ())                                                                          \
    C(void, redo, (), ())                                                                          \
    C(void, pick_relink_folder, (), ())                                                            \
    C(void, relink_media, (const QString& media_id), (media_id))                                   \
    C(void, commit_project_name, (const QString& name), (name))                                    \
    C(void, save_project, (bool save_as), (save_as))                                               \
    C(void, set_track_flag, (const QString& track_id, const QString& flag, bool value),            \
      (track_id, flag, value))                                                                     \
    C(void, move_track, (const QString& track_id, int index), (track_id, index))                   \
    C(void, remove_track, (const QString& track_id), (track_id))                                   \
    C(void, rename_track, (const QString& track_id, const QString& name), (track_id, name))

#define MORVANE_EXPORT_STATE(P, C, F)                    \
    P(QString, output_path, {})                       \
    P(bool, exporting, false)                         \
    P(int, frames_done, 0)                            \
    P(int, frames_total, 0)                           \
    P(double, progress, 0)                            \
    P(bool, finished, false)                          \
    P(bool, failed, false)                            \
    P(QString, output_file, {})                       \
    C(void, choose_output, (), ())                    \
    C(void, start_export, (), ())                     \
    C(void, cancel_export, (), ())                    \
    C(void, reveal_output, (), ())

#define MORVANE_AI_PROVIDER_STATE(P, C, F)                                                            \
    C(void, apply_canvas_settings, (const QString& ratio, const QColor& background, int width, int height), \
      (ratio, background, width, height))

// ---- The classes ------------------------------------------------------------------------------

#define MORVANE_PLAIN_GLOBAL(Name, LIST)          \
    class Name : public GlobalBase {              \
        Q_OBJECT                                  \
        MORVANE_GLOBAL_CLASS(Name)                \
        MORVANE_GLOBAL_MEMBERS(LIST)              \
    };

MORVANE_PLAIN_GLOBAL(AccountState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(AssistantState, MORVANE_ASSISTANT_STATE)
MORVANE_PLAIN_GLOBAL(AiMediaState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(WorkspaceState, MORVANE_WORKSPACE_STATE)

class ThemeState : public GlobalBase {
    Q_OBJECT
    MORVANE_GLOBAL_CLASS(ThemeState)
    Q_PROPERTY(int theme_index READ theme_index WRITE write_theme_index NOTIFY theme_index_changed)
    Q_PROPERTY(morvane::desktop::ui::ThemePalette palette READ palette NOTIFY palette_changed)

public:
    int theme_index() const { return theme_index_; }
    void write_theme_index(int index);
    // Computed from the theme index alone; a change of index that keeps the column notifies only
    // the index's readers.
    ThemePalette palette() const { return palette_; }
    Q_SIGNAL void theme_index_changed();
    Q_SIGNAL void palette_changed();

private:
    int theme_index_ = 2;
    ThemePalette palette_ = theme_palette(2);
};

MORVANE_PLAIN_GLOBAL(AiProviderState, MORVANE_AI_PROVIDER_STATE)
MORVANE_PLAIN_GLOBAL(StockMediaState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(TimelineDragMath, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(EditorState, MORVANE_EDITOR_STATE)
MORVANE_PLAIN_GLOBAL(EffectsCatalogState, MORVANE_NO_MEMBERS)

class ExportState : public GlobalBase {
    Q_OBJECT
    MORVANE_GLOBAL_CLASS(ExportState)
    MORVANE_GLOBAL_MEMBERS(MORVANE_EXPORT_STATE)

public:
    // Clears the last export's outcome; the destination and the dialog flag stay.
    Q_INVOKABLE void reset();
};

MORVANE_PLAIN_GLOBAL(LutCatalogState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(TransitionsCatalogState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(LottieStickersState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(PreviewCanvasMath, MORVANE_PREVIEW_CANVAS_MATH)
MORVANE_PLAIN_GLOBAL(PreviewState, MORVANE_PREVIEW_STATE)
MORVANE_PLAIN_GLOBAL(TimelineRuler, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(SelectionQueries, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(SettingsState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(SoundEffectsState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(MediaTilesState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(TemplatesState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(TextPresetsState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(TimelineState, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(TimelineViewport, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(PlaybackBridge, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(TimelineTime, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(TimelineController, MORVANE_NO_MEMBERS)
MORVANE_PLAIN_GLOBAL(WindowChrome, MORVANE_WINDOW_CHROME)

// The toolkit's standard-widget style: every member follows the platform's colour scheme
// (0 unknown, 1 dark, 2 light), which the window layer writes.
class StdWidgetStyle : public GlobalBase {
    Q_OBJECT
    MORVANE_GLOBAL_CLASS(StdWidgetStyle)
    Q_PROPERTY(int color_scheme READ color_scheme WRITE write_color_scheme NOTIFY color_scheme_changed)
    Q_PROPERTY(bool dark READ dark NOTIFY color_scheme_changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY color_scheme_changed)
    Q_PROPERTY(QColor control_fill READ control_fill NOTIFY color_scheme_changed)
    Q_PROPERTY(QColor subtle_fill READ subtle_fill NOTIFY color_scheme_changed)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY color_scheme_changed)

public:
    int color_scheme() const { return color_scheme_; }
    void write_color_scheme(int scheme);
    bool dark() const { return color_scheme_ == 1; }
    QColor accent() const;
    QColor control_fill() const;
    QColor subtle_fill() const;
    QColor foreground() const;
    Q_SIGNAL void color_scheme_changed();

private:
    int color_scheme_ = 0;
};

MORVANE_PLAIN_GLOBAL(LibraryNavState, MORVANE_LIBRARY_NAV_STATE)

}  // namespace morvane::desktop::ui
