#include "morvane/ai/marker_records.hpp"

namespace morvane::ai {

namespace {

namespace t = texts;

const WireField<AddMarker> kAddMarkerFields[] = {
    required_field<&AddMarker::at>("at", t::kAddMarkerAt),
    default_none_field<&AddMarker::name>("name", t::kAddMarkerName),
    default_none_field<&AddMarker::color>("color", t::kAddMarkerColor),
};
const WireRecord<AddMarker> kAddMarker{"AddMarker", t::kAddMarker, kAddMarkerFields};

const WireField<RemoveMarker> kRemoveMarkerFields[] = {
    required_field<&RemoveMarker::marker>("marker", t::kRemoveMarkerMarker),
};
const WireRecord<RemoveMarker> kRemoveMarker{"RemoveMarker", t::kRemoveMarker, kRemoveMarkerFields};

const WireField<SetMarker> kSetMarkerFields[] = {
    required_field<&SetMarker::marker>("marker", t::kSetMarkerMarker),
    default_none_field<&SetMarker::at>("at", t::kSetMarkerAt),
    default_none_field<&SetMarker::name>("name", t::kSetMarkerName),
    default_none_field<&SetMarker::color>("color", t::kSetMarkerColor),
};
const WireRecord<SetMarker> kSetMarker{"SetMarker", t::kSetMarker, kSetMarkerFields};

const WireField<SetCanvas> kSetCanvasFields[] = {
    default_none_field<&SetCanvas::aspect>("aspect", t::kSetCanvasAspect),
    default_none_field<&SetCanvas::background>("background", t::kSetCanvasBackground),
};
const WireRecord<SetCanvas> kSetCanvas{"SetCanvas", t::kSetCanvas, kSetCanvasFields};

}  // namespace

const WireRecord<AddMarker>& wire_record(Tag<AddMarker>) { return kAddMarker; }
const WireRecord<RemoveMarker>& wire_record(Tag<RemoveMarker>) { return kRemoveMarker; }
const WireRecord<SetMarker>& wire_record(Tag<SetMarker>) { return kSetMarker; }
const WireRecord<SetCanvas>& wire_record(Tag<SetCanvas>) { return kSetCanvas; }

}  // namespace morvane::ai
