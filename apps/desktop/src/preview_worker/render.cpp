#include "preview_worker/render.hpp"

#include "morvane/core/log.hpp"
#include "morvane/render/renderer.hpp"

#include <chrono>
#include <cmath>
#include <utility>

namespace morvane::desktop::render {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::render"); }

bool has_live_override(const engine::Engine& engine) {
    return engine.transform_override.has_value() || engine.look_override().has_value() ||
           engine.preview_override().has_value();
}

}  // namespace

std::optional<FramePixels> obtain_frame(engine::Engine& engine, const FrameTarget& target, std::int64_t tick,
                                        bool hurry) {
    const PreviewSize size = target.fit.render_size();
    const bool cacheable = !hurry && !has_live_override(engine);
    const FrameKey key{tick, engine.revision(), size.width, size.height};
    if (cacheable) {
        if (auto hit = target.cache.find(key)) {
            return hit;
        }
    }

    const auto started = target.clock.now();
    // A fresh image per render: frames already handed to the cache or the UI are never written.
    core::RgbaImage image;
    auto rendered =
        engine.render_frame_into_fitted(models::RationalTime{tick, target.rate}, size.width, size.height, hurry, image);
    if (!rendered) {
        log()->error("preview frame failed: {} tick={}", rendered.error().message(), tick);
        return std::nullopt;
    }
    const double elapsed_ms = std::chrono::duration<double, std::milli>(target.clock.now() - started).count();
    // The scene renderer times its own raster and composite work; another renderer is timed whole.
    double composite_ms = elapsed_ms;
    if (const auto* scene = dynamic_cast<const morvane::render::Renderer*>(&engine.renderer())) {
        composite_ms = scene->timings().raster_ms + scene->timings().composite_ms;
    }
    target.fit.record_composite_ms(composite_ms, target.clock.now());
    if (elapsed_ms > 250.0) {
        log()->warn("slow preview render: {} ms tick={} bound={}x{} tier={}", std::llround(elapsed_ms), tick,
                    size.width, size.height, target.fit.tier());
    } else {
        log()->debug("preview render: {:.1f} ms tick={} bound={}x{}", elapsed_ms, tick, size.width, size.height);
    }

    auto frame = std::make_shared<const core::RgbaImage>(std::move(image));
    if (cacheable) {
        target.cache.insert(key, frame);
    }
    return frame;
}

void deliver_frame(engine::Engine& engine, const FrameTarget& target, std::int64_t tick, bool hurry, WorkerUi& ui) {
    auto frame = obtain_frame(engine, target, tick, hurry);
    if (!frame) {
        return;
    }
    if (auto posted = ui.preview_frame(std::move(*frame)); !posted) {
        log()->error("failed to deliver preview frame to UI: {}", posted.error());
    }
}

}  // namespace morvane::desktop::render
