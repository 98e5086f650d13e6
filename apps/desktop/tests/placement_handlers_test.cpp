// Library drops, file drops and imports through the real dispatcher and engine, on small real
// media: lane choice, first-fit starts, ripple insertion and whole-drop rollback.
#include "morvane/core/testing/temp_home.hpp"
#include "morvane/models/persist/project_file.hpp"
#include "preview_test_support.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "worker_test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
namespace fs = std::filesystem;
using desktop::testing::import_media;
using desktop::testing::LogCapture;
using desktop::testing::WorkerState;

models::Generator solid() { return models::Generator{models::Generator::SolidColor{{255, 0, 0, 255}}}; }

models::TrackId lane(engine::Engine& engine, models::TrackKind kind = models::TrackKind::Video) {
    auto track = edit_helpers::add_track(engine, kind, 0);
    EXPECT_TRUE(track.has_value());
    return *track;
}

void add_solid(engine::Engine& engine, models::TrackId track, std::int64_t start, std::int64_t end) {
    ASSERT_TRUE(edit_helpers::add_clip(engine, track, models::ClipSource{solid()}, end - start, start));
}

// (start, end) of every clip on the lane, by start.
std::vector<std::pair<std::int64_t, std::int64_t>> spans(const engine::Engine& engine, models::TrackId track) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const models::Clip* clip : engine.project().timeline.track(track)->clips_sorted()) {
        out.emplace_back(clip->timeline.start.value, clip->timeline.start.value + clip->timeline.duration.value);
    }
    return out;
}

std::string serialised(const engine::Engine& engine) {
    auto text = models::persist::project_text(engine.project());
    EXPECT_TRUE(text.has_value());
    return text ? *text : std::string();
}

TEST(LibraryDrop, MediaLengthFollowsTheTimelineRate) {
    const struct {
        models::Rational rate;
        std::int64_t ticks;
        std::int64_t length;
    } cases[] = {{{30, 1}, 300, 240}, {{30000, 1001}, 1001, 802}, {{48, 1}, 3, 2}, {{24, 1}, 0, 1}, {{0, 1}, 50, 1}};
    for (const auto& c : cases) {
        models::MediaSource media;
        media.frame_rate = c.rate;
        media.duration = {c.ticks, c.rate};
        EXPECT_EQ(edit_helpers::media_length(media, {24, 1}), c.length) << c.rate.num << "/" << c.rate.den;
    }
}

TEST(LibraryDrop, AGeneratedDropTakesTheFirstFreeStartOnItsLane) {
    const struct {
        std::pair<std::int64_t, std::int64_t> second;
        std::int64_t placed;
    } cases[] = {{{130, 200}, 200}, {{170, 200}, 120}};
    for (const auto& c : cases) {
        WorkerState state;
        const models::TrackId track = lane(state.engine, models::TrackKind::Sticker);
        add_solid(state.engine, track, 80, 120);
        add_solid(state.engine, track, c.second.first, c.second.second);
        state.dispatch(c::DropGenerated{std::to_string(track.value), {}, std::nullopt, solid(), 100, 50, 0});
        const auto placed = spans(state.engine, track);
        EXPECT_NE(std::find(placed.begin(), placed.end(), std::pair{c.placed, c.placed + 50}), placed.end())
            << c.placed;
        ASSERT_EQ(state.engine.undo(), engine::HistoryStep::Applied);
        EXPECT_EQ(spans(state.engine, track).size(), 2u) << "one undo step";
    }
}

TEST(LibraryDrop, GeneratedDropsPickLanesPresetsAndRollBackARejectedEffect) {
    WorkerState state;
    const models::TrackId video = lane(state.engine);
    // A lane of another kind is not used: a new sticker lane is made, and a negative start is 0.
    LogCapture log("morvane_desktop::preview_worker::clip_place");
    state.dispatch(c::DropGenerated{std::to_string(video.value),
                                    {{"in", "fade_in"}, {"sideways", "fade_out"}, {"out", "no_such"}},
                                    std::nullopt,
                                    solid(),
                                    -20,
                                    0,
                                    0});
    const auto& timeline = state.engine.project().timeline;
    ASSERT_EQ(timeline.order.size(), 2u);
    const models::Track* sticker = timeline.track(timeline.order.back());
    ASSERT_EQ(sticker->kind, models::TrackKind::Sticker);
    ASSERT_EQ(sticker->clips.size(), 1u);
    const models::Clip& clip = sticker->clips.begin()->second;
    EXPECT_EQ(clip.timeline.start.value, 0);
    EXPECT_EQ(clip.timeline.duration.value, 1);
    EXPECT_EQ(clip.animation_in, models::AnimationRef{"fade_in"});
    EXPECT_EQ(clip.animation_out, std::nullopt);
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "warning preset animation skipped: unknown slot slot=sideways"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "warning preset animation skipped: unknown catalog id animation_id=no_such"),
              lines.end());

    const std::string before = serialised(state.engine);
    const std::size_t published = state.ui->projections.size();
    state.dispatch(c::DropGenerated{"", {}, std::string("no_such_effect"), solid(), 0, 24, 0});
    EXPECT_EQ(serialised(state.engine), before) << "the new lane and clip are rolled back";
    EXPECT_EQ(state.ui->projections.size(), published + 1) << "and the unchanged project is published";
}

TEST(LibraryDrop, MediaDropsChooseTheirLane) {
    WorkerState state;
    const std::string video_file = desktop::testing::colour_video("red");
    const std::string audio_file = desktop::testing::tone();
    ASSERT_TRUE(state.engine.start_new_project().has_value());
    const models::TrackId main = *state.engine.project().timeline.main_track();
    const models::MediaId video = import_media(state.engine, video_file);
    const models::MediaId audio = import_media(state.engine, audio_file);

    // Audio named onto a video lane goes to a new audio lane.
    state.dispatch(c::DropMedia{std::to_string(audio.value), std::to_string(main.value), 10, 0, false});
    EXPECT_TRUE(state.engine.project().timeline.track(main)->clips.empty());
    ASSERT_EQ(state.engine.project().timeline.order.size(), 2u);

    // No lane named: the empty main lane, at the wanted start; then, the main lane taken, a new one.
    state.dispatch(c::DropMedia{std::to_string(video.value), "", 7, 0, false});
    EXPECT_EQ(spans(state.engine, main), (std::vector<std::pair<std::int64_t, std::int64_t>>{{7, 55}}));
    state.dispatch(c::DropMedia{std::to_string(video.value), "", 7, 0, false});
    EXPECT_EQ(state.engine.project().timeline.order.size(), 3u);
    EXPECT_EQ(spans(state.engine, main).size(), 1u);

    // Ripple insert on the main lane at exactly the start; inside a clip it fails and rolls back.
    state.dispatch(c::DropMedia{std::to_string(video.value), std::to_string(main.value), 7, 0, true});
    EXPECT_EQ(spans(state.engine, main), (std::vector<std::pair<std::int64_t, std::int64_t>>{{7, 55}, {55, 103}}));
    const std::string before = serialised(state.engine);
    state.dispatch(c::DropMedia{std::to_string(video.value), std::to_string(main.value), 30, 0, true});
    EXPECT_EQ(serialised(state.engine), before);

    LogCapture log("morvane_desktop::preview_worker::clip_place");
    state.dispatch(c::DropMedia{"abc", "", 0, 0, false});
    state.dispatch(c::DropMedia{"999", "", 0, 0, false});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"error drop ignored: unparsable media id media=abc",
                                                     "error drop ignored: media not in pool media_id=999"}));
}

TEST(LibraryDrop, CommitProjectNameRecordsOnlyAChange) {
    WorkerState state;
    const std::string name = state.engine.project().name;
    state.dispatch(c::CommitProjectName{name});
    EXPECT_TRUE(state.ui->projections.empty());
    EXPECT_EQ(state.engine.undo(), engine::HistoryStep::None) << "no undo step";
    state.dispatch(c::CommitProjectName{"Holiday"});
    EXPECT_EQ(state.engine.project().name, "Holiday");
    EXPECT_EQ(state.ui->projections.size(), 1u);
}

struct FileDrop : ::testing::Test {
    WorkerState state;
    std::string long_video = desktop::testing::colour_video("red", "64x36", 2);    // 48 ticks
    std::string short_video = desktop::testing::colour_video("blue", "64x36", 1);  // 24 ticks
    models::TrackId main;

    void SetUp() override {
        ASSERT_TRUE(state.engine.start_new_project().has_value());
        main = *state.engine.project().timeline.main_track();
        const models::MediaId held = import_media(state.engine, desktop::testing::colour_video("green", "64x36", 2));
        ASSERT_TRUE(state.engine.apply(engine::cmd::AddClip{main, held, {{0, {24, 1}}, {30, {24, 1}}}, {30, {24, 1}}}));
    }
};

TEST_F(FileDrop, WithoutTheMagnetFilesQueueAfterTheLanesClips) {
    state.magnet = false;
    state.dispatch(c::DropFiles{{long_video, short_video}, std::pair<std::int64_t, std::int64_t>{0, 10}});
    EXPECT_EQ(spans(state.engine, main),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{30, 60}, {60, 108}, {108, 132}}));
    ASSERT_EQ(state.engine.undo(), engine::HistoryStep::Applied);
    EXPECT_EQ(spans(state.engine, main).size(), 1u) << "one undo step";
}

TEST_F(FileDrop, WithTheMagnetOnTheMainLaneFilesRippleIn) {
    state.dispatch(c::DropFiles{{long_video, short_video}, std::pair<std::int64_t, std::int64_t>{0, 10}});
    EXPECT_EQ(spans(state.engine, main),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{30, 78}, {78, 102}, {102, 132}}));
}

TEST_F(FileDrop, AFileThatIsNoMediaIsSkippedAndAudioGoesToAnAudioLane) {
    core::testing::TempDir dir;
    const fs::path junk = dir.path() / "notes.mp4";
    core::testing::write_file(junk, "not a video");
    LogCapture log("morvane_desktop::preview_worker::import_drop");
    state.magnet = false;
    state.dispatch(
        c::DropFiles{{desktop::testing::tone(), junk, short_video}, std::pair<std::int64_t, std::int64_t>{0, 0}});
    const auto& timeline = state.engine.project().timeline;
    EXPECT_EQ(spans(state.engine, main), (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 24}, {30, 60}}));
    ASSERT_EQ(timeline.order.size(), 2u);
    const models::Track* audio = timeline.track(timeline.order.front());
    if (audio->kind != models::TrackKind::Audio) {
        audio = timeline.track(timeline.order.back());
    }
    EXPECT_EQ(audio->kind, models::TrackKind::Audio);
    EXPECT_EQ(audio->clips.size(), 1u);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.starts_with("error drop import failed, file skipped: "); }),
              1);
    EXPECT_EQ(state.ui->projections.size(), 1u);
}

TEST_F(FileDrop, WithoutAPositionFilesAreOnlyImported) {
    const std::size_t pool = state.engine.project().media_pool.size();
    state.dispatch(c::DropFiles{{long_video, short_video}, std::nullopt});
    EXPECT_EQ(state.engine.project().media_pool.size(), pool + 2);
    EXPECT_EQ(spans(state.engine, main).size(), 1u);
    EXPECT_EQ(state.ui->projections.size(), 2u) << "one publish per import";

    auto [reply, answer] = core::reply_channel<std::expected<PooledMedia, std::string>>();
    state.dispatch(c::ImportMediaWithReply{{std::move(reply), RequestClaim::make()}, "/no/such/file.mp4"});
    const auto result = answer.recv();
    ASSERT_TRUE(result && !result->has_value());
    EXPECT_TRUE(result->error().starts_with("import failed for /no/such/file.mp4: "));
}

}  // namespace
