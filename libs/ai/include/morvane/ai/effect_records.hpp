// The argument records of the tools that edit a clip's effect chain and the transitions on its
// cuts. Effects are addressed by their index in the chain, counted from 0; a transition belongs
// to the cut on the right of its clip.
#pragma once

#include <cstdint>
#include <string>

#include "morvane/ai/wire_record.hpp"

namespace morvane::ai {

struct AddEffect {
    std::uint64_t clip = 0;
    std::string effect;
    bool operator==(const AddEffect&) const = default;
};

struct RemoveEffect {
    std::uint64_t clip = 0;
    std::uint32_t index = 0;
    bool operator==(const RemoveEffect&) const = default;
};

// Both indices address the chain as it is before the move.
struct MoveEffect {
    std::uint64_t clip = 0;
    std::uint32_t from_index = 0;
    std::uint32_t to_index = 0;
    bool operator==(const MoveEffect&) const = default;
};

struct SetEffectParam {
    std::uint64_t clip = 0;
    std::uint32_t index = 0;
    std::string param;
    double value = 0;
    bool operator==(const SetEffectParam&) const = default;
};

struct AddTransition {
    std::uint64_t clip = 0;  // the left clip of the cut
    std::string transition;
    bool operator==(const AddTransition&) const = default;
};

struct RemoveTransition {
    std::uint64_t clip = 0;
    bool operator==(const RemoveTransition&) const = default;
};

struct SetTransition {
    std::uint64_t clip = 0;
    double seconds = 0;  // the window, centred on the cut
    bool operator==(const SetTransition&) const = default;
};

const WireRecord<AddEffect>& wire_record(Tag<AddEffect>);
const WireRecord<RemoveEffect>& wire_record(Tag<RemoveEffect>);
const WireRecord<MoveEffect>& wire_record(Tag<MoveEffect>);
const WireRecord<SetEffectParam>& wire_record(Tag<SetEffectParam>);
const WireRecord<AddTransition>& wire_record(Tag<AddTransition>);
const WireRecord<RemoveTransition>& wire_record(Tag<RemoveTransition>);
const WireRecord<SetTransition>& wire_record(Tag<SetTransition>);

}  // namespace morvane::ai
