#include "dispatch.hpp"

#include <system_error>

#include "action/actions.hpp"
#include "action/composite.hpp"
#include "morvane/models/persist/project_file.hpp"

namespace morvane::engine {
namespace {

namespace act = action;
using Change = EngineChange::Kind;
using models::ModelError;
using Result = std::expected<Dispatched, EngineError>;

Result edited(Change kind, EngineChange::Target target, act::ActionResult entry) {
    if (!entry) {
        return std::unexpected(std::move(entry.error()));
    }
    return Dispatched{ApplyOutcome{ApplyOutcome::Edited{EngineChange{kind, target}}}, std::move(*entry)};
}

template <class Id>
Result created(Change kind, std::expected<act::Created<Id>, EngineError> done) {
    if (!done) {
        return std::unexpected(std::move(done.error()));
    }
    return Dispatched{ApplyOutcome{ApplyOutcome::Edited{EngineChange{kind, done->id}}}, std::move(done->entry)};
}

// A clip created by one project operation; undo removes it and redo puts the same clip back.
template <class Op>
Result created_clip(models::Project& project, Op&& op) {
    auto id = std::forward<Op>(op)(project);
    if (!id) {
        return std::unexpected(EngineError(std::move(id.error())));
    }
    return created<models::ClipId>(Change::Created, act::Created<models::ClipId>{*id, act::remove_clip_record(*id)});
}

// A change of one clip in place, recorded as a copy of the whole clip.
template <class Op>
Result snapshot(models::Project& project, models::ClipId clip, Op&& op) {
    return edited(Change::Updated, clip, act::snapshot_edit(project, clip, std::forward<Op>(op)));
}

// Edits that move, cut or remove clips: transitions whose clips no longer abut afterwards are
// dropped, and come back first when the edit is undone. Only the transitions of the clips the
// edit touched are looked at, so the cost follows the edit, not the project.
template <class Action>
Result guarded(models::Project& project, Action&& action) {
    const bool any = project.any_transitions();
    Result done = std::forward<Action>(action)();
    if (!done || !any) {
        return done;
    }
    models::DroppedTransitions dropped = project.prune_watched_transitions();
    if (dropped.empty()) {
        return done;
    }
    std::vector<UndoEntryPtr> members;
    members.push_back(std::move(done->entry));
    members.push_back(act::dropped_transitions_entry(std::move(dropped)));
    done->entry = std::make_unique<CompoundEntry>(std::move(members));
    return done;
}

Result refused_unsupported(std::string text) { return std::unexpected(EngineError::unsupported(std::move(text))); }

class Dispatcher {
public:
    explicit Dispatcher(ApplyContext& context) : ctx_(context), project_(context.project) {}

    Result operator()(cmd::AddTrack&& c) { return created(Change::CreatedTrack, act::add_track(project_, std::move(c))); }
    Result operator()(cmd::AddClip&& c) {
        return created_clip(project_, [&](models::Project& p) { return p.add_clip(c.track, c.media, c.source, c.start); });
    }
    Result operator()(cmd::ExtractAudio&& c) { return created(Change::Created, act::extract_audio(ctx_, c)); }
    Result operator()(cmd::DuplicateClip&& c) {
        return guarded(project_, [&] {
            return created_clip(project_, [&](models::Project& p) { return p.duplicate_clip(c.clip, c.track, c.start); });
        });
    }
    Result operator()(cmd::FreezeFrame&& c) {
        return guarded(project_, [&] { return created(Change::Created, act::freeze_frame(ctx_, c)); });
    }
    Result operator()(cmd::AddGenerated&& c) {
        return created_clip(project_, [&](models::Project& p) {
            return p.add_generated_clip(c.track, std::move(c.generator), c.range);
        });
    }
    Result operator()(cmd::SetGenerator&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_generator(c.clip, std::move(c.generator)); });
    }
    Result operator()(cmd::ReplaceClipMedia&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.replace_clip_media(c.clip, c.media, c.source); });
    }
    Result operator()(cmd::SetClipReplaceable&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_replaceable(c.clip, std::move(c.slot)); });
    }
    Result operator()(cmd::SetClipTextEditable&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_text_editable(c.clip, c.editable); });
    }
    Result operator()(cmd::SetClipTransform&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_transform(c.clip, c.transform, c.time); });
    }
    Result operator()(cmd::SetParamKeyframe&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) {
            return p.set_param_keyframe(c.clip, c.target, c.time, c.value, c.easing);
        });
    }
    Result operator()(cmd::RemoveParamKeyframe&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.remove_param_keyframe(c.clip, c.target, c.time); });
    }
    Result operator()(cmd::SetParamConstant&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_param_constant(c.clip, c.target, c.value); });
    }
    Result operator()(cmd::SetClipSpeed&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_speed(c.clip, c.speed, c.reversed); });
    }
    Result operator()(cmd::SetSpeedCurve&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_speed_curve(c.clip, std::move(c.curve)); });
    }
    Result operator()(cmd::SetClipPitch&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_pitch(c.clip, c.preserve_pitch); });
    }
    Result operator()(cmd::SetClipCrop&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_crop(c.clip, c.crop, c.flip_h, c.flip_v); });
    }
    Result operator()(cmd::SetClipAudio&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) {
            return p.set_clip_audio(c.clip, c.volume, c.fade_in, c.fade_out);
        });
    }
    Result operator()(cmd::SetDenoise&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_denoise(c.clip, c.enabled); });
    }
    Result operator()(cmd::SetClipMask&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_mask(c.clip, c.mask); });
    }
    Result operator()(cmd::SetClipChroma&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_chroma(c.clip, c.chroma_key); });
    }
    Result operator()(cmd::SetClipStabilize&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_stabilize(c.clip, c.level); });
    }
    Result operator()(cmd::SetClipFilter&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_filter(c.clip, std::move(c.filter)); });
    }
    Result operator()(cmd::SetClipLut&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_lut(c.clip, std::move(c.lut)); });
    }
    Result operator()(cmd::SetClipAdjustments&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_clip_adjustments(c.clip, c.adjust); });
    }
    Result operator()(cmd::SetClipAnimation&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) {
            return p.set_clip_animation(c.clip, c.slot, std::move(c.animation));
        });
    }
    Result operator()(cmd::SetAudioRole&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.set_audio_role(c.clip, c.role); });
    }
    Result operator()(cmd::AddEffect&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.add_effect(c.clip, c.effect_id); });
    }
    Result operator()(cmd::RemoveEffect&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.remove_effect(c.clip, c.index); });
    }
    Result operator()(cmd::MoveEffect&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) { return p.move_effect(c.clip, c.from, c.to); });
    }
    Result operator()(cmd::SetEffectParam&& c) {
        return snapshot(project_, c.clip, [&](models::Project& p) {
            return p.set_effect_param(c.clip, c.effect, c.param, c.value);
        });
    }
    Result operator()(cmd::AddTransition&& c) {
        return transition(c.clip, [&](models::Project& p) { return p.add_transition(c.clip, c.transition_id); });
    }
    Result operator()(cmd::RemoveTransition&& c) {
        return transition(c.clip, [&](models::Project& p) { return p.remove_transition(c.clip); });
    }
    Result operator()(cmd::SetTransition&& c) {
        return transition(c.clip, [&](models::Project& p) { return p.set_transition(c.clip, c.duration); });
    }
    Result operator()(cmd::SplitClip&& c) {
        return guarded(project_, [&] { return created(Change::Created, act::split_clip(project_, c.clip, c.time)); });
    }
    Result operator()(cmd::TrimClip&& c) {
        return guarded(project_, [&] {
            return snapshot(project_, c.clip, [&](models::Project& p) { return p.trim_clip(c.clip, c.range); });
        });
    }
    Result operator()(cmd::MoveClip&& c) {
        return guarded(project_, [&] {
            return edited(Change::Updated, c.clip, act::move_clip(project_, c.clip, c.track, c.start));
        });
    }
    Result operator()(cmd::RemoveClip&& c) {
        return guarded(project_, [&] { return edited(Change::Removed, c.clip, act::remove_clip(project_, c.clip)); });
    }
    Result operator()(cmd::RemoveTrack&& c) {
        return guarded(project_, [&] {
            return edited(Change::RemovedTrack, c.track, act::remove_track(project_, c.track));
        });
    }
    Result operator()(cmd::MoveTrack&& c) {
        return edited(Change::UpdatedTrack, c.track, act::move_track(project_, c.track, c.position));
    }
    Result operator()(cmd::SetTrackName&& c) {
        return edited(Change::UpdatedTrack, c.track, act::set_track_name(project_, c.track, std::move(c.name)));
    }
    Result operator()(cmd::SetTrackEnabled&& c) { return flags(c.track, act::TrackFlags{.enabled = c.value}); }
    Result operator()(cmd::SetTrackMuted&& c) { return flags(c.track, act::TrackFlags{.muted = c.value}); }
    Result operator()(cmd::SetTrackLocked&& c) { return flags(c.track, act::TrackFlags{.locked = c.value}); }
    Result operator()(cmd::SetTrackDuckSource&& c) { return flags(c.track, act::TrackFlags{.duck_source = c.value}); }
    Result operator()(cmd::RippleDelete&& c) {
        return guarded(project_, [&] { return edited(Change::Removed, c.clip, act::ripple_delete(project_, c.clip)); });
    }
    Result operator()(cmd::ShiftClips&& c) {
        return guarded(project_, [&] {
            return edited(Change::ShiftedTrack, c.track, act::shift_clips(project_, c.track, c.from, c.delta));
        });
    }
    Result operator()(cmd::RippleInsert&& c) {
        return guarded(project_, [&] { return created(Change::Created, act::ripple_insert(ctx_, c)); });
    }
    Result operator()(cmd::LinkClips&& c) { return linked(c.clips, act::link_clips(project_, c.clips)); }
    Result operator()(cmd::UnlinkClips&& c) { return linked(c.clips, act::unlink_clips(project_, c.clips)); }
    Result operator()(cmd::DuckUnderVoice&&) {
        return refused_unsupported("audio ducking needs the decoder's audio reader (deferred on mobile-support)");
    }
    Result operator()(cmd::DetectBeats&&) {
        return refused_unsupported(
            "beat detection must run as an async decode/analysis background job outside pure dispatch, then apply "
            "its result in a follow-up edit");
    }
    Result operator()(cmd::ClearBeats&& c) {
        return edited(Change::Updated, c.clip, act::clear_beats(project_, c.clip));
    }
    Result operator()(cmd::AddMarker&& c) { return created(Change::CreatedMarker, act::add_marker(project_, std::move(c))); }
    Result operator()(cmd::RemoveMarker&& c) {
        return edited(Change::RemovedMarker, c.marker, act::remove_marker(project_, c.marker));
    }
    Result operator()(cmd::SetMarker&& c) {
        const models::MarkerId id = c.marker;
        return edited(Change::UpdatedMarker, id, act::set_marker(project_, std::move(c)));
    }
    Result operator()(cmd::SetProjectName&& c) {
        return edited(Change::UpdatedProject, {}, act::set_project_name(project_, std::move(c.name)));
    }
    Result operator()(cmd::SetCanvas&& c) {
        return edited(Change::UpdatedCanvas, {}, act::set_canvas(project_, models::CanvasSettings{c.aspect, c.background}));
    }

    Result operator()(cmd::ImportMedia&& c) { return act::import_media(project_, c); }
    Result operator()(cmd::RemoveMedia&& c) {
        auto entry = act::remove_media(project_, c.media);
        if (!entry) {
            return std::unexpected(std::move(entry.error()));
        }
        return Dispatched{ApplyOutcome{ApplyOutcome::RemovedMedia{c.media}}, std::move(*entry)};
    }
    Result operator()(cmd::SaveProject&& c);
    Result operator()(cmd::OpenProject&& c) { return read_project(c.path, /*check_media=*/true); }
    Result operator()(cmd::LoadProject&& c) { return read_project(c.path, /*check_media=*/false); }
    Result operator()(cmd::Relink&& c) { return act::relink(project_, c); }
    Result operator()(cmd::Export&&) {
        return std::unexpected(EngineError(EngineError::Export{"export is handled by Engine::apply, not dispatch"}));
    }
    Result operator()(cmd::SaveAsTemplate&& c) { return act::save_as_template(project_, std::move(c)); }
    Result operator()(cmd::ApplyTemplate&& c) { return act::apply_template(ctx_, c); }

private:
    template <class Op>
    Result transition(models::ClipId clip, Op&& op) {
        return edited(Change::Updated, clip, act::transition_edit(project_, std::forward<Op>(op)));
    }

    Result flags(models::TrackId track, act::TrackFlags flags) {
        return edited(Change::UpdatedTrack, track, act::set_track_flags(project_, track, flags));
    }

    // Reported on the first listed clip.
    static Result linked(const std::vector<models::ClipId>& clips, act::ActionResult entry) {
        if (!entry) {
            return std::unexpected(std::move(entry.error()));
        }
        return edited(Change::Updated, clips.front(), std::move(entry));
    }

    Result read_project(const std::filesystem::path& path, bool check_media);

    ApplyContext& ctx_;
    models::Project& project_;
};

Result Dispatcher::operator()(cmd::SaveProject&& c) {
    if (auto saved = models::persist::save_project(project_, c.path); !saved) {
        return std::unexpected(EngineError::io(saved.error().cause(), saved.error().message()));
    }
    ctx_.project_path = std::move(c.path);
    return Dispatched{ApplyOutcome{ApplyOutcome::Saved{}}, nullptr};
}

Result Dispatcher::read_project(const std::filesystem::path& path, bool check_media) {
    auto loaded = models::persist::load_project(path);
    if (!loaded) {
        return std::unexpected(EngineError(std::move(loaded.error())));
    }
    if (check_media) {
        for (const auto& [id, source] : loaded->media_pool) {
            std::error_code error;
            const auto status = std::filesystem::status(source.path, error);
            if (error || !std::filesystem::exists(status)) {
                return std::unexpected(EngineError(EngineError::MediaNotFound{source.path}));
            }
        }
    }
    project_ = std::move(*loaded);
    ctx_.project_path = path;
    ctx_.history.clear();
    if (check_media) {
        return Dispatched{ApplyOutcome{ApplyOutcome::Opened{}}, nullptr};
    }
    return Dispatched{ApplyOutcome{ApplyOutcome::Loaded{}}, nullptr};
}

}  // namespace

std::expected<Dispatched, EngineError> dispatch(EditCommand command, ApplyContext& context) {
    return std::visit(Dispatcher(context), std::move(command.value));
}

}  // namespace morvane::engine
