#include "morvane/models/id_counters.hpp"

#include <array>
#include <string_view>

namespace morvane::models {
namespace {

struct CounterSlot {
    core::IdCounter counter;
    std::string_view name;
};

std::array<CounterSlot, 7>& slots() noexcept {
    // Indexed by IdCounterKind.
    static std::array<CounterSlot, 7> table{{
        {{}, "MarkerId"},
        {{}, "ClipId"},
        {{}, "link group"},
        {{}, "MediaId"},
        {{}, "TrackId"},
        {{}, "template id"},
        {{}, "project id"},
    }};
    return table;
}

}  // namespace

core::IdCounter& id_counter(IdCounterKind kind) noexcept { return slots()[static_cast<std::size_t>(kind)].counter; }

std::expected<std::uint64_t, ModelError> next_number(IdCounterKind kind) {
    CounterSlot& slot = slots()[static_cast<std::size_t>(kind)];
    if (auto number = slot.counter.next()) {
        return *number;
    }
    return std::unexpected(ModelError::invalid_parameter("no new " + std::string(slot.name) +
                                                         " can be issued: the id counter is exhausted"));
}

void raise_id_counter(IdCounterKind kind, std::uint64_t n) noexcept { id_counter(kind).raise(n); }

}  // namespace morvane::models
