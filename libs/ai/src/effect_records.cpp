#include "morvane/ai/effect_records.hpp"

namespace morvane::ai {

namespace {

namespace t = texts;

const WireField<AddEffect> kAddEffectFields[] = {
    required_field<&AddEffect::clip>("clip"),
    required_field<&AddEffect::effect>("effect", t::kAddEffectEffect),
};
const WireRecord<AddEffect> kAddEffect{"AddEffect", t::kAddEffect, kAddEffectFields};

const WireField<RemoveEffect> kRemoveEffectFields[] = {
    required_field<&RemoveEffect::clip>("clip"),
    required_field<&RemoveEffect::index>("index", t::kEffectIndex),
};
const WireRecord<RemoveEffect> kRemoveEffect{"RemoveEffect", t::kRemoveEffect, kRemoveEffectFields};

const WireField<MoveEffect> kMoveEffectFields[] = {
    required_field<&MoveEffect::clip>("clip"),
    required_field<&MoveEffect::from_index>("from_index", t::kMoveEffectFrom),
    required_field<&MoveEffect::to_index>("to_index", t::kMoveEffectTo),
};
const WireRecord<MoveEffect> kMoveEffect{"MoveEffect", t::kMoveEffect, kMoveEffectFields};

const WireField<SetEffectParam> kSetEffectParamFields[] = {
    required_field<&SetEffectParam::clip>("clip"),
    required_field<&SetEffectParam::index>("index", t::kEffectIndex),
    required_field<&SetEffectParam::param>("param", t::kSetEffectParamParam),
    required_field<&SetEffectParam::value>("value", t::kSetEffectParamValue),
};
const WireRecord<SetEffectParam> kSetEffectParam{"SetEffectParam", t::kSetEffectParam, kSetEffectParamFields};

const WireField<AddTransition> kAddTransitionFields[] = {
    required_field<&AddTransition::clip>("clip"),
    required_field<&AddTransition::transition>("transition", t::kAddTransitionTransition),
};
const WireRecord<AddTransition> kAddTransition{"AddTransition", t::kAddTransition, kAddTransitionFields};

const WireField<RemoveTransition> kRemoveTransitionFields[] = {required_field<&RemoveTransition::clip>("clip")};
const WireRecord<RemoveTransition> kRemoveTransition{"RemoveTransition", t::kRemoveTransition, kRemoveTransitionFields};

const WireField<SetTransition> kSetTransitionFields[] = {
    required_field<&SetTransition::clip>("clip"),
    required_field<&SetTransition::seconds>("seconds", t::kSetTransitionSeconds),
};
const WireRecord<SetTransition> kSetTransition{"SetTransition", t::kSetTransition, kSetTransitionFields};

}  // namespace

const WireRecord<AddEffect>& wire_record(Tag<AddEffect>) { return kAddEffect; }
const WireRecord<RemoveEffect>& wire_record(Tag<RemoveEffect>) { return kRemoveEffect; }
const WireRecord<MoveEffect>& wire_record(Tag<MoveEffect>) { return kMoveEffect; }
const WireRecord<SetEffectParam>& wire_record(Tag<SetEffectParam>) { return kSetEffectParam; }
const WireRecord<AddTransition>& wire_record(Tag<AddTransition>) { return kAddTransition; }
const WireRecord<RemoveTransition>& wire_record(Tag<RemoveTransition>) { return kRemoveTransition; }
const WireRecord<SetTransition>& wire_record(Tag<SetTransition>) { return kSetTransition; }

}  // namespace morvane::ai
