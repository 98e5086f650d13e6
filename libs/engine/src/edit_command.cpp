#include "morvane/engine/edit_command.hpp"

#include <array>

namespace morvane::engine {
namespace {

constexpr std::array<std::string_view, std::variant_size_v<EditCommand::Value>> kNames{
    "add_track",
    "add_clip",
    "extract_audio",
    "duplicate_clip",
    "freeze_frame",
    "add_generated",
    "set_generator",
    "replace_clip_media",
    "set_clip_replaceable",
    "set_clip_text_editable",
    "set_clip_transform",
    "set_param_keyframe",
    "remove_param_keyframe",
    "set_param_constant",
    "set_clip_speed",
    "set_speed_curve",
    "set_clip_pitch",
    "set_clip_crop",
    "set_clip_audio",
    "set_denoise",
    "set_clip_mask",
    "set_clip_chroma",
    "set_clip_stabilize",
    "set_clip_filter",
    "set_clip_lut",
    "set_clip_adjustments",
    "set_clip_animation",
    "set_audio_role",
    "add_effect",
    "remove_effect",
    "move_effect",
    "set_effect_param",
    "add_transition",
    "remove_transition",
    "set_transition",
    "split_clip",
    "trim_clip",
    "move_clip",
    "remove_clip",
    "remove_track",
    "move_track",
    "set_track_name",
    "set_track_enabled",
    "set_track_muted",
    "set_track_locked",
    "set_track_duck_source",
    "ripple_delete",
    "shift_clips",
    "ripple_insert",
    "link_clips",
    "unlink_clips",
    "duck_under_voice",
    "detect_beats",
    "clear_beats",
    "add_marker",
    "remove_marker",
    "set_marker",
    "set_project_name",
    "set_canvas",
    "ImportMedia",
    "RemoveMedia",
    "SaveProject",
    "OpenProject",
    "LoadProject",
    "Relink",
    "Export",
    "SaveAsTemplate",
    "ApplyTemplate",
};

static_assert(kNames[EditCommand::kEditCommands - 1] == "set_canvas");
static_assert(kNames.back() == "ApplyTemplate");

}  // namespace

std::string_view EditCommand::name() const noexcept { return kNames[value.index()]; }

}  // namespace morvane::engine
