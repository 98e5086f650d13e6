// The closed set of everything that changes the open project: the edit commands that change the
// timeline or a clip, and the project-level commands (media, project file, export, templates).
// A command is a plain owned value; callers build it and hand it to Engine::apply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "morvane/models/clip.hpp"
#include "morvane/models/generator.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/looks.hpp"
#include "morvane/models/param.hpp"
#include "morvane/models/template.hpp"
#include "morvane/models/time.hpp"
#include "morvane/models/timeline.hpp"
#include "morvane/models/track_kind.hpp"
#include "morvane/models/transform.hpp"

namespace morvane::engine::cmd {

using models::ClipId;
using models::MarkerId;
using models::MediaId;
using models::RationalTime;
using models::TimeRange;
using models::TrackId;

// Edit commands, in the engine's own order.
struct AddTrack {
    models::TrackKind kind = models::TrackKind::Video;
    std::string name;
    bool pinned = false;
    std::optional<std::size_t> position;  // index into the lane order
};
struct AddClip {
    TrackId track;
    MediaId media;
    TimeRange source;  // at the media's rate
    RationalTime start;
};
struct ExtractAudio {
    ClipId clip;
    std::optional<TrackId> track;
};
struct DuplicateClip {
    ClipId clip;
    TrackId track;
    RationalTime start;
};
struct FreezeFrame {
    ClipId clip;
    RationalTime time;
    RationalTime duration;
};
struct AddGenerated {
    models::Generator generator;
    TrackId track;
    TimeRange range;
};
struct SetGenerator {
    ClipId clip;
    models::Generator generator;
};
struct ReplaceClipMedia {
    ClipId clip;
    MediaId media;
    TimeRange source;
};
struct SetClipReplaceable {
    ClipId clip;
    std::optional<models::Replaceable> slot;
};
struct SetClipTextEditable {
    ClipId clip;
    bool editable = false;
};
struct SetClipTransform {
    ClipId clip;
    models::TransformSample transform;
    std::optional<RationalTime> time;  // keyframes at that time, constants without one
};
struct SetParamKeyframe {
    ClipId clip;
    models::ParamTarget target;
    RationalTime time;
    models::ParamValue value;
    models::Easing easing;
};
struct RemoveParamKeyframe {
    ClipId clip;
    models::ParamTarget target;
    RationalTime time;
};
struct SetParamConstant {
    ClipId clip;
    models::ParamTarget target;
    models::ParamValue value;
};
struct SetClipSpeed {
    ClipId clip;
    models::Rational speed{1, 1};
    bool reversed = false;
};
struct SetSpeedCurve {
    ClipId clip;
    std::optional<models::ScalarParam> curve;
};
struct SetClipPitch {
    ClipId clip;
    bool preserve_pitch = true;
};
struct SetClipCrop {
    ClipId clip;
    models::CropRect crop;
    bool flip_h = false;
    bool flip_v = false;
};
struct SetClipAudio {
    ClipId clip;
    std::optional<float> volume;
    RationalTime fade_in;
    RationalTime fade_out;
};
struct SetDenoise {
    ClipId clip;
    bool enabled = false;
};
struct SetClipMask {
    ClipId clip;
    std::optional<models::Mask> mask;
};
struct SetClipChroma {
    ClipId clip;
    std::optional<models::ChromaKey> chroma_key;
};
struct SetClipStabilize {
    ClipId clip;
    std::optional<models::StabilizeLevel> level;
};
struct SetClipFilter {
    ClipId clip;
    std::optional<models::Filter> filter;
};
struct SetClipLut {
    ClipId clip;
    std::optional<models::Lut> lut;
};
struct SetClipAdjustments {
    ClipId clip;
    models::ColorAdjustments adjust;
};
struct SetClipAnimation {
    ClipId clip;
    models::AnimationSlot slot = models::AnimationSlot::In;
    std::optional<models::AnimationRef> animation;
};
struct SetAudioRole {
    ClipId clip;
    std::optional<models::AudioRole> role;
};
struct AddEffect {
    ClipId clip;
    std::string effect_id;
};
struct RemoveEffect {
    ClipId clip;
    std::uint32_t index = 0;
};
struct MoveEffect {
    ClipId clip;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};
struct SetEffectParam {
    ClipId clip;
    std::uint32_t effect = 0;
    std::uint32_t param = 0;
    float value = 0.0f;
};
struct AddTransition {
    ClipId clip;
    std::string transition_id;
};
struct RemoveTransition {
    ClipId clip;
};
struct SetTransition {
    ClipId clip;
    std::int64_t duration = 0;  // ticks
};
struct SplitClip {
    ClipId clip;
    RationalTime time;
};
struct TrimClip {
    ClipId clip;
    TimeRange range;
};
struct MoveClip {
    ClipId clip;
    TrackId track;
    RationalTime start;
};
struct RemoveClip {
    ClipId clip;
};
struct RemoveTrack {
    TrackId track;
};
struct MoveTrack {
    TrackId track;
    std::size_t position = 0;  // index into the lane order
};
struct SetTrackName {
    TrackId track;
    std::string name;
};
struct SetTrackEnabled {
    TrackId track;
    bool value = true;
};
struct SetTrackMuted {
    TrackId track;
    bool value = false;
};
struct SetTrackLocked {
    TrackId track;
    bool value = false;
};
struct SetTrackDuckSource {
    TrackId track;
    bool value = false;
};
struct RippleDelete {
    ClipId clip;
};
struct ShiftClips {
    TrackId track;
    RationalTime from;
    RationalTime delta;  // signed
};
struct RippleInsert {
    TrackId track;
    MediaId media;
    TimeRange source;
    RationalTime start;
};
struct LinkClips {
    std::vector<ClipId> clips;
};
struct UnlinkClips {
    std::vector<ClipId> clips;
};
struct DuckUnderVoice {
    std::vector<ClipId> clips;
    std::vector<ClipId> voices;
    std::array<float, 4> params{};
};
struct DetectBeats {
    ClipId clip;
};
struct ClearBeats {
    ClipId clip;
};
struct AddMarker {
    RationalTime time;
    std::string name;
    std::optional<models::MarkerColor> color;  // none: the next colour of the cycle
};
struct RemoveMarker {
    MarkerId marker;
};
struct SetMarker {
    MarkerId marker;
    RationalTime time;
    std::string name;
    models::MarkerColor color = models::MarkerColor::Teal;
};
struct SetProjectName {
    std::string name;
};
struct SetCanvas {
    models::CanvasAspect aspect = models::CanvasAspect::Auto;
    std::array<std::uint8_t, 3> background{0, 0, 0};
};

// Project-level commands.
struct ImportMedia {
    std::filesystem::path path;
};
struct RemoveMedia {
    MediaId media;
};
struct SaveProject {
    std::filesystem::path path;
};
// Checks that every media file of the pool exists.
struct OpenProject {
    std::filesystem::path path;
};
// Does not look at the media files.
struct LoadProject {
    std::filesystem::path path;
};
struct Relink {
    MediaId media;
    std::filesystem::path path;
};
struct Export {
    std::filesystem::path path;
};
struct SaveAsTemplate {
    std::filesystem::path path;  // used as given: no extension is added, no folder made
    models::TemplateMeta meta;
};
struct TemplatePick {
    std::filesystem::path path;
    std::optional<RationalTime> start;
};
struct ApplyTemplate {
    std::filesystem::path path;
    std::vector<TemplatePick> picks;
};

}  // namespace morvane::engine::cmd

namespace morvane::engine {

struct EditCommand {
    using Value =
        std::variant<cmd::AddTrack, cmd::AddClip, cmd::ExtractAudio, cmd::DuplicateClip, cmd::FreezeFrame,
                     cmd::AddGenerated, cmd::SetGenerator, cmd::ReplaceClipMedia, cmd::SetClipReplaceable,
                     cmd::SetClipTextEditable, cmd::SetClipTransform, cmd::SetParamKeyframe, cmd::RemoveParamKeyframe,
                     cmd::SetParamConstant, cmd::SetClipSpeed, cmd::SetSpeedCurve, cmd::SetClipPitch, cmd::SetClipCrop,
                     cmd::SetClipAudio, cmd::SetDenoise, cmd::SetClipMask, cmd::SetClipChroma, cmd::SetClipStabilize,
                     cmd::SetClipFilter, cmd::SetClipLut, cmd::SetClipAdjustments, cmd::SetClipAnimation,
                     cmd::SetAudioRole, cmd::AddEffect, cmd::RemoveEffect, cmd::MoveEffect, cmd::SetEffectParam,
                     cmd::AddTransition, cmd::RemoveTransition, cmd::SetTransition, cmd::SplitClip, cmd::TrimClip,
                     cmd::MoveClip, cmd::RemoveClip, cmd::RemoveTrack, cmd::MoveTrack, cmd::SetTrackName,
                     cmd::SetTrackEnabled, cmd::SetTrackMuted, cmd::SetTrackLocked, cmd::SetTrackDuckSource,
                     cmd::RippleDelete, cmd::ShiftClips, cmd::RippleInsert, cmd::LinkClips, cmd::UnlinkClips,
                     cmd::DuckUnderVoice, cmd::DetectBeats, cmd::ClearBeats, cmd::AddMarker, cmd::RemoveMarker,
                     cmd::SetMarker, cmd::SetProjectName, cmd::SetCanvas,
                     // project-level
                     cmd::ImportMedia, cmd::RemoveMedia, cmd::SaveProject, cmd::OpenProject, cmd::LoadProject,
                     cmd::Relink, cmd::Export, cmd::SaveAsTemplate, cmd::ApplyTemplate>;

    static constexpr std::size_t kEditCommands = 59;
    static constexpr std::size_t kProjectCommands = 9;

    Value value;

    template <class C>
    requires std::is_constructible_v<Value, C&&> EditCommand(C&& command)
        : value(std::forward<C>(command)) {}  // NOLINT: implicit by design

    // "add_track", "set_clip_transform", ... for edit commands; "ImportMedia", ... for the others.
    std::string_view name() const noexcept;

    bool is_project_level() const noexcept { return value.index() >= kEditCommands; }
};

static_assert(std::variant_size_v<EditCommand::Value> == EditCommand::kEditCommands + EditCommand::kProjectCommands);

}  // namespace morvane::engine
