// Everything the preview worker is asked to do: the 90 kinds of command on its channel, in their
// fixed order, with the reply forms that carry a one-slot answer channel and a claim.
#pragma once

#include "morvane/core/channel.hpp"
#include "morvane/engine/edit_command.hpp"
#include "morvane/models/generator.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/looks.hpp"
#include "morvane/models/param.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/transform.hpp"
#include "preview_worker/frame_cache.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace morvane::desktop {

// Who owns a blocking request: the worker claims it before running it, a requester that gives up
// claims it first and the worker then drops it unrun and unanswered. Any thread.
class RequestClaim {
public:
    static std::shared_ptr<RequestClaim> make() { return std::make_shared<RequestClaim>(); }

    // Worker side: true when the request is the worker's to run.
    bool claim_for_worker() noexcept { return take(kWorker); }
    // Requester side: true when the worker had not started it, which now never will.
    bool give_up() noexcept { return take(kRequester); }

private:
    static constexpr std::uint8_t kUnclaimed = 0;
    static constexpr std::uint8_t kWorker = 1;
    static constexpr std::uint8_t kRequester = 2;

    bool take(std::uint8_t by) noexcept {
        std::uint8_t expected = kUnclaimed;
        return state_.compare_exchange_strong(expected, by, std::memory_order_acq_rel);
    }

    std::atomic<std::uint8_t> state_{kUnclaimed};
};

// An answer channel with the claim that guards it.
template <class T>
struct Reply {
    core::ReplySender<T> sender;
    std::shared_ptr<RequestClaim> claim;
};

using TextResult = std::expected<void, std::string>;

struct PooledMedia {
    std::string path;
    models::MediaId media;
    bool operator==(const PooledMedia&) const = default;
};
struct SavedProject {
    std::string path;
    bool dirty = false;
    bool operator==(const SavedProject&) const = default;
};
// A new, opened or template-made session.
struct SessionOpened {
    std::string path;
    std::string name;
    std::uint64_t missing_media = 0;
    bool operator==(const SessionOpened&) const = default;
};
struct FolderRelinkEntry {
    models::MediaId media;
    std::expected<std::string, std::string> outcome;  // the new path, or why not
};

// The assistant's planned edits; the assistant builds them.
struct AgentPlan;

namespace command {

using models::ColorAdjustments;
using models::Generator;

struct RenderFrame {
    std::int64_t tick = 0;
};
struct ResizeViewport {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct ImportMedia {
    std::filesystem::path path;
};
struct ImportMediaWithReply {
    Reply<std::expected<PooledMedia, std::string>> reply;
    std::filesystem::path path;
};
struct DropFiles {
    std::vector<std::filesystem::path> files;
    std::optional<std::pair<std::int64_t, std::int64_t>> target;  // drop row, drop tick
};
struct BindProxy {
    models::MediaId media;
    std::filesystem::path source;
    std::filesystem::path proxy;
};
struct DropMedia {
    std::string media_id;
    std::string track_id;
    std::int64_t start_tick = 0;
    std::int64_t desired_row = 0;
    bool insert = false;
};
struct DropGenerated {
    std::string track_id;
    std::vector<std::pair<std::string, std::string>> animations;  // slot, animation id
    std::optional<std::string> effect_id;
    Generator generator;
    std::int64_t start_tick = 0;
    std::int64_t duration = 0;
    std::int64_t desired_row = 0;
};
struct MoveClip {
    std::string clip_id;
    std::string to_track;
    std::int64_t desired_row = 0;
    std::int64_t start_tick = 0;
    bool insert = false;
};
struct ClipMove {
    std::string clip_id;
    std::string track_id;
    std::int64_t start_tick = 0;
};
struct MoveClipGroup {
    std::vector<ClipMove> moves;
};
struct TrimClip {
    std::string clip_id;
    std::int64_t start_tick = 0;
    std::int64_t duration_ticks = 0;
};
struct DeleteClips {
    std::vector<std::string> clip_ids;
};
struct RippleDelete {
    std::vector<std::string> clip_ids;
};
struct ReverseClip {
    std::string clip_id;
};
struct ExtractAudio {
    std::string clip_id;
};
struct SetGenerator {
    std::string clip_id;
    Generator generator;
};
struct SetGeneratorField {
    std::string clip_id;
    float width = 0;
    float height = 0;
};
struct GeneratorFieldOverride {
    std::string clip_id;
    std::int64_t tick = 0;
    float width = 0;
    float height = 0;
};
struct SetClipSpeed {
    std::string clip_id;
    std::int32_t num = 1;
    std::int32_t den = 1;
    bool reversed = false;
};
struct SetClipPitch {
    std::string clip_id;
    bool preserve = true;
};
struct SetDenoise {
    std::string clip_id;
    bool denoise = false;
};
struct SetSpeedCurve {
    std::string clip_id;
    std::optional<std::vector<models::Keyframe<float>>> points;
};
struct SetSpeedCurvePoint {
    std::string clip_id;
    std::uint64_t index = 0;
    float speed = 1;
};
struct SetClipAudio {
    std::string clip_id;
    std::optional<float> volume;
    float fade_in_s = 0;
    float fade_out_s = 0;
};
struct DuckUnderVoice {
    std::string clip_id;
};
struct DetectBeats {
    std::string clip_id;
};
struct ClearBeats {
    std::string clip_id;
};
struct SetClipCrop {
    std::string clip_id;
    float x = 0, y = 0, w = 1, h = 1;
    bool flip_h = false;
    bool flip_v = false;
};
struct SetClipFilter {
    std::string clip_id;
    std::string filter_id;
    float intensity = 0;
};
struct SetClipLut {
    std::string clip_id;
    std::string path;
    float intensity = 0;
};
struct SetClipAdjust {
    std::string clip_id;
    ColorAdjustments adjust;
};
struct SetProjectRules {
    std::string rules;
};
struct SetClipAnimation {
    std::string clip_id;
    std::string slot;
    std::string animation_id;
};
struct LookOverride {
    std::string clip_id;
    std::string filter_id;
    std::int64_t tick = 0;
    float intensity = 0;
    ColorAdjustments adjust;
};
struct AddEffect {
    std::string clip_id;
    std::string effect_id;
};
struct RemoveEffect {
    std::string clip_id;
    std::uint32_t index = 0;
};
struct SetEffectParam {
    std::string clip_id;
    std::string param;
    std::uint32_t index = 0;
    float value = 0;
};
struct AddTransition {
    std::string clip_id;
    std::string transition_id;
};
struct RemoveTransition {
    std::string clip_id;
};
struct SetTransition {
    std::string clip_id;
    std::int64_t duration = 0;
};
struct SetCanvasSettings {
    std::uint32_t aspect = 0;
    std::array<std::uint8_t, 3> background{};
};
struct FitFill {
    std::string clip_id;
    std::int64_t tick = 0;
    bool fill = false;
};
struct TransformOverride {
    std::string clip_id;
    std::int64_t tick = 0;
    models::TransformSample transform;
};
struct BeginTransformGesture {
    std::string clip_id;
    std::int64_t tick = 0;
};
struct EndTransformGesture {};
struct GestureFrame {
    std::int64_t tick = 0;
};
struct GeneratorOverride {
    std::string clip_id;
    Generator generator;
    std::int64_t tick = 0;
};
struct ClearPreviewOverride {
    std::int64_t tick = 0;
};
struct SetTransform {
    std::string clip_id;
    std::int64_t tick = 0;
    models::TransformSample transform;
};
struct SetParamKeyframe {
    std::string clip_id;
    std::int64_t tick = 0;
    models::ParamTarget target;
    models::ParamValue value;
    models::Easing easing;
};
struct RemoveParamKeyframe {
    std::string clip_id;
    std::int64_t tick = 0;
    models::ParamTarget target;
};
struct RetimeKeyframes {
    std::string clip_id;
    std::int64_t from_tick = 0;
    std::int64_t to_tick = 0;
};
struct RemoveKeyframes {
    std::string clip_id;
    std::int64_t tick = 0;
};
struct SplitClip {
    std::string clip_id;
    std::int64_t tick = 0;
};
struct AddMarker {
    std::string name;
    std::string color;
    std::int64_t at_tick = 0;
};
struct RemoveMarker {
    std::string marker_id;
};
struct SetMarker {
    std::string marker_id;
    std::string name;
    std::string color;
    std::int64_t at_tick = 0;
};
struct RemoveTrack {
    std::string track_id;
};
struct MoveTrack {
    std::string track_id;
    std::int64_t index = 0;
};
struct SetTrackName {
    std::string track_id;
    std::string name;
};
struct Undo {};
struct Redo {};
struct CopyClips {
    std::vector<std::string> clip_ids;
};
struct PasteClips {
    std::int64_t tick = 0;
};
struct DuplicateClips {
    std::vector<std::string> clip_ids;
};
struct UnlinkClips {
    std::vector<std::string> clip_ids;
};
struct SetMainTrackMagnet {
    bool enabled = true;
};
struct SetLinkage {
    bool enabled = true;
};
struct SetTrackFlag {
    std::string track_id;
    std::uint8_t flag = 0;
    bool value = false;
};
struct StartExport {
    std::filesystem::path path;
    std::optional<std::uint32_t> resolution;  // output height
    std::optional<std::uint32_t> fps;
};
struct CancelExport {};
struct SaveProject {
    std::optional<std::filesystem::path> path;
};
struct SaveProjectWithReply {
    Reply<std::expected<SavedProject, std::string>> reply;
    std::optional<std::filesystem::path> path;
};
struct OpenProject {
    std::filesystem::path path;
};
struct OpenProjectWithReply {
    Reply<std::expected<SessionOpened, std::string>> reply;
    std::filesystem::path path;
};
struct Relink {
    std::string media_id;
    std::filesystem::path path;
};
struct RelinkWithReply {
    Reply<std::expected<PooledMedia, std::string>> reply;
    std::string media_id;
    std::filesystem::path path;
};
struct FolderRelink {
    std::filesystem::path folder;
};
struct FolderRelinkWithReply {
    Reply<std::expected<std::vector<FolderRelinkEntry>, std::string>> reply;
    std::filesystem::path folder;
};
struct DeleteMedia {
    std::string media_id;
    bool remove_clips = false;
};
struct NewSession {};
struct NewSessionWithReply {
    Reply<std::expected<SessionOpened, std::string>> reply;
};
struct ApplyTemplate {
    std::filesystem::path template_path;
    std::vector<engine::cmd::TemplatePick> slots;
};
struct ApplyTemplateWithReply {
    Reply<std::expected<SessionOpened, std::string>> reply;
    std::filesystem::path template_path;
    std::vector<engine::cmd::TemplatePick> slots;
};
struct CommitProjectName {
    std::string name;
};
struct PreviewCacheStats {
    Reply<FrameCacheStats> reply;
};
struct ClearPreviewCache {
    Reply<FrameCacheStats> reply;
};
struct ProjectMaintenance {
    Reply<models::Project> reply;  // carries the project copy the requester checks
    core::Receiver<bool> go_ahead;
};
struct SnapshotProject {
    core::ReplySender<models::Project> reply;
};
struct ApplyAgentPlan {
    core::ReplySender<TextResult> reply;
    std::shared_ptr<const AgentPlan> plan;
};

}  // namespace command

// Tag order is the index of the alternative.
using PreviewCommand = std::variant<
    command::RenderFrame, command::ResizeViewport, command::ImportMedia, command::ImportMediaWithReply,
    command::DropFiles, command::BindProxy, command::DropMedia, command::DropGenerated, command::MoveClip,
    command::MoveClipGroup, command::TrimClip, command::DeleteClips, command::RippleDelete, command::ReverseClip,
    command::ExtractAudio, command::SetGenerator, command::SetGeneratorField, command::GeneratorFieldOverride,
    command::SetClipSpeed, command::SetClipPitch, command::SetDenoise, command::SetSpeedCurve,
    command::SetSpeedCurvePoint, command::SetClipAudio, command::DuckUnderVoice, command::DetectBeats,
    command::ClearBeats, command::SetClipCrop, command::SetClipFilter, command::SetClipLut, command::SetClipAdjust,
    command::SetProjectRules, command::SetClipAnimation, command::LookOverride, command::AddEffect,
    command::RemoveEffect, command::SetEffectParam, command::AddTransition, command::RemoveTransition,
    command::SetTransition, command::SetCanvasSettings, command::FitFill, command::TransformOverride,
    command::BeginTransformGesture, command::EndTransformGesture, command::GestureFrame, command::GeneratorOverride,
    command::ClearPreviewOverride, command::SetTransform, command::SetParamKeyframe, command::RemoveParamKeyframe,
    command::RetimeKeyframes, command::RemoveKeyframes, command::SplitClip, command::AddMarker, command::RemoveMarker,
    command::SetMarker, command::RemoveTrack, command::MoveTrack, command::SetTrackName, command::Undo, command::Redo,
    command::CopyClips, command::PasteClips, command::DuplicateClips, command::UnlinkClips, command::SetMainTrackMagnet,
    command::SetLinkage, command::SetTrackFlag, command::StartExport, command::CancelExport, command::SaveProject,
    command::SaveProjectWithReply, command::OpenProject, command::OpenProjectWithReply, command::Relink,
    command::RelinkWithReply, command::FolderRelink, command::FolderRelinkWithReply, command::DeleteMedia,
    command::NewSession, command::NewSessionWithReply, command::ApplyTemplate, command::ApplyTemplateWithReply,
    command::CommitProjectName, command::PreviewCacheStats, command::ClearPreviewCache, command::ProjectMaintenance,
    command::SnapshotProject, command::ApplyAgentPlan>;

static_assert(std::variant_size_v<PreviewCommand> == 90);

template <class Kind>
constexpr std::size_t tag_of = [] {
    constexpr auto find = []<std::size_t... I>(std::index_sequence<I...>) {
        std::size_t tag = 0;
        ((std::is_same_v<Kind, std::variant_alternative_t<I, PreviewCommand>> ? (tag = I, true) : false) || ...);
        return tag;
    };
    return find(std::make_index_sequence<std::variant_size_v<PreviewCommand>>{});
}();

static_assert(tag_of<command::ResizeViewport> == 1 && tag_of<command::SetTrackFlag> == 68 &&
              tag_of<command::StartExport> == 69 && tag_of<command::ApplyAgentPlan> == 89);

}  // namespace morvane::desktop
