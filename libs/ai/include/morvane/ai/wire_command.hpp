// The 47 edit tools the model may call: the command one call becomes, the parse of a call into it
// (or the refusal the model reads), the rewriting of a plan's ids to live ids, and the catalogue
// of names, descriptions and argument schemas the model is offered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "morvane/ai/clip_records.hpp"
#include "morvane/ai/effect_records.hpp"
#include "morvane/ai/keyframe_records.hpp"
#include "morvane/ai/look_records.hpp"
#include "morvane/ai/marker_records.hpp"
#include "morvane/ai/tool_spec.hpp"

namespace morvane::ai {

// One alternative per edit tool, in catalogue order: the alternative's index is the tool's
// position in the catalogue and in kEditToolNames.
using WireCommandVariant =
    std::variant<AddTrack, AddClip, ExtractAudio, DuplicateClip, AddGenerated, SetGenerator, SetClipTransform,
                 SetClipCrop, AddEffect, RemoveEffect, MoveEffect, SetEffectParam, AddTransition, RemoveTransition,
                 SetTransition, SetParamKeyframe, RemoveParamKeyframe, SetParamConstant, SetClipSpeed, SetSpeedCurve,
                 SetClipPitch, SetClipAudio, SetDenoise, SetClipMask, SetClipChroma, SetClipStabilize, SetClipFilter,
                 SetClipAdjustments, SetClipAnimation, SetAudioRole, SplitClip, TrimClip, MoveClip, RemoveClip,
                 RemoveTrack, SetTrackEnabled, SetTrackMuted, SetTrackLocked, RippleDelete, ShiftClips, RippleInsert,
                 LinkClips, UnlinkClips, AddMarker, RemoveMarker, SetMarker, SetCanvas>;

inline constexpr std::size_t kEditToolCount = std::variant_size_v<WireCommandVariant>;
extern const std::array<std::string_view, kEditToolCount> kEditToolNames;

// Planned id to live id, for one kind of object.
using IdMap = std::unordered_map<std::uint64_t, std::uint64_t>;

struct WireCommand {
    WireCommandVariant command;

    // The tool's record read from the call's arguments, or the text the model reads: an unknown
    // tool lists all 47 names; a reading error names the tool.
    static std::expected<WireCommand, std::string> from_tool_call(std::string_view name, Value arguments);

    // Rewrites every clip, track and marker id the command holds that a map names; media ids
    // and every other field stay.
    void remap_ids(const IdMap& clips, const IdMap& tracks, const IdMap& markers);

    std::string_view tool_name() const { return kEditToolNames[command.index()]; }
    bool operator==(const WireCommand&) const = default;
};

// All 47 edit tools in catalogue order, built anew on every call.
std::vector<ToolSpec> edit_tool_specs();
// The read-only tool whose answer is the project snapshot; offered right after the edit tools.
ToolSpec describe_project_spec();

}  // namespace morvane::ai
