#include "preview_worker/agent_bridge.hpp"

#include "morvane/ai/validate.hpp"
#include "morvane/core/log.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <algorithm>
#include <utility>

namespace morvane::desktop::agent_bridge {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::agent_bridge"); }

// The clip a command moves or removes, whose lane the phase may leave empty.
std::optional<std::uint64_t> moved_or_removed_clip(const ai::WireCommand& wire) {
    return std::visit(
        [](const auto& command) -> std::optional<std::uint64_t> {
            using C = std::decay_t<decltype(command)>;
            if constexpr (std::is_same_v<C, ai::MoveClip> || std::is_same_v<C, ai::RemoveClip> ||
                          std::is_same_v<C, ai::RippleDelete>) {
                return command.clip;
            } else {
                return std::nullopt;
            }
        },
        wire.command);
}

struct IdMaps {
    ai::IdMap clips;
    ai::IdMap tracks;
    ai::IdMap markers;

    // Notes the real id of the object a bound step created, when the change is of the bound kind.
    void bind(const PlanBinding& binding, const engine::EngineChange& change) {
        using Kind = engine::EngineChange::Kind;
        if (binding.kind == PlanBinding::Kind::Clip && change.kind == Kind::Created) {
            if (const auto* id = std::get_if<models::ClipId>(&change.target)) {
                clips[binding.sandbox_id] = id->value;
            }
        } else if (binding.kind == PlanBinding::Kind::Track && change.kind == Kind::CreatedTrack) {
            if (const auto* id = std::get_if<models::TrackId>(&change.target)) {
                tracks[binding.sandbox_id] = id->value;
            }
        } else if (binding.kind == PlanBinding::Kind::Marker && change.kind == Kind::CreatedMarker) {
            if (const auto* id = std::get_if<models::MarkerId>(&change.target)) {
                markers[binding.sandbox_id] = id->value;
            }
        }
    }
};

}  // namespace

std::string failure_message(std::size_t applied, std::size_t phases, std::size_t step, std::size_t steps,
                            std::string_view error) {
    std::string position = "step " + std::to_string(step + 1) + "/" + std::to_string(steps);
    if (phases >= 2) {
        position = "phase " + std::to_string(applied + 1) + "/" + std::to_string(phases) + " " + position;
    }
    std::string kept;
    if (applied == 0) {
        kept = "nothing was applied";
    } else if (applied == 1) {
        kept = "phase 1 of " + std::to_string(phases) + " was applied and stays undoable";
    } else {
        kept = "phases 1\u2013" + std::to_string(applied) + " of " + std::to_string(phases) +
               " were applied and stay undoable";
    }
    return position + ": " + std::string(error) + " \u2014 " + kept;
}

TextResult apply_plan(WorkerContext& ctx, std::shared_ptr<const AgentPlan> plan) {
    engine::Engine& engine = ctx.engine;
    const std::size_t phases = plan ? plan->phases.size() : 0;
    IdMaps ids;
    std::size_t applied_steps = 0;
    for (std::size_t p = 0; p < phases; ++p) {
        const std::vector<PlanStep>& steps = plan->phases[p];
        engine.begin_history_group();
        std::vector<models::TrackId> touched;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            ai::WireCommand command = steps[k].command;
            command.remap_ids(ids.clips, ids.tracks, ids.markers);
            std::optional<models::TrackId> lane;
            if (const auto clip = moved_or_removed_clip(command)) {
                lane = engine.project().timeline.track_of_clip(models::ClipId{*clip});
            }
            auto outcome = [&]() -> std::expected<engine::EngineChange, std::string> {
                auto lowered = ai::validate_command(command, engine.project());
                if (!lowered) {
                    return std::unexpected(std::move(lowered.error()));
                }
                auto applied = engine.apply(std::move(*lowered));
                if (!applied) {
                    return std::unexpected(applied.error().message());
                }
                if (const engine::EngineChange* change = applied->change()) {
                    return *change;
                }
                return std::unexpected("unexpected engine outcome " + engine::to_string(*applied));
            }();
            if (!outcome) {
                (void)engine.rollback_history_group();
                publish::publish_projection(engine, ctx.link);
                return std::unexpected(failure_message(p, phases, k, steps.size(), outcome.error()));
            }
            if (lane) {
                touched.push_back(*lane);
            }
            if (steps[k].binding) {
                ids.bind(*steps[k].binding, *outcome);
            }
            publish::publish_projection(engine, ctx.link);
        }
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (const models::TrackId lane : touched) {
            edit_helpers::remove_track_if_empty(engine, lane);
        }
        engine.end_history_group();
        applied_steps += steps.size();
    }
    log()->info("agent plan applied steps={} phases={}", applied_steps, phases);
    publish::publish_projection(engine, ctx.link);
    return {};
}

}  // namespace morvane::desktop::agent_bridge
