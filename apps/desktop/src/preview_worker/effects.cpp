#include "morvane/core/log.hpp"
#include "morvane/models/effect.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <optional>

namespace morvane::desktop::effects {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::effects"); }

// One edit as one undo step: published when the engine takes it, logged either way. `fields`
// ends every line.
bool apply_one(WorkerContext& ctx, engine::EditCommand edit, std::string_view done, std::string_view failed,
               const std::string& fields) {
    if (auto applied = ctx.engine.apply(std::move(edit)); !applied) {
        log()->error("{}{} {}", failed, applied.error().message(), fields);
        return false;
    }
    log()->info("{} {}", done, fields);
    publish::publish_projection(ctx.engine, ctx.link);
    return true;
}

std::optional<models::ClipId> clip_or_log(const std::string& text, std::string_view command) {
    const auto clip = parse_id<models::ClipId>(text);
    if (!clip) {
        log()->error("{} ignored: unparsable clip id clip={}", command, text);
    }
    return clip;
}

std::string id(models::ClipId clip) { return std::to_string(clip.value); }

}  // namespace

void add_effect(WorkerContext& ctx, command::AddEffect&& cmd) {
    if (const auto clip = clip_or_log(cmd.clip_id, "add-effect")) {
        const std::string fields = "clip_id=" + id(*clip) + " effect_id=" + cmd.effect_id;
        apply_one(ctx, engine::cmd::AddEffect{*clip, cmd.effect_id}, "added effect", "add effect failed: ", fields);
    }
}

void remove_effect(WorkerContext& ctx, command::RemoveEffect&& cmd) {
    if (const auto clip = clip_or_log(cmd.clip_id, "remove-effect")) {
        const std::string fields = "clip_id=" + id(*clip) + " index=" + std::to_string(cmd.index);
        apply_one(ctx, engine::cmd::RemoveEffect{*clip, cmd.index}, "removed effect", "remove effect failed: ", fields);
    }
}

void set_effect_param(WorkerContext& ctx, command::SetEffectParam&& cmd) {
    const auto clip = clip_or_log(cmd.clip_id, "set-effect-param");
    if (!clip) {
        return;
    }
    const std::string fields = "clip_id=" + id(*clip) + " index=" + std::to_string(cmd.index) + " param=" + cmd.param;
    const models::Clip* found = ctx.engine.project().timeline.clip(*clip);
    const models::EffectDef* def = found != nullptr && cmd.index < found->effects.size()
                                       ? models::EffectDef::find(found->effects[cmd.index].effect_id)
                                       : nullptr;
    std::optional<std::uint32_t> param;
    for (std::size_t i = 0; def != nullptr && i < def->params.size() && !param; ++i) {
        if (def->params[i].name == cmd.param) {
            param = static_cast<std::uint32_t>(i);
        }
    }
    if (!param) {
        log()->error("set-effect-param ignored: unknown param {}", fields);
        return;
    }
    apply_one(ctx, engine::cmd::SetEffectParam{*clip, cmd.index, *param, cmd.value}, "set effect param",
              "set effect param failed: ", fields + " value=" + std::to_string(cmd.value));
}

void add_transition(WorkerContext& ctx, command::AddTransition&& cmd) {
    if (const auto clip = clip_or_log(cmd.clip_id, "add-transition")) {
        const std::string fields = "clip_id=" + id(*clip) + " transition_id=" + cmd.transition_id;
        apply_one(ctx, engine::cmd::AddTransition{*clip, cmd.transition_id}, "added transition",
                  "add transition failed: ", fields);
    }
}

void set_transition(WorkerContext& ctx, command::SetTransition&& cmd) {
    if (const auto clip = clip_or_log(cmd.clip_id, "set-transition")) {
        const std::string fields = "clip_id=" + id(*clip) + " duration=" + std::to_string(cmd.duration);
        apply_one(ctx, engine::cmd::SetTransition{*clip, cmd.duration}, "set transition duration",
                  "set transition failed: ", fields);
    }
}

void remove_transition(WorkerContext& ctx, command::RemoveTransition&& cmd) {
    if (const auto clip = clip_or_log(cmd.clip_id, "remove-transition")) {
        apply_one(ctx, engine::cmd::RemoveTransition{*clip}, "removed transition",
                  "remove transition failed: ", "clip_id=" + id(*clip));
    }
}

}  // namespace morvane::desktop::effects
