// A finished proxy reaching the worker, and the maintenance hand-off, through the real dispatcher.
#include "preview_test_support.hpp"
#include "worker_test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
using desktop::testing::LogCapture;
using desktop::testing::WorkerState;

void fill_cache(WorkerState& state) {
    state.cache.insert({0, 0, 1, 1}, std::make_shared<const core::RgbaImage>(core::RgbaImage::make(1, 1)));
}

TEST(ProxyBinding, OnlyAProxyOfTheMediaAsItStillIsIsBound) {
    WorkerState state;
    const std::filesystem::path file = desktop::testing::colour_video("red");
    const models::MediaId media = desktop::testing::import_media(state.engine, file);
    const std::filesystem::path stored = state.engine.project().media(media)->path;
    const std::filesystem::path spelled = stored.parent_path() / "." / stored.filename();

    LogCapture log("morvane_desktop::preview_worker::proxy");
    fill_cache(state);
    state.dispatch(c::BindProxy{models::MediaId{media.value + 40}, stored, "/p.mp4"});
    state.dispatch(c::BindProxy{media, "/elsewhere/red.mp4", "/p.mp4"});
    EXPECT_EQ(state.cache.stats().entries, 1u);
    state.dispatch(c::BindProxy{media, spelled, "/p.mp4"});
    EXPECT_EQ(state.cache.stats().entries, 0u);
    const std::string id = std::to_string(media.value);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"info proxy ignored: media left the pool while it generated media=" +
                                            std::to_string(media.value + 40),
                                        "info proxy ignored: media was relinked while it generated media=" + id,
                                        "info preview proxy bound media=" + id + " proxy=/p.mp4"}));
}

TEST(ProxyBinding, MaintenanceHandsOverACopyAndRefreshesOnlyOnTheGoAhead) {
    for (const bool go : {false, true}) {
        WorkerState state;
        fill_cache(state);
        auto [reply, copy] = core::reply_channel<models::Project>();
        auto [go_ahead, received] = core::channel<bool>();
        std::thread requester([&, copy = std::move(copy), go_ahead = std::move(go_ahead)]() mutable {
            const auto project = copy.recv();
            EXPECT_TRUE(project.has_value());
            (void)go_ahead.send(go);
        });
        state.dispatch(c::ProjectMaintenance{{std::move(reply), RequestClaim::make()}, std::move(received)});
        requester.join();
        EXPECT_EQ(state.cache.stats().entries, go ? 0u : 1u);
    }
}

}  // namespace
