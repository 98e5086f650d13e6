// The timeline functions against the real globals, with recording handlers installed where the
// application installs its own: each test reads what reached the callbacks.
#include "globals/shared_globals.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace morvane::desktop::ui;

// One clip row as the selection tests need it: where the clip lies and on which kind of track.
struct Row {
    QString track_id;
    QString clip_id;
    int start = 0;
    int duration = 0;
    int track_kind = 0;
    bool can_extract_audio = false;
};

class TimelineControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        globals->timeline_time->on_sequence_length([this](const QVariant&) {
            return SequenceLength{rate_numerator, rate_denominator, frames};
        });
        globals->playback_bridge->on_play([this](int frame, int rate, int divisor) {
            calls.push_back("play " + std::to_string(frame) + " " + std::to_string(rate) + "/" +
                            std::to_string(divisor));
        });
        globals->playback_bridge->on_pause([this] { calls.push_back("pause"); });
        globals->lut_catalog_state->on_find_clip_row([this](const QVariant&, const QString& track,
                                                            const QString& clip) {
            for (const auto& row : rows) {
                if (!track.isEmpty() && !clip.isEmpty() && row.track_id == track && row.clip_id == clip) {
                    return ClipDetails{row.clip_id, row.track_id, row.start,      row.duration, row.can_extract_audio,
                                       false,       {},           row.track_kind, true};
                }
            }
            return ClipDetails{};
        });
        auto& editor = *globals->editor_state;
        auto ids = [this](const char* name) {
            return [this, name](const QStringList& clip_ids) {
                calls.push_back(name + (" " + clip_ids.join(",").toStdString()));
            };
        };
        auto id = [this](const char* name) {
            return [this, name](const QString& clip_id) { calls.push_back(name + (" " + clip_id.toStdString())); };
        };
        editor.on_copy_clips(ids("copy"));
        editor.on_duplicate_clips(ids("duplicate"));
        editor.on_delete_clips(ids("delete"));
        editor.on_ripple_delete(ids("ripple"));
        editor.on_unlink_clips(ids("unlink"));
        editor.on_reverse_clip(id("reverse"));
        editor.on_extract_audio(id("extract"));
        editor.on_split_clip([this](const QString& clip, int frame) {
            calls.push_back("split " + clip.toStdString() + " " + std::to_string(frame));
        });
        editor.on_paste_clips([this](int frame) { calls.push_back("paste " + std::to_string(frame)); });
        editor.on_set_linkage([this](bool on) { calls.push_back(on ? "linkage true" : "linkage false"); });
        editor.on_set_main_track_magnet([this](bool on) { calls.push_back(on ? "magnet true" : "magnet false"); });
        globals->timeline_state->on_update_marker([this](const QString& marker, int frame, const QString& name,
                                                         const QString&) {
            calls.push_back("marker " + marker.toStdString() + " " + std::to_string(frame) + " " + name.toStdString());
        });
        globals->timeline_state->on_add_marker([this](const QString& name, int frame, const QString& colour) {
            calls.push_back("add marker '" + name.toStdString() + "' " + std::to_string(frame) + " '" +
                            colour.toStdString() + "'");
        });
    }

    void select(const QString& clip, const QString& track, const QStringList& ids) {
        globals->timeline_state->set_selection(SelectionRecord{clip, track, ids});
    }

    std::shared_ptr<SharedGlobals> globals = SharedGlobals::create();
    TimelineController& controller = *globals->timeline_controller;
    TimelineState& state = *globals->timeline_state;
    int frames = 300;
    int rate_numerator = 30;
    int rate_denominator = 1;
    std::vector<Row> rows;
    std::vector<std::string> calls;
};

// ---- Transport ---------------------------------------------------------------------------------

TEST_F(TimelineControllerTest, ShuttleRatesDoubleUpToEightInEachDirection) {
    struct Case {
        const char* keys;
        std::vector<int> rates;
    };
    const Case cases[] = {
        {"LLLLL", {1, 2, 4, 8, 8}}, {"JJJJ", {-1, -2, -4, -8}}, {"LLJ", {1, 2, -1}},
        {"JJL", {-1, -2, 1}},       {"LLKL", {1, 2, 2, 1}},  // K pauses and keeps the rate; the next L starts again at
                                                             // 1
    };
    for (const auto& c : cases) {
        controller.pause();
        state.write_play_rate(1);
        state.write_playhead_frame(150);
        std::vector<int> rates;
        for (const char* key = c.keys; *key != '\0'; ++key) {
            if (*key == 'L') {
                controller.shuttle_forward();
            } else if (*key == 'J') {
                controller.shuttle_reverse();
            } else {
                controller.pause();
            }
            rates.push_back(state.play_rate());
            EXPECT_EQ(state.playing(), *key != 'K') << c.keys;
            EXPECT_EQ(state.play_rate_divisor(), 1);
        }
        EXPECT_EQ(rates, c.rates) << c.keys;
    }
}

TEST_F(TimelineControllerTest, StartingPlaybackRecordsTheStartAndTellsTheBridge) {
    state.write_playhead_frame(40);
    controller.play();
    EXPECT_TRUE(state.playing());
    EXPECT_EQ(controller.play_start_frame(), 40);
    EXPECT_EQ(controller.last_tick_frame(), 40);
    controller.toggle_playback();
    EXPECT_FALSE(state.playing());
    EXPECT_EQ(calls, (std::vector<std::string>{"play 40 1/1", "pause"}));
}

TEST_F(TimelineControllerTest, PlayAndShuttlesWrapIntoTheRange) {
    state.write_loop_in(100);
    state.write_loop_out(200);
    state.write_playhead_frame(250);
    controller.play();  // outside the range: restart at the in point
    EXPECT_EQ(state.playhead_frame(), 100);
    controller.pause();
    state.write_playhead_frame(200);
    controller.shuttle_forward();  // at the end: wrap to the in point
    EXPECT_EQ(state.playhead_frame(), 100);
    controller.pause();
    state.write_playhead_frame(100);
    controller.shuttle_reverse();  // at the in point: wrap to the end
    EXPECT_EQ(state.playhead_frame(), 200);
    state.write_loop_out(100);  // an in point equal to the out point is no range
    EXPECT_FALSE(controller.has_range());
    EXPECT_EQ(controller.playback_end_frame(), 300);
}

TEST_F(TimelineControllerTest, AnEmptySequenceNeverPlays) {
    frames = 0;
    state.write_playhead_frame(0);
    controller.play();
    controller.shuttle_forward();
    controller.shuttle_reverse();
    controller.toggle_playback();
    EXPECT_FALSE(state.playing());
    controller.seek_to_end();
    controller.step_frames(1);
    EXPECT_EQ(state.playhead_frame(), 0);
    controller.pause();
    EXPECT_EQ(calls, (std::vector<std::string>{"pause"}));
}

TEST_F(TimelineControllerTest, InAndOutPointsClearEachOtherWhenCrossed) {
    state.write_playhead_frame(50);
    controller.mark_out();
    state.write_playhead_frame(80);
    controller.mark_in();  // at or after the out point: the out point goes
    EXPECT_EQ(state.loop_in(), 80);
    EXPECT_EQ(state.loop_out(), -1);
    state.write_playhead_frame(80);
    controller.mark_out();  // at the in point: the in point goes
    EXPECT_EQ(state.loop_in(), -1);
    EXPECT_EQ(state.loop_out(), 80);
    state.write_playhead_frame(0);
    controller.mark_out();  // never at frame 0
    EXPECT_EQ(state.loop_out(), 80);
    controller.toggle_loop();
    EXPECT_TRUE(state.loop_enabled());
    controller.clear_range();
    EXPECT_EQ(state.loop_in(), -1);
    EXPECT_EQ(state.loop_out(), -1);
    EXPECT_TRUE(state.loop_enabled());
}

TEST_F(TimelineControllerTest, StepsStayInsideTheSequence) {
    state.write_playhead_frame(0);
    controller.step_frames(-1);
    EXPECT_EQ(state.playhead_frame(), 0);
    controller.seek_to_end();
    controller.step_frames(1);
    EXPECT_EQ(state.playhead_frame(), 300);
    controller.step_frames(-5);
    EXPECT_EQ(state.playhead_frame(), 295);
    controller.seek_to_start();
    EXPECT_EQ(state.playhead_frame(), 0);
}

// ---- Zoom and track height ---------------------------------------------------------------------

TEST_F(TimelineControllerTest, ZoomStepsOnTheLogarithmicScaleAndBack) {
    EXPECT_FLOAT_EQ(state.zoom(), 3.0F);
    controller.zoom_in();
    EXPECT_NEAR(state.zoom(), 5.12, 0.01);
    controller.zoom_out();
    EXPECT_NEAR(state.zoom(), 3.0, 1e-4);
    controller.zoom_out();
    EXPECT_NEAR(state.zoom(), 1.76, 0.01);

    state.write_zoom(40.0F);
    controller.zoom_in();
    EXPECT_FLOAT_EQ(state.zoom(), 40.0F);
    state.write_zoom(0.05F);
    controller.zoom_out();
    EXPECT_FLOAT_EQ(state.zoom(), 0.05F);
}

TEST_F(TimelineControllerTest, ZoomKeepsTheAnchorInPlace) {
    auto& viewport = *globals->timeline_viewport;
    viewport.write_visible_width(1000);
    viewport.write_scroll_x(-600);
    state.write_playhead_frame(300);  // x = 300 * 3 - 600 = 300: visible
    controller.set_zoom(6.0F);
    EXPECT_FLOAT_EQ(300 * state.zoom() + viewport.scroll_x(), 300.0F);
    EXPECT_FLOAT_EQ(controller.zoom_scroll_x(), viewport.scroll_x());

    state.write_zoom(3.0F);
    viewport.write_scroll_x(-1500);
    state.write_playhead_frame(0);  // x = -1500: out of view, the middle frame holds
    float middle = (500.0F + 1500.0F) / 3.0F;
    controller.set_zoom(4.0F);
    EXPECT_NEAR(middle * state.zoom() + viewport.scroll_x(), 500.0, 1e-3);

    controller.apply_zoom(1000.0F, 100.0F);  // beyond the limit: the nearest limit
    EXPECT_FLOAT_EQ(state.zoom(), 40.0F);
    viewport.write_scroll_x(-10);
    controller.apply_zoom(0.001F, 100.0F);  // would scroll past the left edge
    EXPECT_FLOAT_EQ(state.zoom(), 0.05F);
    EXPECT_FLOAT_EQ(viewport.scroll_x(), 0.0F);
}

TEST_F(TimelineControllerTest, FitUsesTheVisibleWidthOrFallsBackToTheDefault) {
    auto& viewport = *globals->timeline_viewport;
    viewport.write_scroll_x(-50);
    controller.write_zoom_scroll_x(-50);
    controller.zoom_to_fit();  // no width reported yet
    EXPECT_FLOAT_EQ(state.zoom(), 3.0F);
    EXPECT_FLOAT_EQ(viewport.scroll_x(), 0.0F);

    frames = 100;
    viewport.write_visible_width(1050);
    viewport.write_scroll_x(-50);
    controller.zoom_to_fit();
    EXPECT_FLOAT_EQ(state.zoom(), 10.0F);
    EXPECT_FLOAT_EQ(viewport.scroll_x(), 0.0F);
    EXPECT_FLOAT_EQ(controller.zoom_scroll_x(), -50.0F);  // fitting leaves it alone

    frames = 0;
    state.write_zoom(7.0F);
    controller.zoom_to_fit();
    EXPECT_FLOAT_EQ(state.zoom(), 3.0F);
}

TEST_F(TimelineControllerTest, ContentWidthAddsFiveSecondsOfTail) {
    frames = 240;
    rate_numerator = 24;
    EXPECT_FLOAT_EQ(globals->timeline_time->content_width({}, 2.0F), 720.0F);
    rate_numerator = 0;  // before the first projection the rate is 0/0
    rate_denominator = 0;
    EXPECT_FLOAT_EQ(globals->timeline_time->content_width({}, 2.0F), 480.0F);
}

TEST_F(TimelineControllerTest, TrackHeightsCycleThroughThreeOptions) {
    const std::pair<int, float> heights[] = {{0, 45}, {1, 60}, {2, 80}, {3, 60}, {-1, 60}};
    for (auto [option, height] : heights) {
        state.write_track_height_option(option);
        EXPECT_FLOAT_EQ(controller.track_row_height(), height) << option;
    }
    const std::pair<int, int> cycle[] = {{0, 1}, {1, 2}, {2, 0}, {-2, 2}};
    for (auto [from, to] : cycle) {
        state.write_track_height_option(from);
        controller.cycle_track_height();
        EXPECT_EQ(state.track_height_option(), to) << from;
    }
}

// ---- Selection, clip edits and markers ---------------------------------------------------------

TEST_F(TimelineControllerTest, SplitIsRefusedAtTheClipEdges) {
    rows = {{"t1", "c1", 100, 50, 0, false}};
    select("c1", "t1", {"c1"});
    const std::pair<int, bool> playheads[] = {{99, false}, {100, false}, {101, true}, {149, true}, {150, false}};
    for (auto [playhead, splits] : playheads) {
        calls.clear();
        state.write_playhead_frame(playhead);
        EXPECT_EQ(controller.can_split_at_playhead(), splits) << playhead;
        controller.split_at_playhead();
        EXPECT_EQ(calls, splits ? std::vector<std::string>{"split c1 " + std::to_string(playhead)}
                                : std::vector<std::string>{})
            << playhead;
    }
}

TEST_F(TimelineControllerTest, AudioIsExtractedOnlyFromClipsOnVideoTracks) {
    struct Case {
        int track_kind;
        bool can_extract;
        bool extracts;
    };
    const Case cases[] = {{0, true, true}, {0, false, false}, {1, true, false}, {2, true, false}, {3, true, false}};
    for (const auto& c : cases) {
        rows = {{"t1", "c1", 0, 50, c.track_kind, c.can_extract}};
        select("c1", "t1", {"c1"});
        calls.clear();
        controller.extract_audio();
        EXPECT_EQ(calls, c.extracts ? std::vector<std::string>{"extract c1"} : std::vector<std::string>{})
            << c.track_kind << " " << c.can_extract;
    }
}

TEST_F(TimelineControllerTest, CommandsFollowTheirGuards) {
    rows = {{"t1", "c1", 0, 50, 0, true}};
    struct Case {
        const char* name;
        QString clip;
        QString track;
        std::vector<std::string> expected;
    };
    // A list without a primary clip acts on nothing; a primary clip without its track is not
    // found, so split and extract skip it while the list commands still act.
    const Case cases[] = {
        {"list only", "", "t1", {"paste 10"}},
        {"no track", "c1", "", {"copy c1,c2", "duplicate c1,c2", "reverse c1", "paste 10", "delete c1,c2"}},
        {"whole",
         "c1",
         "t1",
         {"split c1 10", "copy c1,c2", "duplicate c1,c2", "reverse c1", "extract c1", "paste 10", "delete c1,c2"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        select(c.clip, c.track, {"c1", "c2"});
        state.write_playhead_frame(10);
        controller.split_at_playhead();
        controller.copy_selection();
        controller.duplicate_selection();
        controller.reverse_selected_clip();
        controller.extract_audio();
        controller.paste();
        controller.delete_selection();
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST_F(TimelineControllerTest, DeletesClearTheSelectionAtOnce) {
    select("c1", "t1", {"c1", "c2"});
    EXPECT_TRUE(controller.delete_selection());
    EXPECT_EQ(state.selected_clip_id(), QString());
    EXPECT_EQ(state.selected_track_id(), QString());
    EXPECT_TRUE(state.selected_clip_ids().isEmpty());
    select("c3", "t1", {"c3"});
    controller.ripple_delete_selection();
    EXPECT_EQ(calls, (std::vector<std::string>{"delete c1,c2", "ripple c3"}));
    EXPECT_FALSE(controller.has_selected_clip());
    EXPECT_FALSE(controller.delete_selection());
}

TEST_F(TimelineControllerTest, UnlinkNeedsALinkedClipInTheSelection) {
    bool linked = false;
    globals->selection_queries->on_any_selected_linked(
        [&linked](const QVariant&, const QStringList&) { return linked; });
    select("c1", "t1", {"c1"});
    EXPECT_FALSE(controller.unlink_selection());
    linked = true;
    EXPECT_TRUE(controller.unlink_selection());
    EXPECT_EQ(calls, (std::vector<std::string>{"unlink c1"}));
}

TEST_F(TimelineControllerTest, AnUnchangedRevalidationWritesNothing) {
    SelectionRecord answer{"c1", "t1", {"c1", "c2"}};
    globals->selection_queries->on_revalidate_selection(
        [&answer](const QVariant&, const QStringList&, const QString&) { return answer; });
    select("c1", "t1", {"c1", "c2"});
    QSignalSpy clip(&state, &TimelineState::selected_clip_id_changed);
    QSignalSpy track(&state, &TimelineState::selected_track_id_changed);
    QSignalSpy list(&state, &TimelineState::selected_clip_ids_changed);
    controller.revalidate_selection();
    EXPECT_EQ(clip.count() + track.count() + list.count(), 0);
    EXPECT_EQ(controller.last_selection(), answer);

    answer = SelectionRecord{"", "t1", {"c2"}};  // the primary clip is gone
    controller.revalidate_selection();
    EXPECT_EQ(state.selected_clip_id(), QString());
    EXPECT_EQ(state.selected_clip_ids(), QStringList{"c2"});
    EXPECT_EQ(controller.last_selection(), answer);

    controller.clear_selection();  // nothing selected: the query is not asked
    answer = SelectionRecord{"x", "y", {"x"}};
    controller.revalidate_selection();
    EXPECT_EQ(state.selected_clip_id(), QString());
}

TEST_F(TimelineControllerTest, MarkersAndModeToggles) {
    state.write_playhead_frame(42);
    controller.add_marker();
    controller.apply_marker_edit(QString(), 10, "ignored", "#FF0000");
    controller.apply_marker_edit("7", 12, "Intro", "#FF0000");
    controller.toggle_linkage();
    controller.toggle_linkage();
    controller.toggle_magnet();
    controller.toggle_magnet();
    controller.toggle_scrub_preview();
    EXPECT_FALSE(state.scrub_preview());
    EXPECT_EQ(calls, (std::vector<std::string>{"add marker '' 42 ''", "marker 7 12 Intro", "linkage false",
                                               "linkage true", "magnet false", "magnet true"}));
}

TEST_F(TimelineControllerTest, WithoutHandlersTheQueriesGiveTheirDefaults) {
    auto bare = SharedGlobals::create();
    auto& bare_controller = *bare->timeline_controller;
    bare->timeline_state->set_selection(SelectionRecord{"c1", "t1", {"c1"}});
    EXPECT_EQ(bare_controller.sequence_frames(), 0);
    EXPECT_FALSE(bare_controller.selected_clip_details().found);
    EXPECT_FALSE(bare_controller.can_split_at_playhead());
    EXPECT_FALSE(bare_controller.selection_has_link());
    bare_controller.play();
    EXPECT_FALSE(bare->timeline_state->playing());
}

}  // namespace
