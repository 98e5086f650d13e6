#include "dispatch.hpp"

#include <variant>

#include "dispatch/commands.hpp"

namespace morvane::engine {

// The visit only forwards: each command's work is compiled in its group's source under dispatch/.
std::expected<Dispatched, EngineError> dispatch(EditCommand command, ApplyContext& context) {
    return std::visit([&](auto&& c) { return dispatching::run(std::move(c), context); }, std::move(command.value));
}

}  // namespace morvane::engine
