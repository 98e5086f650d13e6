#include "morvane/ai/wire_command.hpp"

#include <algorithm>
#include <utility>

namespace morvane::ai {

namespace {

// What the catalogue says of each tool, in catalogue order.
constexpr std::array<std::string_view, kEditToolCount> kEditToolDescriptions = {
    "Add a track to the timeline stack (video, audio, text, or sticker overlay lane). Lanes keep fixed zones: audio "
    "at the bottom, then the main video track, overlays above it, text on top \u2014 the index only orders a lane "
    "within its zone.",
    "Place a trimmed range of an imported media file on a video or audio track. Times are in seconds.",
    "Detach a video clip's embedded sound onto an existing unlocked audio track, preserving its exact placement and "
    "audio/retime settings. The track id is required: call add_track with kind audio first when needed, then pass "
    "the returned id. Naming the target track explicitly lets planned track ids be remapped correctly when a plan is "
    "replayed.",
    "Make a deep property-preserving copy of one clip at an explicit target track and start (timeline seconds). The "
    "copy gets a fresh unlinked clip id. This tool does not ripple clips or search for space; choose a "
    "non-overlapping destination explicitly.",
    "Place a generated clip (text title, solid color, or shape) on a matching track. Times are in seconds.",
    "Replace a generated clip's content: change a title's text (styling preserved) or recolor a solid/shape. Not "
    "valid for media clips.",
    "Change a clip's placement on the canvas: position, scale, rotation, opacity. Omitted fields keep their current "
    "value. Not valid on audio tracks.",
    "Crop a clip to a sub-region of its frame (fractions trimmed off each edge; 0 restores an edge) and/or mirror it "
    "with flip_h / flip_v. Omitted fields keep their current value. Not valid on audio tracks.",
    "Add a visual effect to a clip's effect chain. Available effects: gaussian_blur (param 'radius'), vignette "
    "(param 'amount'). Effects render on the placed layer, in chain order. Not valid on audio tracks.",
    "Remove an effect from a clip's chain by its index (0 = first). See describe_project for a clip's current "
    "effects.",
    "Reorder a clip's effect chain. Both from_index and to_index address the current pre-move chain; to_index is the "
    "effect's final index. See describe_project for the current order.",
    "Set a parameter of an effect on a clip to a value (e.g. gaussian_blur 'radius', vignette 'amount'). Use "
    "describe_project to see effect indices and current params.",
    "Add a transition at the cut where a clip meets the next clip on its track. Available transitions: crossfade, "
    "dip_to_black, dip_to_white, wipe_left, wipe_right, wipe_up, wipe_down, slide. The clip must butt directly "
    "against a following clip. Not valid on audio tracks.",
    "Remove the transition at a clip's right cut. See describe_project for which clips carry one.",
    "Set the duration in seconds of the transition at a clip's right cut (centered on the cut).",
    "Add or replace a keyframe on a clip property (position, scale, rotation, opacity) at a timeline position in "
    "seconds, animating it over time. Use 'value' for scalar params, 'position' for position.",
    "Remove the keyframe at a timeline position (seconds) on a clip property. Removing the last keyframe freezes the "
    "property at that value.",
    "Set a clip property to a fixed value and remove all its keyframes (stops its animation).",
    "Change a media clip's playback speed (2.0 = double speed, 0.5 = slow motion) and/or play it in reverse. The "
    "clip's timeline length re-derives from the speed; its audio time-stretches to match (pitch preserved by "
    "default). Not valid for generated clips.",
    "Apply a speed ramp to a media clip so its speed varies across its length: preset 'ramp_up' (slow to fast), "
    "'ramp_down' (fast to slow), 'montage' (fast/slow/fast), 'hero' (slow-mo on the action), or 'bullet' "
    "(fast/hard-slow/fast). Omit preset to clear the ramp. The clip's length re-derives from the ramp's average "
    "speed; its audio time-stretches along the ramp. Not valid for generated clips.",
    "Lock or unlock a retimed media clip's pitch. preserve_pitch true (default) keeps the original pitch while "
    "time-stretching; false lets pitch follow speed (the chipmunk effect when sped up). Only affects a clip that is "
    "retimed (speed change, reverse, or ramp). Not valid for generated clips.",
    "Set a clip's volume (0.0 mutes, 1.0 unchanged, 2.0 doubles) and/or fade-in/fade-out durations in seconds. "
    "Omitted fields keep their current value. A video clip keeps its own sound, so target it directly.",
    "Turn noise reduction on or off for a media clip: runs its audio through a speech-preserving denoiser that "
    "suppresses steady background noise (hum, hiss, air-conditioning, room tone) while keeping voice. Best on clips "
    "with a constant background drone. A video clip keeps its own sound, so target it directly. Not valid for "
    "generated clips.",
    "Set or clear a shaped alpha mask on a media-backed visual clip. Mask kinds: linear, mirror, circle, rectangle, "
    "heart, star. Pass null for mask to clear.",
    "Set or clear chroma keying (green screen) on a media-backed visual clip. Pass null for chroma to clear.",
    "Set or clear video stabilization on a media-backed video clip (not still images). Levels: recommended, smooth, "
    "max_smooth. Pass null for level to clear.",
    "Set or clear a color-grade filter preset on any visual clip. Filter ids include vivid, warm, cool, noir, "
    "sunset, and others from the catalog. Pass null for filter to clear.",
    "Set manual color adjustments (brightness, contrast, saturation, exposure, temperature) on any visual clip. Each "
    "slider is -1..1; omitted sliders keep their current value.",
    "Set or clear a look animation preset on any visual clip. Slots: in (entrance), out (exit), combo (looping). "
    "Animation ids include fade_in, slide_up, pulse, etc. Pass null for animation to clear the slot.",
    "Tag or untag what an audio-lane clip is: music, sfx, voiceover, or extracted. Pass null for role to clear the "
    "tag. Audio-track clips only.",
    "Split a clip at a timeline position (seconds) into two abutting clips.",
    "Re-place / trim a clip to a new timeline start and duration in seconds. Trimming a media clip's head advances "
    "its source in-point.",
    "Move a clip to a track at a new start time (seconds), keeping its duration.",
    "Remove a clip, leaving a gap where it sat.",
    "Remove a track and any clips still on it. The main track (marked in describe_project) is permanent and cannot "
    "be removed.",
    "Show or hide a visual track in the composite.",
    "Mute or unmute an audio track.",
    "Lock or unlock a track's clips against editing.",
    "Remove a clip and slide later clips on its track left to close the gap.",
    "Shift every clip on a track starting at/after a position by a signed number of seconds.",
    "Insert a trimmed range of media at a timeline position, shifting later clips right to make room. Times are in "
    "seconds.",
    "Link two or more clips so they select, move, and trim together (replaces their previous links).",
    "Dissolve every link group touched by one or more clip ids. Naming any member clears the complete group; "
    "distinct members of the same group are coalesced.",
    "Drop a named, colored marker on the timeline ruler at a position in seconds. Omit color to cycle the palette.",
    "Remove a ruler marker by id.",
    "Move, rename, or recolor a ruler marker. Omitted fields keep their current value.",
    "Set the project canvas: aspect ratio preset ('auto' follows the footage; '16:9', '9:16', '1:1', '4:5', '21:9' "
    "reshape it) and/or the background color shown where no clip covers the canvas. Omitted fields keep their "
    "current value.",
};

constexpr std::size_t kAddGeneratedTool = 4;
constexpr std::size_t kSetGeneratorTool = 5;
static_assert(std::is_same_v<std::variant_alternative_t<kAddGeneratedTool, WireCommandVariant>, AddGenerated>);
static_assert(std::is_same_v<std::variant_alternative_t<kSetGeneratorTool, WireCommandVariant>, SetGenerator>);

template <std::size_t I>
Read<WireCommandVariant> read_alternative(const Value& arguments) {
    using R = std::variant_alternative_t<I, WireCommandVariant>;
    auto record = read_record<R>(arguments);
    if (!record) return std::unexpected(record.error());
    return WireCommandVariant(std::in_place_index<I>, *std::move(record));
}

template <class R>
void remap_record(R& record, const IdMap& clips, const IdMap& tracks, const IdMap& markers) {
    for (const WireField<R>& field : wire_record(Tag<R>{}).fields) {
        const IdMap* map = field.role == IdRole::Clip     ? &clips
                           : field.role == IdRole::Track  ? &tracks
                           : field.role == IdRole::Marker ? &markers
                                                          : nullptr;
        if (map == nullptr || map->empty()) continue;
        for (std::uint64_t& id : field.ids(record)) {
            if (const auto live = map->find(id); live != map->end()) id = live->second;
        }
    }
}

template <std::size_t... I>
std::vector<ToolSpec> build_specs(std::index_sequence<I...>) {
    std::vector<ToolSpec> specs;
    specs.reserve(kEditToolCount);
    (specs.push_back(ToolSpec{std::string(kEditToolNames[I]), std::string(kEditToolDescriptions[I]),
                              schema_of<std::variant_alternative_t<I, WireCommandVariant>>()}),
     ...);
    return specs;
}

}  // namespace

const std::array<std::string_view, kEditToolCount> kEditToolNames = {
    "add_track",
    "add_clip",
    "extract_audio",
    "duplicate_clip",
    "add_generated",
    "set_generator",
    "set_clip_transform",
    "set_clip_crop",
    "add_effect",
    "remove_effect",
    "move_effect",
    "set_effect_param",
    "add_transition",
    "remove_transition",
    "set_transition",
    "set_param_keyframe",
    "remove_param_keyframe",
    "set_param_constant",
    "set_clip_speed",
    "set_speed_curve",
    "set_clip_pitch",
    "set_clip_audio",
    "set_denoise",
    "set_clip_mask",
    "set_clip_chroma",
    "set_clip_stabilize",
    "set_clip_filter",
    "set_clip_adjustments",
    "set_clip_animation",
    "set_audio_role",
    "split_clip",
    "trim_clip",
    "move_clip",
    "remove_clip",
    "remove_track",
    "set_track_enabled",
    "set_track_muted",
    "set_track_locked",
    "ripple_delete",
    "shift_clips",
    "ripple_insert",
    "link_clips",
    "unlink_clips",
    "add_marker",
    "remove_marker",
    "set_marker",
    "set_canvas",
};

std::expected<WireCommand, std::string> WireCommand::from_tool_call(std::string_view name, Value arguments) {
    const auto found = std::find(kEditToolNames.begin(), kEditToolNames.end(), name);
    if (found == kEditToolNames.end()) {
        std::string text = std::string("unknown tool '").append(name).append("'; available tools: ");
        for (std::size_t i = 0; i < kEditToolCount; ++i) text.append(i == 0 ? "" : ", ").append(kEditToolNames[i]);
        return std::unexpected(std::move(text));
    }
    const auto tool = static_cast<std::size_t>(found - kEditToolNames.begin());
    using Reader = Read<WireCommandVariant> (*)(const Value&);
    static constexpr auto kReaders = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Reader, kEditToolCount>{&read_alternative<I>...};
    }
    (std::make_index_sequence<kEditToolCount>{});
    auto command = kReaders[tool](arguments);
    if (!command) {
        std::string text = std::string("invalid arguments for ").append(name).append(": ");
        text.append(command.error().message());
        if (tool == kAddGeneratedTool || tool == kSetGeneratorTool)
            text.append(" (").append(texts::kGeneratorHint).append(")");
        return std::unexpected(std::move(text));
    }
    return WireCommand{*std::move(command)};
}

void WireCommand::remap_ids(const IdMap& clips, const IdMap& tracks, const IdMap& markers) {
    std::visit([&](auto& record) { remap_record(record, clips, tracks, markers); }, command);
}

std::vector<ToolSpec> edit_tool_specs() { return build_specs(std::make_index_sequence<kEditToolCount>{}); }

ToolSpec describe_project_spec() {
    return ToolSpec{"describe_project", std::string(texts::kDescribeProjectTool),
                    Schema{{"properties", Schema::object()}, {"type", "object"}}};
}

}  // namespace morvane::ai
