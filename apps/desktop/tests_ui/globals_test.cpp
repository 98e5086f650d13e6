#include "globals/shared_globals.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

using morvane::desktop::ui::SharedGlobals;

TEST(SharedGlobals, ThirtyOneObjectsInSlotOrder) {
    const char* expected[] = {
        "AccountState",
        "AssistantState",
        "AiMediaState",
        "WorkspaceState",
        "ThemeState",
        "AiProviderState",
        "StockMediaState",
        "TimelineDragMath",
        "EditorState",
        "EffectsCatalogState",
        "ExportState",
        "LutCatalogState",
        "TransitionsCatalogState",
        "LottieStickersState",
        "PreviewCanvasMath",
        "PreviewState",
        "TimelineRuler",
        "SelectionQueries",
        "SettingsState",
        "SoundEffectsState",
        "MediaTilesState",
        "TemplatesState",
        "TextPresetsState",
        "TimelineState",
        "TimelineViewport",
        "PlaybackBridge",
        "TimelineTime",
        "TimelineController",
        "WindowChrome",
        "StdWidgetStyle",
        "LibraryNavState",
    };
    auto globals = SharedGlobals::create();
    auto objects = globals->objects();
    ASSERT_EQ(objects.size(), std::size(expected));
    for (std::size_t slot = 0; slot < objects.size(); ++slot) {
        std::string name = objects[slot]->metaObject()->className();
        EXPECT_EQ(name, std::string("morvane::desktop::ui::") + expected[slot]) << "slot " << slot;
        EXPECT_EQ(SharedGlobals::slot_names()[slot], expected[slot]);
        EXPECT_EQ(objects[slot]->globals(), globals) << "slot " << slot;
    }
}

TEST(SharedGlobals, PopupRecordSharesTheSameObjects) {
    auto globals = SharedGlobals::create();
    auto popup = globals->clone_for_popup(nullptr);
    EXPECT_EQ(popup->objects(), globals->objects());
    popup->workspace_state->write_export_dialog_open(true);
    EXPECT_TRUE(globals->workspace_state->export_dialog_open());
}

TEST(Globals, InitialValues) {
    auto globals = SharedGlobals::create();
    EXPECT_TRUE(globals->workspace_state->home_visible());
    EXPECT_FALSE(globals->workspace_state->frameless());
    EXPECT_EQ(globals->workspace_state->file_drop_x(), -1);
    EXPECT_EQ(globals->theme_state->theme_index(), 2);
    EXPECT_EQ(globals->library_nav_state->main_tab(), "media");
    EXPECT_EQ(globals->library_nav_state->sticker_tab(), "shapes");
    EXPECT_EQ(globals->library_nav_state->text_tab(), "titles");
    EXPECT_EQ(globals->preview_state->zoom(), 1.0);
    EXPECT_TRUE(globals->assistant_state->provider_configured());
    EXPECT_EQ(globals->editor_state->projection_revision(), 0);
}

TEST(Globals, EqualWritesNotifyNobody) {
    auto globals = SharedGlobals::create();
    auto& workspace = *globals->workspace_state;
    QSignalSpy home(&workspace, &morvane::desktop::ui::WorkspaceState::home_visible_changed);
    workspace.write_home_visible(true);
    EXPECT_EQ(home.count(), 0);
    workspace.write_home_visible(false);
    workspace.write_home_visible(false);
    EXPECT_EQ(home.count(), 1);

    auto& preview = *globals->preview_state;
    QSignalSpy zoom(&preview, &morvane::desktop::ui::PreviewState::zoom_changed);
    preview.write_zoom(1.0);
    EXPECT_EQ(zoom.count(), 0);

    auto& editor = *globals->editor_state;
    QSignalSpy message(&editor, &morvane::desktop::ui::EditorState::error_message_changed);
    editor.write_error_message(QStringLiteral("x"));
    editor.write_error_message(QString::fromStdString("x"));  // equal by content
    EXPECT_EQ(message.count(), 1);
}

TEST(Globals, CallbacksWithoutHandlersGiveDefaults) {
    auto globals = SharedGlobals::create();
    auto& math = *globals->preview_canvas_math;
    EXPECT_EQ(math.clamp_view(1920, 1080, 960, 540, 20, 0, 0), morvane::desktop::ui::PreviewViewRecord{});
    EXPECT_EQ(math.zoom_view_at(1920, 1080, 960, 540, 1, 0, 0, 10, 10, 2), morvane::desktop::ui::PreviewViewRecord{});
    globals->editor_state->split_clip(QStringLiteral("7"), 10);  // nothing installed: nothing happens
    globals->window_chrome->toggle_maximize();
    EXPECT_FALSE(globals->window_chrome->maximized());
}

TEST(Globals, InstallingAHandlerAdvancesTheRevision) {
    auto globals = SharedGlobals::create();
    auto& editor = *globals->editor_state;
    QSignalSpy revision(&editor, &morvane::desktop::ui::GlobalBase::revision_changed);
    std::vector<std::pair<QString, int>> splits;
    editor.on_split_clip([&splits](const QString& clip, int frame) { splits.emplace_back(clip, frame); });
    EXPECT_EQ(revision.count(), 1);
    EXPECT_EQ(editor.revision(), 1);
    editor.split_clip(QStringLiteral("7"), 10);
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(splits[0], std::make_pair(QStringLiteral("7"), 10));
}

TEST(ExportState, ResetClearsTheOutcomeButKeepsTheDestination) {
    auto globals = SharedGlobals::create();
    auto& state = *globals->export_state;
    state.write_output_path(QStringLiteral("untitled.mp4"));
    state.write_exporting(true);
    state.write_frames_done(10);
    state.write_frames_total(20);
    state.write_progress(0.5);
    state.write_finished(true);
    state.write_failed(true);
    state.write_output_file(QStringLiteral("/tmp/a.mp4"));
    globals->workspace_state->write_export_dialog_open(true);
    state.reset();
    EXPECT_FALSE(state.exporting());
    EXPECT_EQ(state.frames_done(), 0);
    EXPECT_EQ(state.frames_total(), 0);
    EXPECT_EQ(state.progress(), 0.0);
    EXPECT_FALSE(state.finished());
    EXPECT_FALSE(state.failed());
    EXPECT_EQ(state.output_file(), QString());
    EXPECT_EQ(state.output_path(), "untitled.mp4");
    EXPECT_TRUE(globals->workspace_state->export_dialog_open());
}

TEST(Globals, InitialValuesOfTheCatalogueAccountAssistantAndSettingsGlobals) {
    auto globals = SharedGlobals::create();
    // Text presets and animated stickers wait for their workers to post "idle" before any load.
    EXPECT_EQ(globals->text_presets_state->status(), QString());
    EXPECT_EQ(globals->lottie_stickers_state->status(), QString());
    EXPECT_EQ(globals->sound_effects_state->status(), "idle");
    EXPECT_EQ(globals->templates_state->status(), "idle");
    EXPECT_EQ(globals->templates_state->category(), "all");
    EXPECT_EQ(globals->stock_media_state->status(), "idle");
    EXPECT_EQ(globals->stock_media_state->media_kind(), "video");
    EXPECT_EQ(globals->ai_media_state->media_kind(), "image");
    EXPECT_EQ(globals->lut_catalog_state->lut_status(), "idle");
    EXPECT_TRUE(globals->lut_catalog_state->entrance_animations().isEmpty());
    EXPECT_TRUE(globals->effects_catalog_state->transitions().isEmpty());
    EXPECT_EQ(globals->account_state->status(), "signed-out");
    EXPECT_FALSE(globals->account_state->credits_known());
    EXPECT_TRUE(globals->assistant_state->preview_before_applying());
    EXPECT_FALSE(globals->assistant_state->running());
    EXPECT_EQ(globals->settings_state->api_protocol(), "chat_completions");
    EXPECT_EQ(globals->settings_state->reasoning_summary(), "auto");
    EXPECT_FALSE(globals->settings_state->cache_move_available());
    EXPECT_EQ(globals->media_tiles_state->tiles_revision(), 0);

    auto& timeline = *globals->timeline_state;
    EXPECT_EQ(timeline.playhead_frame(), 0);
    EXPECT_EQ(timeline.play_rate(), 1);
    EXPECT_EQ(timeline.loop_in(), -1);
    EXPECT_EQ(timeline.loop_out(), -1);
    EXPECT_FALSE(timeline.loop_enabled());
    EXPECT_TRUE(timeline.linkage_enabled() && timeline.magnet_enabled() && timeline.snap_enabled() &&
                timeline.scrub_preview());
    EXPECT_FLOAT_EQ(timeline.zoom(), 3.0F);
    EXPECT_EQ(timeline.track_height_option(), 1);
    EXPECT_FLOAT_EQ(globals->timeline_controller->zoom_min(), 0.05F);
    EXPECT_FLOAT_EQ(globals->timeline_controller->zoom_max(), 40.0F);
    // Without handlers the queries give their defaults.
    EXPECT_FALSE(globals->settings_state->save_settings());
    EXPECT_FALSE(globals->lut_catalog_state->find_clip_row({}, "t", "c").found);
    EXPECT_TRUE(globals->media_tiles_state->strip_tiles("m", 0, 1).isEmpty());
}

TEST(Globals, ASelectionIsStoredListFirstAndPrimaryLast) {
    using morvane::desktop::ui::SelectionRecord;
    using morvane::desktop::ui::TimelineState;
    auto globals = SharedGlobals::create();
    auto& state = *globals->timeline_state;
    QStringList seen_list;
    QString seen_track;
    QObject::connect(&state, &TimelineState::selected_clip_id_changed, [&] {
        seen_list = state.selected_clip_ids();
        seen_track = state.selected_track_id();
    });
    state.set_selection(SelectionRecord{"c2", "t1", {"c1", "c2"}});
    EXPECT_EQ(seen_list, (QStringList{"c1", "c2"}));
    EXPECT_EQ(seen_track, "t1");
    state.set_selection(SelectionRecord{});
    EXPECT_EQ(state.selected_clip_id(), QString());
    EXPECT_EQ(state.selected_track_id(), QString());
    EXPECT_TRUE(state.selected_clip_ids().isEmpty());
}
