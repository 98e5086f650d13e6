// The argument records of the tools that add, copy, place, cut, move, shift, ripple, link and
// remove tracks and clips. Ids are the plain integers the model sees; times are seconds, turned
// into frames only by the command checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "morvane/ai/wire_record.hpp"
#include "morvane/ai/wire_types.hpp"

namespace morvane::ai {

struct AddTrack {
    WireTrackKind kind = WireTrackKind::Video;
    std::string name;
    std::optional<std::uint32_t> index;  // none: on top of the stack
    bool operator==(const AddTrack&) const = default;
};

struct AddClip {
    std::uint64_t track = 0;
    std::uint64_t media = 0;
    double source_start = 0;
    double source_duration = 0;
    double start = 0;
    bool operator==(const AddClip&) const = default;
};

struct ExtractAudio {
    std::uint64_t clip = 0;
    std::uint64_t track = 0;
    bool operator==(const ExtractAudio&) const = default;
};

struct DuplicateClip {
    std::uint64_t clip = 0;
    std::uint64_t to_track = 0;
    double start = 0;
    bool operator==(const DuplicateClip&) const = default;
};

struct AddGenerated {
    std::uint64_t track = 0;
    WireGenerator generator;
    double start = 0;
    double duration = 0;
    bool operator==(const AddGenerated&) const = default;
};

struct SetGenerator {
    std::uint64_t clip = 0;
    WireGenerator generator;
    bool operator==(const SetGenerator&) const = default;
};

struct SplitClip {
    std::uint64_t clip = 0;
    double at = 0;
    bool operator==(const SplitClip&) const = default;
};

struct TrimClip {
    std::uint64_t clip = 0;
    double start = 0;
    double duration = 0;
    bool operator==(const TrimClip&) const = default;
};

struct MoveClip {
    std::uint64_t clip = 0;
    std::uint64_t to_track = 0;
    double start = 0;
    bool operator==(const MoveClip&) const = default;
};

struct RemoveClip {
    std::uint64_t clip = 0;
    bool operator==(const RemoveClip&) const = default;
};

struct RemoveTrack {
    std::uint64_t track = 0;
    bool operator==(const RemoveTrack&) const = default;
};

struct SetTrackEnabled {
    std::uint64_t track = 0;
    bool enabled = false;
    bool operator==(const SetTrackEnabled&) const = default;
};

struct SetTrackMuted {
    std::uint64_t track = 0;
    bool muted = false;
    bool operator==(const SetTrackMuted&) const = default;
};

struct SetTrackLocked {
    std::uint64_t track = 0;
    bool locked = false;
    bool operator==(const SetTrackLocked&) const = default;
};

struct RippleDelete {
    std::uint64_t clip = 0;
    bool operator==(const RippleDelete&) const = default;
};

struct ShiftClips {
    std::uint64_t track = 0;
    double from = 0;
    double delta = 0;  // negative shifts left
    bool operator==(const ShiftClips&) const = default;
};

struct RippleInsert {
    std::uint64_t track = 0;
    std::uint64_t media = 0;
    double source_start = 0;
    double source_duration = 0;
    double at = 0;
    bool operator==(const RippleInsert&) const = default;
};

// The list's length is the command checks' to refuse; any length reads.
struct LinkClips {
    std::vector<std::uint64_t> clips;
    bool operator==(const LinkClips&) const = default;
};

struct UnlinkClips {
    std::vector<std::uint64_t> clips;
    bool operator==(const UnlinkClips&) const = default;
};

const WireRecord<AddTrack>& wire_record(Tag<AddTrack>);
const WireRecord<AddClip>& wire_record(Tag<AddClip>);
const WireRecord<ExtractAudio>& wire_record(Tag<ExtractAudio>);
const WireRecord<DuplicateClip>& wire_record(Tag<DuplicateClip>);
const WireRecord<AddGenerated>& wire_record(Tag<AddGenerated>);
const WireRecord<SetGenerator>& wire_record(Tag<SetGenerator>);
const WireRecord<SplitClip>& wire_record(Tag<SplitClip>);
const WireRecord<TrimClip>& wire_record(Tag<TrimClip>);
const WireRecord<MoveClip>& wire_record(Tag<MoveClip>);
const WireRecord<RemoveClip>& wire_record(Tag<RemoveClip>);
const WireRecord<RemoveTrack>& wire_record(Tag<RemoveTrack>);
const WireRecord<SetTrackEnabled>& wire_record(Tag<SetTrackEnabled>);
const WireRecord<SetTrackMuted>& wire_record(Tag<SetTrackMuted>);
const WireRecord<SetTrackLocked>& wire_record(Tag<SetTrackLocked>);
const WireRecord<RippleDelete>& wire_record(Tag<RippleDelete>);
const WireRecord<ShiftClips>& wire_record(Tag<ShiftClips>);
const WireRecord<RippleInsert>& wire_record(Tag<RippleInsert>);
const WireRecord<LinkClips>& wire_record(Tag<LinkClips>);
const WireRecord<UnlinkClips>& wire_record(Tag<UnlinkClips>);

}  // namespace morvane::ai
