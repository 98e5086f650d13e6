#include "globals/shared_globals.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

using morvane::desktop::ui::SharedGlobals;

TEST(SharedGlobals, ThirtyOneObjectsInSlotOrder) {
    const char* expected[] = {
        "AccountState",        "AssistantState",      "AiMediaState",      "WorkspaceState",
        "ThemeState",          "AiProviderState",     "StockMediaState",   "TimelineDragMath",
        "EditorState",         "EffectsCatalogState", "ExportState",       "LutCatalogState",
        "TransitionsCatalogState", "LottieStickersState", "PreviewCanvasMath", "PreviewState",
        "TimelineRuler",       "SelectionQueries",    "SettingsState",     "SoundEffectsState",
        "MediaTilesState",     "TemplatesState",      "TextPresetsState",  "TimelineState",
        "TimelineViewport",    "PlaybackBridge",      "TimelineTime",      "TimelineController",
        "WindowChrome",        "StdWidgetStyle",      "LibraryNavState",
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
