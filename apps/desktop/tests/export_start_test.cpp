// Starting an export from the worker: the output size and rate, the refusal of a second job and a
// real export of a short timeline on this machine's renderer.
#include "morvane/core/testing/temp_home.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "worker_test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
using desktop::testing::WorkerState;

TEST(ExportStart, SettingsFollowTheCanvasAndTheRequest) {
    models::Project project;
    project.timeline.frame_rate = {30000, 1001};
    const models::CanvasSize canvas = project.canvas_size();
    ASSERT_EQ(canvas, (models::CanvasSize{1920, 1080}));
    const struct {
        std::optional<std::uint32_t> height, fps;
        ::morvane::render::ExportSettings settings;
    } cases[] = {
        {std::nullopt, std::nullopt, {1920, 1080, 30000, 1001}},
        {721, 25, {1282, 720, 25, 1}},
        {1, std::nullopt, {2, 2, 30000, 1001}},
    };
    for (const auto& c : cases) {
        const ::morvane::render::ExportSettings got = export_job::export_settings(project, c.height, c.fps);
        EXPECT_EQ(std::tie(got.width, got.height, got.num, got.den),
                  std::tie(c.settings.width, c.settings.height, c.settings.num, c.settings.den));
    }
}

TEST(ExportStart, ASecondJobIsRefusedAndAShortTimelineIsWritten) {
    core::testing::TempDir dir;
    WorkerState state;
    ASSERT_TRUE(state.engine.start_new_project().has_value());
    auto track = edit_helpers::add_track(state.engine, models::TrackKind::Sticker, 0);
    ASSERT_TRUE(track.has_value());
    ASSERT_TRUE(edit_helpers::add_clip(state.engine, *track,
                                       models::ClipSource{models::Generator{models::Generator::SolidColor{}}}, 6, 0));

    state.slots->running = true;
    state.dispatch(c::StartExport{dir.path() / "refused.mp4", 36, std::nullopt});
    EXPECT_TRUE(state.ui->exports().empty());
    state.slots->running = false;

    state.slots->cancel = true;  // left over from an earlier job
    const auto out = dir.path() / "out.mp4";
    state.dispatch(c::StartExport{out, 36, std::nullopt});
    for (int i = 0; i < 600 && state.slots->running; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(state.slots->running) << "the job ended";
    const auto posted = state.ui->exports();
    ASSERT_GE(posted.size(), 2u);
    EXPECT_EQ(posted.front(), (::morvane::render::ExportStatus{"", 0, 0, true, false, false}));
    EXPECT_TRUE(posted.back().succeeded) << posted.back().message;
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "refused.mp4"));
}

}  // namespace
