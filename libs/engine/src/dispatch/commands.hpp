// One function per command, in groups by source file; dispatch visits the command and calls the
// one for its alternative. A command without a function here fails to compile the visit.
#pragma once

#include "dispatch.hpp"

namespace morvane::engine::dispatching {

using Result = std::expected<Dispatched, EngineError>;

// Clips made, cut, moved and removed; transitions, links and beats (clips.cpp).
Result run(cmd::AddClip&& c, ApplyContext& ctx);
Result run(cmd::ExtractAudio&& c, ApplyContext& ctx);
Result run(cmd::DuplicateClip&& c, ApplyContext& ctx);
Result run(cmd::FreezeFrame&& c, ApplyContext& ctx);
Result run(cmd::AddGenerated&& c, ApplyContext& ctx);
Result run(cmd::AddTransition&& c, ApplyContext& ctx);
Result run(cmd::RemoveTransition&& c, ApplyContext& ctx);
Result run(cmd::SetTransition&& c, ApplyContext& ctx);
Result run(cmd::SplitClip&& c, ApplyContext& ctx);
Result run(cmd::TrimClip&& c, ApplyContext& ctx);
Result run(cmd::MoveClip&& c, ApplyContext& ctx);
Result run(cmd::RemoveClip&& c, ApplyContext& ctx);
Result run(cmd::RippleDelete&& c, ApplyContext& ctx);
Result run(cmd::ShiftClips&& c, ApplyContext& ctx);
Result run(cmd::RippleInsert&& c, ApplyContext& ctx);
Result run(cmd::LinkClips&& c, ApplyContext& ctx);
Result run(cmd::UnlinkClips&& c, ApplyContext& ctx);
Result run(cmd::DuckUnderVoice&& c, ApplyContext& ctx);
Result run(cmd::DetectBeats&& c, ApplyContext& ctx);
Result run(cmd::ClearBeats&& c, ApplyContext& ctx);

// One clip changed in place: its source, look, sound, effects and animation (looks.cpp).
Result run(cmd::SetGenerator&& c, ApplyContext& ctx);
Result run(cmd::ReplaceClipMedia&& c, ApplyContext& ctx);
Result run(cmd::SetClipReplaceable&& c, ApplyContext& ctx);
Result run(cmd::SetClipTextEditable&& c, ApplyContext& ctx);
Result run(cmd::SetClipTransform&& c, ApplyContext& ctx);
Result run(cmd::SetParamKeyframe&& c, ApplyContext& ctx);
Result run(cmd::RemoveParamKeyframe&& c, ApplyContext& ctx);
Result run(cmd::SetParamConstant&& c, ApplyContext& ctx);
Result run(cmd::SetClipSpeed&& c, ApplyContext& ctx);
Result run(cmd::SetSpeedCurve&& c, ApplyContext& ctx);
Result run(cmd::SetClipPitch&& c, ApplyContext& ctx);
Result run(cmd::SetClipCrop&& c, ApplyContext& ctx);
Result run(cmd::SetClipAudio&& c, ApplyContext& ctx);
Result run(cmd::SetDenoise&& c, ApplyContext& ctx);
Result run(cmd::SetClipMask&& c, ApplyContext& ctx);
Result run(cmd::SetClipChroma&& c, ApplyContext& ctx);
Result run(cmd::SetClipStabilize&& c, ApplyContext& ctx);
Result run(cmd::SetClipFilter&& c, ApplyContext& ctx);
Result run(cmd::SetClipLut&& c, ApplyContext& ctx);
Result run(cmd::SetClipAdjustments&& c, ApplyContext& ctx);
Result run(cmd::SetClipAnimation&& c, ApplyContext& ctx);
Result run(cmd::SetAudioRole&& c, ApplyContext& ctx);
Result run(cmd::AddEffect&& c, ApplyContext& ctx);
Result run(cmd::RemoveEffect&& c, ApplyContext& ctx);
Result run(cmd::MoveEffect&& c, ApplyContext& ctx);
Result run(cmd::SetEffectParam&& c, ApplyContext& ctx);

// Lanes and markers (tracks.cpp).
Result run(cmd::AddTrack&& c, ApplyContext& ctx);
Result run(cmd::RemoveTrack&& c, ApplyContext& ctx);
Result run(cmd::MoveTrack&& c, ApplyContext& ctx);
Result run(cmd::SetTrackName&& c, ApplyContext& ctx);
Result run(cmd::SetTrackEnabled&& c, ApplyContext& ctx);
Result run(cmd::SetTrackMuted&& c, ApplyContext& ctx);
Result run(cmd::SetTrackLocked&& c, ApplyContext& ctx);
Result run(cmd::SetTrackDuckSource&& c, ApplyContext& ctx);
Result run(cmd::AddMarker&& c, ApplyContext& ctx);
Result run(cmd::RemoveMarker&& c, ApplyContext& ctx);
Result run(cmd::SetMarker&& c, ApplyContext& ctx);

// The project as a whole: its name and canvas, media, files and templates (document.cpp).
Result run(cmd::SetProjectName&& c, ApplyContext& ctx);
Result run(cmd::SetCanvas&& c, ApplyContext& ctx);
Result run(cmd::ImportMedia&& c, ApplyContext& ctx);
Result run(cmd::RemoveMedia&& c, ApplyContext& ctx);
Result run(cmd::SaveProject&& c, ApplyContext& ctx);
Result run(cmd::OpenProject&& c, ApplyContext& ctx);
Result run(cmd::LoadProject&& c, ApplyContext& ctx);
Result run(cmd::Relink&& c, ApplyContext& ctx);
Result run(cmd::Export&& c, ApplyContext& ctx);
Result run(cmd::SaveAsTemplate&& c, ApplyContext& ctx);
Result run(cmd::ApplyTemplate&& c, ApplyContext& ctx);

}  // namespace morvane::engine::dispatching
