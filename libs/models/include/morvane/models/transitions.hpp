// The built-in transition kinds a transition between two abutting clips may take. The same ids
// are offered by the transitions panel and accepted by the assistant's command validation.
#pragma once

#include <span>
#include <string_view>

namespace morvane::models {

struct TransitionKind {
    std::string_view id;
    std::string_view label;
};

namespace transitions {

// The kind whose id equals `id` byte for byte, or none.
const TransitionKind* builtin(std::string_view id) noexcept;

// All kinds in their fixed order.
std::span<const TransitionKind> catalog() noexcept;

}  // namespace transitions

}  // namespace morvane::models
