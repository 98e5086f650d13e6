#include "morvane/render/renderer.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/publish.hpp"
#include "preview_worker/render.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace morvane;
using namespace morvane::desktop;

// Takes what is posted and drops it, as a UI loop that keeps up would.
class DiscardingUi final : public WorkerUi {
public:
    Result preview_frame(FramePixels) override { return {}; }
    Result gesture_sprites(engine::GestureSprites) override { return {}; }
    Result gesture_frame(FramePixels, bool) override { return {}; }
    Result clear_gesture_sprites() override { return {}; }
    Result bump_keyframe_epoch() override { return {}; }
    Result projection(ProjectionSnapshot snapshot) override {
        benchmark::DoNotOptimize(snapshot);
        return {};
    }
    Result bump_session_epoch() override { return {}; }
    Result session_error(std::string) override { return {}; }
    Result export_status(::morvane::render::ExportStatus) override { return {}; }
};

models::Generator content(int i) {
    if (i % 4 == 3) {
        models::Generator::Text text;
        text.content = "Title " + std::to_string(i);
        return models::Generator{text};
    }
    models::Generator::Shape shape;
    if (i % 2 == 0) {
        shape.shape.kind = models::ShapeKind::Ellipse{};
    }
    shape.rgba = models::ColorParam::constant(models::Rgba{static_cast<std::uint8_t>(i), 90, 200, 255});
    shape.width = models::ScalarParam::constant(300.0f + static_cast<float>(i % 7) * 40.0f);
    shape.height = models::ScalarParam::constant(200.0f);
    return models::Generator{shape};
}

// 1,000 generated clips of 48 frames at 30 fps on a 16:9 canvas: three lanes of shapes and one of
// titles, so four clips show at any time and every publish measures 1,000 clips, 250 of them text.
struct Project1000 {
    engine::Engine engine;
    std::vector<models::ClipId> clips;

    Project1000() : engine(make()) {
        std::vector<models::TrackId> lanes;
        for (int lane = 0; lane < 4; ++lane) {
            const auto kind = lane == 3 ? models::TrackKind::Text : models::TrackKind::Sticker;
            lanes.push_back(*edit_helpers::add_track(engine, kind, 0));
        }
        for (int i = 0; i < 1000; ++i) {
            auto clip = edit_helpers::add_clip(engine, lanes[static_cast<std::size_t>(i % 4)],
                                               models::ClipSource{content(i)}, 48, (i / 4) * 48);
            if (!clip) {
                throw std::runtime_error(clip.error());
            }
            clips.push_back(*clip);
        }
        (void)engine.apply(engine::cmd::SetCanvas{models::CanvasAspect::Wide16x9, {20, 20, 20}});
    }

    static engine::Engine make() {
        auto project = models::Project::make("bench", 30, 1);
        auto made = engine::Engine::with_project(100, std::move(*project), ::morvane::render::Renderer::factory());
        if (!made) {
            throw std::runtime_error(made.error().message());
        }
        return std::move(*made);
    }
};

// Per iteration: one transform edit of a clip on screen, the projection published (two project
// copies, measuring every generated clip, the missing-media check), then the frame rendered at
// `width` x `height` as the worker does for a viewport of that size.
void edit_publish_render(benchmark::State& state, std::uint32_t width, std::uint32_t height) {
    Project1000 project;
    const UiLink link{std::make_shared<DiscardingUi>(), std::nullopt, std::nullopt};
    FrameFit fit(core::Clock::steady().now());
    fit.set_viewport(width, height);
    FrameCache cache;
    const desktop::render::FrameTarget target{models::Rational{30, 1}, fit, cache, core::Clock::steady()};
    const std::int64_t tick = 240 * 48 + 10;  // inside the 240th group of four clips
    const models::ClipId shown = project.clips[960];
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 0.3f ? -0.3f : x + 0.01f;
        models::TransformSample sample;
        sample.position_x = x;
        auto edited = edit_helpers::apply_edit(project.engine, engine::cmd::SetClipTransform{shown, sample, {}});
        if (!edited) {
            state.SkipWithError(edited.error().c_str());
            break;
        }
        publish::publish_projection(project.engine, link);
        auto frame = desktop::render::obtain_frame(project.engine, target, tick, false);
        if (!frame) {
            state.SkipWithError("render failed");
            break;
        }
        benchmark::DoNotOptimize(frame);
    }
    state.counters["frame_w"] = fit.render_size().width;
    state.counters["frame_h"] = fit.render_size().height;
    state.counters["tier"] = fit.tier();
}

void BM_EditToPreview_Viewport1080p(benchmark::State& state) { edit_publish_render(state, 1920, 1080); }
BENCHMARK(BM_EditToPreview_Viewport1080p)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The publish alone, to show its share.
void BM_PublishProjection(benchmark::State& state) {
    Project1000 project;
    const UiLink link{std::make_shared<DiscardingUi>(), std::nullopt, std::nullopt};
    for (auto _ : state) {
        publish::publish_projection(project.engine, link);
    }
}
BENCHMARK(BM_PublishProjection)->Unit(benchmark::kMillisecond);

}  // namespace
