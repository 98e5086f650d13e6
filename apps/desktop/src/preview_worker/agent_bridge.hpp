// The assistant's approved plan as the worker applies it: phases of edit tool calls, each step
// naming the object it created on the assistant's working copy so that later steps can refer to it.
#pragma once

#include "morvane/ai/wire_command.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::desktop {

struct PlanBinding {
    enum class Kind : std::uint8_t { Clip = 0, Track = 1, Marker = 2 };
    Kind kind = Kind::Clip;
    std::uint64_t sandbox_id = 0;  // the id the object had on the working copy
    bool operator==(const PlanBinding&) const = default;
};

struct PlanStep {
    std::optional<PlanBinding> binding;
    ai::WireCommand command;
    bool operator==(const PlanStep&) const = default;
};

// Each phase is one undo step once applied.
struct AgentPlan {
    std::vector<std::vector<PlanStep>> phases;
};

namespace agent_bridge {

// The reply to a plan that stopped at step `step` of `steps` in phase `applied` (counting from 0)
// of `phases`: where it stopped, why, and what stays applied.
std::string failure_message(std::size_t applied, std::size_t phases, std::size_t step, std::size_t steps,
                            std::string_view error);

}  // namespace agent_bridge
}  // namespace morvane::desktop
