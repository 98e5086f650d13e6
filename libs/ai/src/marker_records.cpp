#include "morvane/ai/marker_records.hpp"

namespace morvane::ai {

namespace {

const WireField<RemoveMarker> kRemoveMarkerFields[] = {
    required_field<&RemoveMarker::marker>("marker", texts::kRemoveMarkerMarker),
};
const WireRecord<RemoveMarker> kRemoveMarker{"RemoveMarker", texts::kRemoveMarker, kRemoveMarkerFields};

}  // namespace

const WireRecord<RemoveMarker>& wire_record(Tag<RemoveMarker>) { return kRemoveMarker; }

}  // namespace morvane::ai
