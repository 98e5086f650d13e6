// Canvas drags: the three images the UI moves by itself while a clip is dragged, and the real
// frame that ends the drag.
#include "morvane/core/log.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/handlers.hpp"

#include <chrono>
#include <utility>

namespace morvane::desktop::render {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::render"); }

double elapsed_ms(const core::Clock& clock, core::Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(clock.now() - since).count();
}

}  // namespace

void begin_transform_gesture(WorkerContext& ctx, command::BeginTransformGesture&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("begin transform gesture ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    overrides::drop_other_clips_overrides(ctx.engine, *clip);
    const models::Clip* found = ctx.engine.project().clip(*clip);
    const models::Generator* generated = found != nullptr ? found->content.generated() : nullptr;
    if (generated != nullptr && std::holds_alternative<models::Generator::Text>(generated->value)) {
        ctx.gesture_active = false;
        clear_gesture_sprites(ctx);
        log()->debug("text gesture using live frame preview clip_id={} tick={}", clip->value, cmd.tick);
        return;
    }
    const PreviewSize size = ctx.fit.render_size();
    const auto started = ctx.clock.now();
    auto sprites =
        ctx.engine.render_gesture_sprites(*clip, models::RationalTime{cmd.tick, ctx.rate}, size.width, size.height);
    if (!sprites) {
        log()->error("gesture frame render failed: {} clip_id={} tick={}", sprites.error().message(), clip->value,
                     cmd.tick);
        ctx.gesture_active = false;
        return;
    }
    if (!*sprites) {
        log()->debug("gesture sprite unavailable; using override path clip_id={} tick={}", clip->value, cmd.tick);
        ctx.gesture_active = false;
        return;
    }
    ctx.fit.record_composite_ms(elapsed_ms(ctx.clock, started), ctx.clock.now());
    ctx.gesture_active = true;
    if (auto posted = ctx.ui().gesture_sprites(std::move(**sprites)); !posted) {
        log()->error("failed to deliver gesture frames to UI: {}", posted.error());
        ctx.gesture_active = false;
    }
}

void gesture_frame(WorkerContext& ctx, std::int64_t tick) {
    const bool was_active = std::exchange(ctx.gesture_active, false);
    const PreviewSize size = ctx.fit.render_size();
    const auto started = ctx.clock.now();
    auto frame = ctx.engine.render_preview_frame(models::RationalTime{tick, ctx.rate}, size.width, size.height);
    if (!frame) {
        if (was_active) {
            clear_gesture_sprites(ctx);
        }
        log()->error("preview frame failed: {} tick={}", frame.error().message(), tick);
        return;
    }
    ctx.fit.record_composite_ms(elapsed_ms(ctx.clock, started), ctx.clock.now());
    auto pixels = std::make_shared<const core::RgbaImage>(std::move(*frame));
    if (auto posted = ctx.ui().gesture_frame(std::move(pixels), was_active); !posted) {
        log()->error("failed to deliver preview frame to UI: {}", posted.error());
    }
}

bool end_transform_gesture(WorkerContext& ctx) {
    if (ctx.gesture_active) {
        ctx.gesture_active = false;
        clear_gesture_sprites(ctx);
    }
    const bool dropped = ctx.engine.transform_override.has_value();
    ctx.engine.transform_override.reset();
    return dropped;
}

}  // namespace morvane::desktop::render
