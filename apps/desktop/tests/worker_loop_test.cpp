#include "preview_worker/worker_loop.hpp"

#include "morvane/core/testing/temp_home.hpp"
#include "worker_test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace morvane;
using namespace morvane::desktop;
using namespace std::chrono_literals;
using desktop::testing::RecordingUi;

// A started loop on a hand-moved clock, with the test holding the command sender.
struct Rig {
    core::ManualClock clock;
    std::shared_ptr<RecordingUi> ui = std::make_shared<RecordingUi>();
    std::optional<core::Sender<PreviewCommand>> commands;
    std::optional<WorkerLoop> loop;
    std::optional<PreviewWorkerStartup> startup;

    Rig() {
        auto [sender, receiver] = core::channel<PreviewCommand>();
        auto [reply, report] = core::reply_channel<PreviewWorkerStartup>();
        commands.emplace(std::move(sender));
        auto started =
            WorkerLoop::start(WorkerInputs{std::move(receiver), std::move(reply), 100, desktop::testing::link_to(ui),
                                           ::morvane::render::Renderer::factory(), &clock});
        if (started) {
            loop.emplace(std::move(*started));
        }
        startup = report.recv();
    }

    void send(PreviewCommand command) { commands->send(std::move(command)); }
};

TEST(WorkerLoop, ReportsTheEmptyProjectAndPublishesItOnce) {
    Rig rig;
    ASSERT_TRUE(rig.loop.has_value());
    ASSERT_TRUE(rig.startup.has_value() && rig.startup->has_value());
    EXPECT_EQ(**rig.startup, (PreviewWorkerReady{0, models::Rational{24, 1}}));
    ASSERT_EQ(rig.ui->projections.size(), 1u);
    EXPECT_EQ(rig.ui->state.projection_revision, 1);
    EXPECT_FALSE(rig.ui->state.project_has_file);
}

TEST(WorkerLoop, TenQueuedFramesRenderTheLastHurriedThenInFull250msLater) {
    Rig rig;
    for (std::int64_t tick = 1; tick <= 10; ++tick) {
        rig.send(command::RenderFrame{tick});
    }
    const auto start = rig.clock.now();
    ASSERT_TRUE(rig.loop->pass());
    EXPECT_EQ(rig.ui->frames.size(), 1u) << "one render for the burst";
    EXPECT_EQ(rig.loop->current_frame(), 10);
    EXPECT_EQ(rig.loop->cache().stats().entries, 0u) << "a hurried frame is not cached";
    ASSERT_TRUE(rig.loop->has_deadline());

    ASSERT_TRUE(rig.loop->pass());
    EXPECT_EQ(rig.clock.now(), start + 250ms);
    EXPECT_EQ(rig.ui->frames.size(), 2u);
    EXPECT_EQ(rig.loop->cache().stats().entries, 1u) << "the full render of frame 10 went into the cache";
    EXPECT_FALSE(rig.loop->has_deadline());
}

TEST(WorkerLoop, RendersAheadOnlyForForwardStepsOfOneToEight) {
    Rig rig;
    // 0 -> 10 (a step of 10) renders nothing ahead, 10 -> 12 renders 14 ahead, 12 -> 21 (9) and
    // 21 -> 20 (backward) render nothing ahead, and the repeated 20 is a cache hit.
    for (const std::int64_t to : {10, 12, 21, 20, 20}) {
        rig.send(command::RenderFrame{to});
        ASSERT_TRUE(rig.loop->pass());
        EXPECT_FALSE(rig.loop->has_deadline());
    }
    auto& cache = rig.loop->cache();
    const auto size = rig.loop->fit().render_size();
    const std::uint64_t revision = rig.loop->engine().revision();
    for (const std::int64_t tick : {10, 12, 14, 21, 20}) {
        EXPECT_TRUE(cache.find({tick, revision, size.width, size.height})) << tick;
    }
    EXPECT_EQ(cache.stats().entries, 5u) << "nothing else was rendered ahead";
    ASSERT_EQ(rig.ui->frames.size(), 5u) << "every request posts, the repeated one from the cache";
    EXPECT_EQ(rig.ui->frames[3], rig.ui->frames[4]) << "a cache hit posts the same pixels";
}

TEST(WorkerLoop, ResizeRoundsTheViewportAndRendersOnlyOnAChange) {
    Rig rig;
    rig.send(command::ResizeViewport{1, 1});
    ASSERT_TRUE(rig.loop->pass());
    EXPECT_EQ(rig.loop->fit().viewport_width(), 64u);
    EXPECT_EQ(rig.loop->fit().viewport_height(), 64u);
    ASSERT_EQ(rig.ui->frames.size(), 1u);
    EXPECT_EQ(rig.ui->frames[0]->width, 64u);
    rig.send(command::ResizeViewport{64, 64});
    ASSERT_TRUE(rig.loop->pass());
    EXPECT_EQ(rig.ui->frames.size(), 1u) << "the same size renders nothing";
}

TEST(WorkerLoop, SavesThreeHundredMillisecondsAfterTheLastEdit) {
    core::testing::TempDir dir;
    Rig rig;
    const auto file = dir.path() / "p.morvane";
    ASSERT_TRUE(rig.loop->engine().apply(engine::cmd::SaveProject{file}));
    const auto start = rig.clock.now();

    rig.send(command::SetProjectRules{"first"});
    ASSERT_TRUE(rig.loop->pass());
    ASSERT_EQ(rig.loop->autosave_deadline(), start + 300ms);
    EXPECT_FALSE(rig.loop->engine().is_saved());

    rig.clock.advance(200ms);
    rig.send(command::SetProjectRules{"second"});
    ASSERT_TRUE(rig.loop->pass());
    EXPECT_EQ(rig.loop->autosave_deadline(), start + 500ms) << "a later edit pushes the save back";
    EXPECT_FALSE(rig.loop->engine().is_saved());

    ASSERT_TRUE(rig.loop->pass());
    EXPECT_EQ(rig.clock.now(), start + 500ms);
    EXPECT_TRUE(rig.loop->engine().is_saved());
    EXPECT_FALSE(rig.loop->autosave_deadline().has_value());
}

TEST(WorkerLoop, AnEditDrainedBehindAFrameRequestArmsTheAutosave) {
    core::testing::TempDir dir;
    Rig rig;
    ASSERT_TRUE(rig.loop->engine().apply(engine::cmd::SaveProject{dir.path() / "p.morvane"}));
    rig.send(command::RenderFrame{3});
    rig.send(command::SetProjectRules{"rules"});
    ASSERT_TRUE(rig.loop->pass());
    EXPECT_EQ(rig.loop->engine().project().metadata.agent_rules, "rules");
    EXPECT_TRUE(rig.loop->autosave_deadline().has_value());
}

TEST(WorkerLoop, APendingSaveIsMadeWhenTheLastSenderGoes) {
    core::testing::TempDir dir;
    Rig rig;
    const auto file = dir.path() / "p.morvane";
    ASSERT_TRUE(rig.loop->engine().apply(engine::cmd::SaveProject{file}));
    const auto before = std::filesystem::last_write_time(file);
    rig.send(command::SetProjectRules{"unsaved"});
    rig.commands.reset();
    ASSERT_TRUE(rig.loop->pass());
    EXPECT_FALSE(rig.loop->pass()) << "the channel closed";
    EXPECT_TRUE(rig.loop->engine().is_saved());
    EXPECT_NE(std::filesystem::last_write_time(file), before);
}

TEST(WorkerLoop, EndingAGestureWithoutSpritesDoesNothing) {
    Rig rig;
    rig.send(command::EndTransformGesture{});
    ASSERT_TRUE(rig.loop->pass());
    EXPECT_EQ(rig.ui->sprite_clears, 0);
    EXPECT_TRUE(rig.ui->frames.empty());
}

TEST(WorkerLoop, AFailedPublishIsLoggedAndTheWorkerGoesOn) {
    desktop::testing::LogCapture log("morvane_desktop::preview_worker::publish");
    Rig rig;
    rig.ui->refusal = "the event loop is not running";
    rig.send(command::SetProjectRules{"x"});
    ASSERT_TRUE(rig.loop->pass());
    EXPECT_EQ(log.lines().back(), "error failed to publish project projection to UI: the event loop is not running");
    rig.ui->refusal.reset();
    rig.send(command::SetProjectRules{"y"});
    ASSERT_TRUE(rig.loop->pass());
    EXPECT_EQ(rig.ui->projections.back().project.metadata.agent_rules, "y");
}

}  // namespace
