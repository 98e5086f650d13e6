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
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;

// A global registered as a QML singleton: QML gets the instance of the engine's record, never one of
// its own (the constructor takes a parent so the engine cannot default-construct one).
#define MORVANE_GLOBAL_CLASS(Name)                                     \
    QML_ELEMENT                                                        \
    QML_SINGLETON                                                      \
public:                                                                \
    explicit Name(QObject* parent) : GlobalBase(parent) {}             \
    static Name* create(QQmlEngine* engine, QJSEngine* script_engine); \
                                                                       \
private:

namespace morvane::desktop::ui {

#define MORVANE_NO_MEMBERS(P, C, F)

// ---- Account, assistant and settings ----------------------------------------------------------

#define MORVANE_ACCOUNT_STATE(P, C, F)               \
    P(bool, credits_known, false)                    \
    P(int, credits, 0)                               \
    P(QString, user_email, {})                       \
    P(QString, status_message, {})                   \
    P(QString, user_name, {})                        \
    P(QString, status, QStringLiteral("signed-out")) \
    P(bool, update_available, false)                 \
    P(QString, latest_version, {})                   \
    P(QString, device_code, {})                      \
    C(void, open_account_page, (), ())               \
    C(void, open_update_page, (), ())                \
    C(void, refresh_account, (), ())                 \
    C(void, sign_in, (), ())                         \
    C(void, sign_out, (), ())

#define MORVANE_ASSISTANT_STATE(P, C, F)                    \
    P(QString, chat_title, {})                              \
    P(QString, pending_tool_title, {})                      \
    P(bool, tool_approval_pending, false)                   \
    P(QString, pending_tool_detail, {})                     \
    P(QStringList, chat_ids, {})                            \
    P(QStringList, chat_labels, {})                         \
    P(QString, settings_file, {})                           \
    P(bool, provider_configured, true)                      \
    P(bool, preview_before_applying, true)                  \
    P(QStringList, planned_edits, {})                       \
    P(bool, has_pending_plan, false)                        \
    P(bool, rules_truncated, false)                         \
    P(bool, running, false)                                 \
    P(QVariantList, transcript, {})                         \
    P(bool, can_undo_last_apply, false)                     \
    C(void, apply_plan, (), ())                             \
    C(void, decline_tool, (), ())                           \
    C(void, stop_run, (), ())                               \
    C(void, approve_tool, (), ())                           \
    C(void, discard_plan, (), ())                           \
    C(void, new_chat, (), ())                               \
    C(void, select_chat, (const QString& label), (label))   \
    C(void, send_prompt, (const QString& prompt), (prompt)) \
    C(void, project_changed, (), ())                        \
    C(void, save_project_rules, (const QString& rules), (rules))

#define MORVANE_SETTINGS_STATE(P, C, F)                          \
    P(QString, api_key, {})                                      \
    P(QString, api_key_env, {})                                  \
    P(QString, api_protocol, QStringLiteral("chat_completions")) \
    P(QString, base_url, {})                                     \
    P(QString, model, {})                                        \
    P(QString, reasoning_summary, QStringLiteral("auto"))        \
    P(bool, test_ok, false)                                      \
    P(QString, test_message, {})                                 \
    P(bool, testing, false)                                      \
    P(bool, use_account, false)                                  \
    P(QString, cache_operation, {})                              \
    P(QString, cache_error, {})                                  \
    P(bool, cache_busy, false)                                   \
    P(bool, cache_move_available, false)                         \
    P(QVariantList, cache_rows, {})                              \
    P(QString, cache_message, {})                                \
    P(QString, settings_path, {})                                \
    P(QString, download_quota, {})                               \
    P(QString, save_error, {})                                   \
    P(QString, cache_root, {})                                   \
    P(bool, cache_root_change_available, false)                  \
    C(void, change_cache_root, (), ())                           \
    C(void, clear_cache, (const QString& cache_id), (cache_id))  \
    C(void, refresh_caches, (), ())                              \
    C(void, move_cache, (const QString& cache_id), (cache_id))   \
    C(void, reveal_cache, (const QString& cache_id), (cache_id)) \
    C(void, reveal_settings_file, (), ())                        \
    C(bool, save_settings, (), ())                               \
    C(void, test_connection, (), ())

// ---- Library catalogues and media -------------------------------------------------------------

// Text presets and animated stickers start with no status: their workers post "idle" when they
// start, and the library asks for a load only while the status is "idle".
#define MORVANE_CATALOGUE_STATE(P, C, initial_status) \
    P(QString, status, initial_status)                \
    P(QString, message, {})                           \
    P(QVariantList, items, {})                        \
    C(void, refresh, (int reason), (reason))

#define MORVANE_TEXT_PRESETS_STATE(P, C, F) MORVANE_CATALOGUE_STATE(P, C, QString())
#define MORVANE_LOTTIE_STICKERS_STATE(P, C, F) MORVANE_CATALOGUE_STATE(P, C, QString())
#define MORVANE_SOUND_EFFECTS_STATE(P, C, F)              \
    MORVANE_CATALOGUE_STATE(P, C, QStringLiteral("idle")) \
    C(void, import_item, (int index), (index))

#define MORVANE_TEMPLATES_STATE(P, C, F)                           \
    P(QString, category, QStringLiteral("all"))                    \
    P(QString, status, QStringLiteral("idle"))                     \
    P(QString, error_message, {})                                  \
    P(QVariantList, templates, {})                                 \
    C(void, load_templates, (const QString& category), (category)) \
    C(void, use_template, (int index), (index))

#define MORVANE_STOCK_MEDIA_STATE(P, C, F)          \
    P(QString, query, {})                           \
    P(QString, media_kind, QStringLiteral("video")) \
    P(QString, status, QStringLiteral("idle"))      \
    P(QString, message, {})                         \
    P(QVariantList, results, {})                    \
    P(bool, has_more, false)                        \
    P(bool, loading_more, false)                    \
    C(void, search, (), ())                         \
    C(void, load_more, (), ())                      \
    C(void, import_result, (int index), (index))

#define MORVANE_AI_MEDIA_STATE(P, C, F)                                         \
    P(bool, generation_enabled, false)                                          \
    P(QString, source_note, {})                                                 \
    P(bool, busy, false)                                                        \
    P(QString, status_message, {})                                              \
    P(QString, media_kind, QStringLiteral("image"))                             \
    P(QString, prompt, {})                                                      \
    P(QVariantList, results, {})                                                \
    P(QString, voice_text, {})                                                  \
    P(QVariantList, voice_results, {})                                          \
    C(void, generate, (const QString& kind, const QString& text), (kind, text)) \
    C(void, import_result, (const QString& result_id, int index), (result_id, index))

#define MORVANE_MEDIA_TILES_STATE(P, C, F)                                                               \
    P(int, tiles_revision, 0)                                                                            \
    F(QVariantList, strip_tiles, (const QString& media_id, double start_seconds, double end_seconds),    \
      (media_id, start_seconds, end_seconds))                                                            \
    F(QVariantList, waveform_tiles, (const QString& media_id, double start_seconds, double end_seconds), \
      (media_id, start_seconds, end_seconds))

// ---- Theme, standard-widget style, library navigation -----------------------------------------

#define MORVANE_LIBRARY_NAV_STATE(P, C, F)            \
    P(QString, main_tab, QStringLiteral("media"))     \
    P(QString, audio_tab, QStringLiteral("local"))    \
    P(QString, media_tab, QStringLiteral("local"))    \
    P(QString, sticker_tab, QStringLiteral("shapes")) \
    P(QString, text_tab, QStringLiteral("titles"))

// ---- Workspace, window and preview --------------------------------------------------------------

#define MORVANE_WORKSPACE_STATE(P, C, F)     \
    P(bool, home_visible, true)              \
    P(bool, library_visible, true)           \
    P(bool, inspector_visible, true)         \
    P(bool, assistant_visible, true)         \
    P(bool, timeline_visible, true)          \
    P(bool, preview_maximized, false)        \
    P(bool, frameless, false)                \
    P(bool, in_window_menu_bar, false)       \
    P(bool, canvas_dialog_open, false)       \
    P(bool, export_dialog_open, false)       \
    P(bool, relink_dialog_open, false)       \
    P(bool, settings_window_open, false)     \
    P(bool, remove_media_dialog_open, false) \
    P(QString, remove_media_id, {})          \
    P(QString, remove_media_name, {})        \
    P(int, remove_media_use_count, 0)        \
    P(int, focus_request, 0)                 \
    P(bool, library_drag_active, false)      \
    P(bool, library_drag_hidden, false)      \
    P(qreal, library_drag_x, 0)              \
    P(qreal, library_drag_y, 0)              \
    P(qreal, library_drag_grab_x, 0)         \
    P(qreal, library_drag_grab_y, 0)         \
    P(qreal, library_drag_width, 0)          \
    P(qreal, library_drag_height, 0)         \
    P(int, library_drag_frames, 0)           \
    P(QString, library_drag_media_id, {})    \
    P(QString, library_drag_key, {})         \
    P(bool, transition_drag_active, false)   \
    P(bool, transition_drag_hidden, false)   \
    P(qreal, transition_drag_x, 0)           \
    P(qreal, transition_drag_y, 0)           \
    P(QString, transition_drag_id, {})       \
    P(qreal, transition_drag_width, 0)       \
    P(qreal, transition_drag_height, 0)      \
    P(qreal, transition_drag_grab_x, 0)      \
    P(qreal, transition_drag_grab_y, 0)      \
    P(bool, file_drop_active, false)         \
    P(bool, file_drop_over_timeline, false)  \
    P(qreal, file_drop_x, -1)                \
    P(qreal, file_drop_y, -1)

#define MORVANE_WINDOW_CHROME(P, C, F)                    \
    P(bool, maximized, false)                             \
    C(void, start_drag, (), ())                           \
    C(void, go_home, (), ())                              \
    C(void, minimize, (), ())                             \
    C(void, set_maximized, (bool maximized), (maximized)) \
    C(void, toggle_maximize, (), ())

#define MORVANE_PREVIEW_STATE(P, C, F)       \
    P(QImage, frame, {})                     \
    P(LiveTransform, live_transform, {})     \
    P(bool, gesture_active, false)           \
    P(QString, gesture_clip_id, {})          \
    P(bool, inspector_gesture_active, false) \
    P(QImage, gesture_below, {})             \
    P(QImage, gesture_sprite, {})            \
    P(QImage, gesture_above, {})             \
    P(bool, gesture_has_above, false)        \
    P(bool, sprite_mode, false)              \
    P(qreal, pan_x, 0)                       \
    P(qreal, pan_y, 0)                       \
    P(double, zoom, 1.0)                     \
    C(void, viewport_resized, (qreal width, qreal height), (width, height))

#define MORVANE_PREVIEW_CANVAS_MATH(P, C, F)                                                                           \
    F(PreviewViewRecord, clamp_view,                                                                                   \
      (qreal canvas_width, qreal canvas_height, qreal viewport_width, qreal viewport_height, double zoom, qreal pan_x, \
       qreal pan_y),                                                                                                   \
      (canvas_width, canvas_height, viewport_width, viewport_height, zoom, pan_x, pan_y))                              \
    F(PreviewViewRecord, pan_view,                                                                                     \
      (qreal canvas_width, qreal canvas_height, qreal viewport_width, qreal viewport_height, double zoom, qreal pan_x, \
       qreal pan_y, qreal delta_x, qreal delta_y),                                                                     \
      (canvas_width, canvas_height, viewport_width, viewport_height, zoom, pan_x, pan_y, delta_x, delta_y))            \
    F(PreviewViewRecord, zoom_view_at,                                                                                 \
      (qreal canvas_width, qreal canvas_height, qreal viewport_width, qreal viewport_height, double zoom, qreal pan_x, \
       qreal pan_y, qreal anchor_x, qreal anchor_y, double new_zoom),                                                  \
      (canvas_width, canvas_height, viewport_width, viewport_height, zoom, pan_x, pan_y, anchor_x, anchor_y,           \
       new_zoom))                                                                                                      \
    F(ClipHitRecord, hit_test,                                                                                         \
      (const QVariant& timeline, int frame, qreal x, qreal y, qreal viewport_width, qreal viewport_height,             \
       double zoom, qreal pan_x, qreal pan_y),                                                                         \
      (timeline, frame, x, y, viewport_width, viewport_height, zoom, pan_x, pan_y))                                    \
    F(bool, contains_point,                                                                                            \
      (const QVariant& timeline, const QString& clip_id, int frame, qreal x, qreal y, qreal viewport_width,            \
       qreal viewport_height, double zoom, qreal pan_x, qreal pan_y),                                                  \
      (timeline, clip_id, frame, x, y, viewport_width, viewport_height, zoom, pan_x, pan_y))                           \
    F(TransformEditRecord, nudge, (const QVariant& timeline, const QString& clip_id, int frame, qreal dx, qreal dy),   \
      (timeline, clip_id, frame, dx, dy))                                                                              \
    F(TransformEditRecord, drag_anchor,                                                                                \
      (const QVariant& timeline, const QString& clip_id, int frame, qreal start_x, qreal start_y, qreal x, qreal y,    \
       qreal viewport_width, qreal viewport_height, double zoom, qreal pan_x, qreal pan_y),                            \
      (timeline, clip_id, frame, start_x, start_y, x, y, viewport_width, viewport_height, zoom, pan_x, pan_y))         \
    F(TransformEditRecord, drag_move,                                                                                  \
      (const QVariant& timeline, const QString& clip_id, int frame, qreal start_x, qreal start_y, qreal x, qreal y,    \
       qreal viewport_width, qreal viewport_height, double zoom, qreal pan_x, qreal pan_y, qreal snap_threshold),      \
      (timeline, clip_id, frame, start_x, start_y, x, y, viewport_width, viewport_height, zoom, pan_x, pan_y,          \
       snap_threshold))                                                                                                \
    F(TransformEditRecord, drag_rotate,                                                                                \
      (const QVariant& timeline, const QString& clip_id, int frame, qreal start_x, qreal start_y, qreal x, qreal y,    \
       qreal viewport_width, qreal viewport_height, double zoom, qreal pan_x, qreal pan_y, qreal snap_tolerance),      \
      (timeline, clip_id, frame, start_x, start_y, x, y, viewport_width, viewport_height, zoom, pan_x, pan_y,          \
       snap_tolerance))                                                                                                \
    F(TransformEditRecord, drag_scale,                                                                                 \
      (const QVariant& timeline, const QString& clip_id, int frame, qreal start_x, qreal start_y, qreal x, qreal y,    \
       qreal viewport_width, qreal viewport_height, double zoom, qreal pan_x, qreal pan_y),                            \
      (timeline, clip_id, frame, start_x, start_y, x, y, viewport_width, viewport_height, zoom, pan_x, pan_y))         \
    F(CanvasHandlesRecord, handles,                                                                                    \
      (const QVariant& timeline, const QString& clip_id, int frame, qreal viewport_width, qreal viewport_height,       \
       double zoom, qreal pan_x, qreal pan_y, bool live, const QVariant& live_edit),                                   \
      (timeline, clip_id, frame, viewport_width, viewport_height, zoom, pan_x, pan_y, live, live_edit))                \
    F(LayerTransformRecord, layer_transform,                                                                           \
      (const QVariant& timeline, const QString& clip_id, int frame, qreal viewport_width, qreal viewport_height,       \
       double zoom, qreal pan_x, qreal pan_y, bool live, const QVariant& live_edit),                                   \
      (timeline, clip_id, frame, viewport_width, viewport_height, zoom, pan_x, pan_y, live, live_edit))

// ---- Editor, export and canvas commands ---------------------------------------------------------

#define MORVANE_EDITOR_STATE(P, C, F)                                                                               \
    P(QVariant, timeline, {})                                                                                       \
    P(bool, can_undo, false)                                                                                        \
    P(bool, can_redo, false)                                                                                        \
    P(bool, unsaved_changes, false)                                                                                 \
    P(QString, project_path, {})                                                                                    \
    P(int, missing_media_count, 0)                                                                                  \
    P(int, projection_revision, 0)                                                                                  \
    P(int, session_generation, 0)                                                                                   \
    P(QVariantList, recent_projects, {})                                                                            \
    P(QString, error_message, {})                                                                                   \
    P(int, transform_option, 0)                                                                                     \
    C(void, extract_audio, (const QString& clip_id), (clip_id))                                                     \
    C(void, drop_media, (const QString& media_id, const QString& track_id, int frame), (media_id, track_id, frame)) \
    C(void, move_clip, (const QString& clip_id, const QString& track_id, int frame), (clip_id, track_id, frame))    \
    C(void, reverse_clip, (const QString& clip_id), (clip_id))                                                      \
    C(void, split_clip, (const QString& clip_id, int frame), (clip_id, frame))                                      \
    C(void, set_transform, (const QString& clip_id, const LiveTransform& transform, int frame),                     \
      (clip_id, transform, frame))                                                                                  \
    C(void, trim_clip, (const QString& clip_id, const QString& edge, int frame), (clip_id, edge, frame))            \
    C(void, copy_clips, (const QStringList& clip_ids), (clip_ids))                                                  \
    C(void, delete_clips, (const QStringList& clip_ids), (clip_ids))                                                \
    C(void, duplicate_clips, (const QStringList& clip_ids), (clip_ids))                                             \
    C(void, ripple_delete, (const QStringList& clip_ids), (clip_ids))                                               \
    C(void, unlink_clips, (const QStringList& clip_ids), (clip_ids))                                                \
    C(void, delete_draft, (const QString& draft_id), (draft_id))                                                    \
    C(void, drop_library_item, (const QString& key, const QString& track_id, int frame), (key, track_id, frame))    \
    C(void, move_clip_group, (const QStringList& clip_ids, int frame_offset, int lane_offset),                      \
      (clip_ids, frame_offset, lane_offset))                                                                        \
    C(void, request_frame, (int frame), (frame))                                                                    \
    C(void, request_frame_at, (int frame, bool playing), (frame, playing))                                          \
    C(void, import_media, (), ())                                                                                   \
    C(void, set_linkage, (bool enabled), (enabled))                                                                 \
    C(void, set_main_track_magnet, (bool enabled), (enabled))                                                       \
    C(void, delete_media, (const QString& media_id), (media_id))                                                    \
    C(void, new_project, (), ())                                                                                    \
    C(void, open_draft, (const QString& draft_id), (draft_id))                                                      \
    C(void, open_project_file, (), ())                                                                              \
    C(void, paste_clips, (int frame), (frame))                                                                      \
    C(void, seek, (int frame), (frame))                                                                             \
    C(void, begin_transform_gesture, (const QString& clip_id), (clip_id))                                           \
    C(void, transform_gesture_frame, (const LiveTransform& transform), (transform))                                 \
    C(void, end_transform_gesture, (), ())                                                                          \
    C(void, transform_override, (const QString& clip_id, const LiveTransform& transform), (clip_id, transform))     \
    C(void, undo, (), ())                                                                                           \
    C(void, redo, (), ())                                                                                           \
    C(void, pick_relink_folder, (), ())                                                                             \
    C(void, relink_media, (const QString& media_id), (media_id))                                                    \
    C(void, commit_project_name, (const QString& name), (name))                                                     \
    C(void, save_project, (bool save_as), (save_as))                                                                \
    C(void, set_track_flag, (const QString& track_id, const QString& flag, bool value), (track_id, flag, value))    \
    C(void, move_track, (const QString& track_id, int index), (track_id, index))                                    \
    C(void, remove_track, (const QString& track_id), (track_id))                                                    \
    C(void, rename_track, (const QString& track_id, const QString& name), (track_id, name))

#define MORVANE_EXPORT_STATE(P, C, F) \
    P(QString, output_path, {})       \
    P(bool, exporting, false)         \
    P(int, frames_done, 0)            \
    P(int, frames_total, 0)           \
    P(double, progress, 0)            \
    P(bool, finished, false)          \
    P(bool, failed, false)            \
    P(QString, output_file, {})       \
    C(void, choose_output, (), ())    \
    C(void, start_export, (), ())     \
    C(void, cancel_export, (), ())    \
    C(void, reveal_output, (), ())

#define MORVANE_AI_PROVIDER_STATE(P, C, F)                                                                  \
    C(void, apply_canvas_settings, (const QString& ratio, const QColor& background, int width, int height), \
      (ratio, background, width, height))

// ---- Inspector and built-in catalogues --------------------------------------------------------

#define MORVANE_LUT_CATALOG_STATE(P, C, F)                                                                             \
    P(QVariantList, entrance_animations, {})                                                                           \
    P(QVariantList, exit_animations, {})                                                                               \
    P(QVariantList, combo_animations, {})                                                                              \
    P(QVariantList, loop_animations, {})                                                                               \
    P(QVariantList, filter_presets, {})                                                                                \
    P(QVariantList, font_families, {})                                                                                 \
    P(QVariantList, lut_entries, {})                                                                                   \
    P(QString, lut_status, QStringLiteral("idle"))                                                                     \
    P(QString, lut_error, {})                                                                                          \
    C(void, set_clip_speed, (const QString& clip_id, double speed), (clip_id, speed))                                  \
    C(void, set_clip_pitch, (const QString& clip_id, bool keep_pitch), (clip_id, keep_pitch))                          \
    C(void, set_speed_curve, (const QString& clip_id, const QString& preset), (clip_id, preset))                       \
    C(void, set_speed_curve_point, (const QString& clip_id, int index, double speed), (clip_id, index, speed))         \
    C(void, set_clip_crop, (const QString& clip_id, const QVariantMap& crop), (clip_id, crop))                         \
    C(void, fit_fill, (const QString& clip_id, const QString& mode), (clip_id, mode))                                  \
    C(void, set_clip_filter, (const QString& clip_id, const QString& filter_id, double intensity),                     \
      (clip_id, filter_id, intensity))                                                                                 \
    C(void, set_clip_lut, (const QString& clip_id, const QString& lut_id), (clip_id, lut_id))                          \
    C(void, browse_lut_file, (const QString& clip_id), (clip_id))                                                      \
    C(void, refresh_luts, (), ())                                                                                      \
    C(void, set_clip_adjust, (const QString& clip_id, const QVariantMap& adjust), (clip_id, adjust))                   \
    C(void, look_override, (const QString& clip_id, const QVariantMap& look), (clip_id, look))                         \
    C(void, end_look_preview, (), ())                                                                                  \
    C(void, set_clip_animation, (const QString& clip_id, int kind, const QString& preset_id, double seconds),          \
      (clip_id, kind, preset_id, seconds))                                                                             \
    C(void, set_clip_audio, (const QString& clip_id, const QVariantMap& audio), (clip_id, audio))                      \
    C(void, set_clip_volume, (const QString& clip_id, double volume), (clip_id, volume))                               \
    C(void, set_denoise, (const QString& clip_id, bool enabled), (clip_id, enabled))                                   \
    C(void, detect_beats, (const QString& clip_id), (clip_id))                                                         \
    C(void, clear_beats, (const QString& clip_id), (clip_id))                                                          \
    C(void, duck_under_voice, (const QString& clip_id, bool enabled), (clip_id, enabled))                              \
    C(void, set_param_keyframe, (const QString& clip_id, const QString& param, int frame, double value),               \
      (clip_id, param, frame, value))                                                                                  \
    C(void, remove_param_keyframe, (const QString& clip_id, const QString& param, int frame), (clip_id, param, frame)) \
    C(void, set_generator, (const QString& clip_id, const QVariantMap& style), (clip_id, style))                       \
    C(void, generator_override, (const QString& clip_id, const QVariantMap& style), (clip_id, style))                  \
    C(void, set_generator_field, (const QString& clip_id, const QString& field, const QVariant& value),                \
      (clip_id, field, value))                                                                                         \
    C(void, generator_field_override, (const QString& clip_id, const QString& field, const QVariant& value),           \
      (clip_id, field, value))                                                                                         \
    C(void, end_generator_preview, (), ())                                                                             \
    F(ClipDetails, find_clip_row, (const QVariant& timeline, const QString& track_id, const QString& clip_id),         \
      (timeline, track_id, clip_id))                                                                                   \
    F(QVariantMap, clip_state_at, (const QVariant& row, int frame), (row, frame))                                      \
    F(QVariantMap, clip_value_at, (const QVariant& row, int frame), (row, frame))                                      \
    F(QVariantMap, clip_look_at, (const QVariant& row, int frame), (row, frame))                                       \
    F(QVariantMap, clip_audio_info, (const QVariant& row), (row))

#define MORVANE_EFFECTS_CATALOG_STATE(P, C, F)                                                                \
    P(QVariantList, transitions, {})                                                                          \
    P(QVariantList, transition_options, {})                                                                   \
    P(QVariantList, shapes, {})                                                                               \
    C(void, add_effect, (const QString& clip_id, const QString& effect_id), (clip_id, effect_id))             \
    C(void, remove_effect, (const QString& clip_id, int index), (clip_id, index))                             \
    C(void, set_effect_param, (const QString& clip_id, int index, const QString& param, double value),        \
      (clip_id, index, param, value))                                                                         \
    C(void, add_transition, (const QString& left_clip_id, const QString& right_clip_id, const QString& kind), \
      (left_clip_id, right_clip_id, kind))                                                                    \
    C(void, remove_transition, (const QString& transition_id), (transition_id))                               \
    C(void, set_transition, (const QString& transition_id, const QString& kind, double seconds),              \
      (transition_id, kind, seconds))

#define MORVANE_TRANSITIONS_CATALOG_STATE(P, C, F)                                                                     \
    C(void, remove_keyframes, (const QString& clip_id, const QVariantList& frames), (clip_id, frames))                 \
    C(void, retime_keyframes, (const QString& clip_id, int from_frame, int to_frame), (clip_id, from_frame, to_frame)) \
    F(QVariantList, keyframe_frames, (const QVariant& row), (row))

// ---- Timeline ---------------------------------------------------------------------------------

#define MORVANE_TIMELINE_STATE(P, C, F)                                                                       \
    P(int, playhead_frame, 0)                                                                                 \
    P(bool, playing, false)                                                                                   \
    P(int, play_rate, 1)                                                                                      \
    P(int, play_rate_divisor, 1)                                                                              \
    P(bool, loop_enabled, false)                                                                              \
    P(int, loop_in, -1)                                                                                       \
    P(int, loop_out, -1)                                                                                      \
    P(bool, linkage_enabled, true)                                                                            \
    P(bool, magnet_enabled, true)                                                                             \
    P(bool, snap_enabled, true)                                                                               \
    P(bool, scrub_preview, true)                                                                              \
    P(float, zoom, 3.0F)                                                                                      \
    P(int, track_height_option, 1)                                                                            \
    P(QString, selected_clip_id, {})                                                                          \
    P(QStringList, selected_clip_ids, {})                                                                     \
    P(QString, selected_track_id, {})                                                                         \
    C(void, add_marker, (const QString& name, int frame, const QString& colour), (name, frame, colour))       \
    C(void, remove_marker, (const QString& marker_id), (marker_id))                                           \
    C(void, update_marker, (const QString& marker_id, int frame, const QString& name, const QString& colour), \
      (marker_id, frame, name, colour))

// Only the scroll state the zoom functions use so far.
#define MORVANE_TIMELINE_VIEWPORT(P, C, F) \
    P(float, scroll_x, 0)                  \
    P(float, visible_width, 0)

#define MORVANE_TIMELINE_TIME(P, C, F)                                                                  \
    F(SequenceLength, sequence_length, (const QVariant& timeline), (timeline))                          \
    F(QString, format_timecode, (int frame, int rate_numerator, int rate_denominator, bool drop_frame), \
      (frame, rate_numerator, rate_denominator, drop_frame))

#define MORVANE_TIMELINE_RULER(P, C, F)                                                                        \
    F(QVariantList, ticks,                                                                                     \
      (float origin_x, float visible_width, float pixels_per_frame, int rate_numerator, int rate_denominator), \
      (origin_x, visible_width, pixels_per_frame, rate_numerator, rate_denominator))

#define MORVANE_TIMELINE_DRAG_MATH(P, C, F)                                                                         \
    F(SnapRecord, snap_clip,                                                                                        \
      (const QVariant& timeline, const QString& track_id, const QString& clip_id, int start_frame, int duration,    \
       int threshold, int playhead_frame),                                                                          \
      (timeline, track_id, clip_id, start_frame, duration, threshold, playhead_frame))                              \
    F(ClipMoveRecord, move_clip,                                                                                    \
      (const QVariant& timeline, const QString& track_id, const QString& clip_id, int delta_frames,                 \
       int target_track_index, int playhead_frame, int threshold, bool magnet),                                     \
      (timeline, track_id, clip_id, delta_frames, target_track_index, playhead_frame, threshold, magnet))           \
    F(TrimRecord, trim_clip,                                                                                        \
      (const QVariant& timeline, const QString& track_id, const QString& clip_id, int delta_frames,                 \
       int playhead_frame, int threshold, bool start_edge, bool linkage, bool magnet),                              \
      (timeline, track_id, clip_id, delta_frames, playhead_frame, threshold, start_edge, linkage, magnet))          \
    F(DropRecord, place_new_clip,                                                                                   \
      (const QVariant& timeline, int item_kind, int duration, int start_frame, int target_track_index,              \
       int playhead_frame, int threshold, bool magnet),                                                             \
      (timeline, item_kind, duration, start_frame, target_track_index, playhead_frame, threshold, magnet))          \
    F(CutRecord, transition_cut, (const QVariant& timeline, int pointer_frame, int track_index, int threshold),     \
      (timeline, pointer_frame, track_index, threshold))                                                            \
    F(QVariantList, drag_ghost_rows, (const QVariant& timeline, const QStringList& clip_ids), (timeline, clip_ids)) \
    F(DragPlanRecord, plan_group_move,                                                                              \
      (const QVariant& timeline, const QStringList& clip_ids, const QString& track_id, const QString& clip_id,      \
       int delta_frames, int target_lane, int playhead_frame, int threshold),                                       \
      (timeline, clip_ids, track_id, clip_id, delta_frames, target_lane, playhead_frame, threshold))

#define MORVANE_SELECTION_QUERIES(P, C, F)                                                                            \
    F(bool, is_selected, (const QStringList& clip_ids, const QString& clip_id), (clip_ids, clip_id))                  \
    F(SelectionRecord, select_clip,                                                                                   \
      (const QVariant& timeline, const QString& track_id, const QString& clip_id, bool linkage),                      \
      (timeline, track_id, clip_id, linkage))                                                                         \
    F(SelectionRecord, toggle_clip,                                                                                   \
      (const QVariant& timeline, const QString& track_id, const QString& clip_id, const QStringList& clip_ids,        \
       bool linkage),                                                                                                 \
      (timeline, track_id, clip_id, clip_ids, linkage))                                                               \
    F(SelectionRecord, select_range,                                                                                  \
      (const QVariant& timeline, int from_frame, int to_frame, float lane_from, float lane_to, bool linkage),         \
      (timeline, from_frame, to_frame, lane_from, lane_to, linkage))                                                  \
    F(SelectionRecord, revalidate_selection,                                                                          \
      (const QVariant& timeline, const QStringList& clip_ids, const QString& clip_id), (timeline, clip_ids, clip_id)) \
    F(bool, any_selected_linked, (const QVariant& timeline, const QStringList& clip_ids), (timeline, clip_ids))

#define MORVANE_PLAYBACK_BRIDGE(P, C, F)                                      \
    C(void, play, (int frame, int rate, int divisor), (frame, rate, divisor)) \
    C(void, pause, (), ())

#define MORVANE_TIMELINE_CONTROLLER(P, C, F) \
    P(int, play_start_ms, 0)                 \
    P(int, play_start_frame, 0)              \
    P(int, last_tick_frame, 0)               \
    P(float, zoom_max, 40.0F)                \
    P(float, zoom_min, 0.05F)                \
    P(SelectionRecord, last_selection, {})   \
    P(float, zoom_scroll_x, 0)

// ---- The classes ------------------------------------------------------------------------------

#define MORVANE_PLAIN_GLOBAL(Name, LIST) \
    class Name : public GlobalBase {     \
        Q_OBJECT                         \
        MORVANE_GLOBAL_CLASS(Name)       \
        MORVANE_GLOBAL_MEMBERS(LIST)     \
    };

MORVANE_PLAIN_GLOBAL(AccountState, MORVANE_ACCOUNT_STATE)
MORVANE_PLAIN_GLOBAL(AssistantState, MORVANE_ASSISTANT_STATE)
MORVANE_PLAIN_GLOBAL(AiMediaState, MORVANE_AI_MEDIA_STATE)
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
MORVANE_PLAIN_GLOBAL(StockMediaState, MORVANE_STOCK_MEDIA_STATE)
MORVANE_PLAIN_GLOBAL(TimelineDragMath, MORVANE_TIMELINE_DRAG_MATH)
MORVANE_PLAIN_GLOBAL(EditorState, MORVANE_EDITOR_STATE)
MORVANE_PLAIN_GLOBAL(EffectsCatalogState, MORVANE_EFFECTS_CATALOG_STATE)

class ExportState : public GlobalBase {
    Q_OBJECT
    MORVANE_GLOBAL_CLASS(ExportState)
    MORVANE_GLOBAL_MEMBERS(MORVANE_EXPORT_STATE)

public:
    // Clears the last export's outcome; the destination and the dialog flag stay.
    Q_INVOKABLE void reset();
};

MORVANE_PLAIN_GLOBAL(LutCatalogState, MORVANE_LUT_CATALOG_STATE)
MORVANE_PLAIN_GLOBAL(TransitionsCatalogState, MORVANE_TRANSITIONS_CATALOG_STATE)
MORVANE_PLAIN_GLOBAL(LottieStickersState, MORVANE_LOTTIE_STICKERS_STATE)
MORVANE_PLAIN_GLOBAL(PreviewCanvasMath, MORVANE_PREVIEW_CANVAS_MATH)
MORVANE_PLAIN_GLOBAL(PreviewState, MORVANE_PREVIEW_STATE)
MORVANE_PLAIN_GLOBAL(TimelineRuler, MORVANE_TIMELINE_RULER)
MORVANE_PLAIN_GLOBAL(SelectionQueries, MORVANE_SELECTION_QUERIES)
MORVANE_PLAIN_GLOBAL(SettingsState, MORVANE_SETTINGS_STATE)
MORVANE_PLAIN_GLOBAL(SoundEffectsState, MORVANE_SOUND_EFFECTS_STATE)
MORVANE_PLAIN_GLOBAL(MediaTilesState, MORVANE_MEDIA_TILES_STATE)
MORVANE_PLAIN_GLOBAL(TemplatesState, MORVANE_TEMPLATES_STATE)
MORVANE_PLAIN_GLOBAL(TextPresetsState, MORVANE_TEXT_PRESETS_STATE)
class TimelineState : public GlobalBase {
    Q_OBJECT
    MORVANE_GLOBAL_CLASS(TimelineState)
    MORVANE_GLOBAL_MEMBERS(MORVANE_TIMELINE_STATE)

public:
    // Replaces the selection as a whole: the list and the track first, so that readers of the
    // primary clip see the new list and track when it changes.
    void set_selection(const morvane::desktop::ui::SelectionRecord& selection);
    // From QML: a record the selection queries returned, or an object with the same three fields
    // (this toolkit version cannot build the record from a script object itself).
    Q_INVOKABLE void set_selection(const QVariant& selection);
};
MORVANE_PLAIN_GLOBAL(TimelineViewport, MORVANE_TIMELINE_VIEWPORT)
MORVANE_PLAIN_GLOBAL(PlaybackBridge, MORVANE_PLAYBACK_BRIDGE)
class TimelineTime : public GlobalBase {
    Q_OBJECT
    MORVANE_GLOBAL_CLASS(TimelineTime)
    MORVANE_GLOBAL_MEMBERS(MORVANE_TIMELINE_TIME)

public:
    // The scrollable width: the sequence plus five seconds of empty timeline, at `zoom`.
    Q_INVOKABLE float content_width(const QVariant& timeline, float zoom);
};
// The timeline's UI-side functions, shared by the shortcuts, the toolbar, the clip menu, the
// marker editor and the assistant. They reach the other globals through the window's record and
// leave the UI only through callbacks of EditorState, TimelineState and PlaybackBridge.
class TimelineController : public GlobalBase {
    Q_OBJECT
    MORVANE_GLOBAL_CLASS(TimelineController)
    MORVANE_GLOBAL_MEMBERS(MORVANE_TIMELINE_CONTROLLER)

public:
    // The monotonic clock playback starts from; the playback tick reads the same one.
    Q_INVOKABLE int clock_ms() const;

    // Transport and the in/out range.
    Q_INVOKABLE int sequence_frames();
    Q_INVOKABLE bool has_range();
    Q_INVOKABLE int playback_start_frame();
    Q_INVOKABLE int playback_end_frame();
    Q_INVOKABLE void start_playback();
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void toggle_playback();
    Q_INVOKABLE void shuttle_forward();
    Q_INVOKABLE void shuttle_reverse();
    Q_INVOKABLE void mark_in();
    Q_INVOKABLE void mark_out();
    Q_INVOKABLE void clear_range();
    Q_INVOKABLE void toggle_loop();
    Q_INVOKABLE void seek_to_start();
    Q_INVOKABLE void seek_to_end();
    Q_INVOKABLE void step_frames(int delta);

    // Zoom and track height.
    Q_INVOKABLE void zoom_in();
    Q_INVOKABLE void zoom_out();
    Q_INVOKABLE void set_zoom(float zoom);
    Q_INVOKABLE void apply_zoom(float zoom, float anchor);
    Q_INVOKABLE void zoom_to_fit();
    Q_INVOKABLE float track_row_height();
    Q_INVOKABLE void cycle_track_height();

    // Selection, clip edits, markers and the mode toggles.
    Q_INVOKABLE bool has_selected_clip();
    Q_INVOKABLE morvane::desktop::ui::ClipDetails selected_clip_details();
    Q_INVOKABLE bool can_split_at_playhead();
    Q_INVOKABLE void split_at_playhead();
    Q_INVOKABLE bool copy_selection();
    Q_INVOKABLE void paste();
    Q_INVOKABLE bool duplicate_selection();
    Q_INVOKABLE bool delete_selection();
    Q_INVOKABLE void ripple_delete_selection();
    Q_INVOKABLE void reverse_selected_clip();
    Q_INVOKABLE bool selection_has_link();
    Q_INVOKABLE bool unlink_selection();
    Q_INVOKABLE void extract_audio();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void clear_selection();
    Q_INVOKABLE void revalidate_selection();
    Q_INVOKABLE void add_marker();
    Q_INVOKABLE void apply_marker_edit(const QString& marker_id, int frame, const QString& name, const QString& colour);
    Q_INVOKABLE void toggle_scrub_preview();
    Q_INVOKABLE void toggle_linkage();
    Q_INVOKABLE void toggle_magnet();

private:
    float zoom_position(float zoom) const;
    void step_zoom(float positions);
    // Raises the callback with every selected clip when a primary clip is selected.
    bool raise_for_selection(void (EditorState::*raise)(const QStringList&));
};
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
