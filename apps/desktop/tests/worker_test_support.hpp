// Test support for the preview worker: a UI stand-in that records what the worker posts (the UI
// side is built with the application), a log capture, and an engine over the real renderer.
#pragma once

#include "morvane/core/testing/log_capture.hpp"
#include "morvane/engine/engine.hpp"
#include "morvane/render/renderer.hpp"
#include "preview_worker/dispatch.hpp"
#include "preview_worker/project_view.hpp"
#include "preview_worker/publish.hpp"
#include "preview_worker/ui_link.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::desktop::testing {

// Records every post; with `refusal` set, refuses each post with that text as a UI loop that has
// ended would.
class RecordingUi final : public WorkerUi {
public:
    std::optional<std::string> refusal;

    Result preview_frame(FramePixels frame) override {
        return record([&] { frames.push_back(std::move(frame)); });
    }
    Result gesture_sprites(engine::GestureSprites) override {
        return record([&] { ++sprite_posts; });
    }
    Result gesture_frame(FramePixels frame, bool) override {
        return record([&] { frames.push_back(std::move(frame)); });
    }
    Result clear_gesture_sprites() override {
        return record([&] { ++sprite_clears; });
    }
    Result bump_keyframe_epoch() override {
        return record([&] { ++keyframe_epochs; });
    }
    Result projection(ProjectionSnapshot snapshot) override {
        return record([&] {
            state.apply(snapshot);
            projections.push_back(std::move(snapshot));
        });
    }
    Result bump_session_epoch() override {
        return record([&] { ++session_epochs; });
    }
    Result session_error(std::string text) override {
        return record([&] { session_errors.push_back(std::move(text)); });
    }
    Result export_status(::morvane::render::ExportStatus status) override {
        return record([&] { export_statuses.push_back(std::move(status)); });
    }
    // Copies of what was posted so far; the export thread posts while the test reads.
    std::vector<::morvane::render::ExportStatus> exports() {
        std::lock_guard lock(mutex_);
        return export_statuses;
    }

    std::vector<FramePixels> frames;
    std::vector<ProjectionSnapshot> projections;
    ProjectionState state;
    std::vector<std::string> session_errors;
    std::vector<::morvane::render::ExportStatus> export_statuses;
    int sprite_posts = 0;
    int sprite_clears = 0;
    int keyframe_epochs = 0;
    int session_epochs = 0;

private:
    template <class Body>
    Result record(Body&& body) {
        std::lock_guard lock(mutex_);
        if (refusal) {
            return std::unexpected(*refusal);
        }
        body();
        return {};
    }
    std::mutex mutex_;
};

inline UiLink link_to(std::shared_ptr<RecordingUi> ui) { return UiLink{std::move(ui), std::nullopt, std::nullopt}; }

using core::testing::LogCapture;

// An engine with the scene renderer on this machine's device; fails the test without one.
inline engine::Engine make_engine() {
    auto made = engine::Engine::make(100, ::morvane::render::Renderer::factory());
    if (!made) {
        ADD_FAILURE() << made.error().message();
        std::abort();
    }
    return std::move(*made);
}

// The file's new pool entry; fails the test when the engine does not take it.
inline models::MediaId import_media(engine::Engine& engine, const std::filesystem::path& file) {
    auto imported = engine.apply(engine::cmd::ImportMedia{file});
    EXPECT_TRUE(imported.has_value()) << file;
    const auto* outcome = imported ? std::get_if<engine::ApplyOutcome::Imported>(&imported->value) : nullptr;
    return outcome != nullptr ? outcome->media : models::MediaId{};
}

// The worker's loop state around an engine, as the dispatcher hands it to the handlers.
struct LoopState {
    explicit LoopState(engine::Engine made) : engine(std::move(made)) {}

    engine::Engine engine;
    std::shared_ptr<RecordingUi> ui = std::make_shared<RecordingUi>();
    UiLink link = link_to(ui);
    std::optional<ClipboardBlock> clipboard;
    bool magnet = true;
    bool linkage = true;
    FrameFit fit{core::Clock::steady().now()};
    FrameCache cache;
    bool gesture_active = false;
    std::shared_ptr<ExportSlots> slots = std::make_shared<ExportSlots>();

    WorkerContext ctx() {
        return WorkerContext{engine,
                             clipboard,
                             magnet,
                             linkage,
                             engine.project().timeline.frame_rate,
                             fit,
                             cache,
                             core::Clock::steady(),
                             gesture_active,
                             slots,
                             link};
    }
    void dispatch(PreviewCommand command) {
        WorkerContext context = ctx();
        dispatch::dispatch(context, std::move(command));
    }
};

// A loop state over a fresh engine.
struct WorkerState : LoopState {
    WorkerState() : LoopState(make_engine()) {}
};

}  // namespace morvane::desktop::testing
