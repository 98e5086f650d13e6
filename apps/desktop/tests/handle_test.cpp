#include "preview_worker/handle.hpp"

#include "worker_test_support.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

namespace {

using namespace morvane;
using namespace morvane::desktop;
using desktop::testing::RecordingUi;

TEST(PreviewWorkerHandle, SpawnsAWorkerThatAnswersAndEndsWithItsLastSender) {
    auto ui = std::make_shared<RecordingUi>();
    auto handle =
        PreviewWorkerHandle::spawn(100, desktop::testing::link_to(ui), ::morvane::render::Renderer::factory());
    ASSERT_TRUE(handle.has_value()) << handle.error();
    EXPECT_EQ(handle->ready(), (PreviewWorkerReady{0, models::Rational{24, 1}}));

    handle->send(command::SetProjectRules{"rules"});
    const auto snapshot = handle->project_snapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->metadata.agent_rules, "rules") << "commands are handled in the order sent";

    handle->join();
    handle->send(command::SetProjectRules{"after the end"});  // silently dropped
    handle->set_speed_curve("1", "normal");
    EXPECT_EQ(handle->project_snapshot(), std::nullopt);
}

TEST(PreviewWorkerHandle, PassesOnTheWorkersStartUpFailure) {
    const engine::RendererFactory no_device = [] {
        return std::expected<std::unique_ptr<engine::Renderer>, engine::RenderError>(
            std::unexpected(engine::RenderError{"no Vulkan device"}));
    };
    desktop::testing::LogCapture log("morvane_desktop::preview_worker::worker_loop");
    auto handle =
        PreviewWorkerHandle::spawn(100, desktop::testing::link_to(std::make_shared<RecordingUi>()), no_device);
    ASSERT_FALSE(handle.has_value());
    const engine::EngineError error = engine::RenderError{"no Vulkan device"};
    EXPECT_EQ(handle.error(), error.message());
    EXPECT_EQ(log.lines().back(), "error preview worker exited: " + error.message());
}

TEST(PreviewWorkerHandle, AWorkerThatEndsBeforeItsReportFailsTheSpawn) {
    // The thread ends while the engine is built, as a killed one would.
    const engine::RendererFactory ends_the_thread =
        []() -> std::expected<std::unique_ptr<engine::Renderer>, engine::RenderError> { ::pthread_exit(nullptr); };
    auto handle =
        PreviewWorkerHandle::spawn(100, desktop::testing::link_to(std::make_shared<RecordingUi>()), ends_the_thread);
    ASSERT_FALSE(handle.has_value());
    EXPECT_EQ(handle.error(), "receiving on an empty and disconnected channel");
}

}  // namespace
