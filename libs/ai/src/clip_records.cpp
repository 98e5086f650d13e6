#include "morvane/ai/clip_records.hpp"

namespace morvane::ai {

namespace {

namespace t = texts;

const WireField<AddTrack> kAddTrackFields[] = {
    required_field<&AddTrack::kind>("kind"),
    required_field<&AddTrack::name>("name", t::kAddTrackName),
    default_none_field<&AddTrack::index>("index", t::kAddTrackIndex),
};
const WireRecord<AddTrack> kAddTrack{"AddTrack", t::kAddTrack, kAddTrackFields};

const WireField<AddClip> kAddClipFields[] = {
    required_field<&AddClip::track>("track", t::kTargetTrackId),
    required_field<&AddClip::media>("media", t::kMediaPoolId),
    required_field<&AddClip::source_start>("source_start", t::kSourceStart),
    required_field<&AddClip::source_duration>("source_duration", t::kSourceDuration),
    required_field<&AddClip::start>("start", t::kClipBegins),
};
const WireRecord<AddClip> kAddClip{"AddClip", t::kAddClip, kAddClipFields};

const WireField<ExtractAudio> kExtractAudioFields[] = {
    required_field<&ExtractAudio::clip>("clip", t::kExtractAudioClip),
    required_field<&ExtractAudio::track>("track", t::kExtractAudioTrack),
};
const WireRecord<ExtractAudio> kExtractAudio{"ExtractAudio", t::kExtractAudio, kExtractAudioFields};

const WireField<DuplicateClip> kDuplicateClipFields[] = {
    required_field<&DuplicateClip::clip>("clip", t::kDuplicateClipClip),
    required_field<&DuplicateClip::to_track>("to_track", t::kDuplicateClipToTrack),
    required_field<&DuplicateClip::start>("start", t::kDuplicateClipStart),
};
const WireRecord<DuplicateClip> kDuplicateClip{"DuplicateClip", t::kDuplicateClip, kDuplicateClipFields,
                                               core::json::UnknownKeys::Refuse};

const WireField<AddGenerated> kAddGeneratedFields[] = {
    required_field<&AddGenerated::track>("track", t::kAddGeneratedTrack),
    required_field<&AddGenerated::generator>("generator", t::kAddGeneratedGenerator),
    required_field<&AddGenerated::start>("start", t::kClipBegins),
    required_field<&AddGenerated::duration>("duration", t::kAddGeneratedDuration),
};
const WireRecord<AddGenerated> kAddGenerated{"AddGenerated", t::kAddGenerated, kAddGeneratedFields};

const WireField<SetGenerator> kSetGeneratorFields[] = {
    required_field<&SetGenerator::clip>("clip", t::kSetGeneratorClip),
    required_field<&SetGenerator::generator>("generator", t::kSetGeneratorGenerator),
};
const WireRecord<SetGenerator> kSetGenerator{"SetGenerator", t::kSetGenerator, kSetGeneratorFields};

const WireField<SplitClip> kSplitClipFields[] = {
    required_field<&SplitClip::clip>("clip"),
    required_field<&SplitClip::at>("at", t::kSplitClipAt),
};
const WireRecord<SplitClip> kSplitClip{"SplitClip", t::kSplitClip, kSplitClipFields};

const WireField<TrimClip> kTrimClipFields[] = {
    required_field<&TrimClip::clip>("clip"),
    required_field<&TrimClip::start>("start", t::kTrimClipStart),
    required_field<&TrimClip::duration>("duration", t::kTrimClipDuration),
};
const WireRecord<TrimClip> kTrimClip{"TrimClip", t::kTrimClip, kTrimClipFields};

const WireField<MoveClip> kMoveClipFields[] = {
    required_field<&MoveClip::clip>("clip"),
    required_field<&MoveClip::to_track>("to_track", t::kMoveClipToTrack),
    required_field<&MoveClip::start>("start", t::kMoveClipStart),
};
const WireRecord<MoveClip> kMoveClip{"MoveClip", t::kMoveClip, kMoveClipFields};

const WireField<RemoveClip> kRemoveClipFields[] = {required_field<&RemoveClip::clip>("clip")};
const WireRecord<RemoveClip> kRemoveClip{"RemoveClip", t::kRemoveClip, kRemoveClipFields};

const WireField<RemoveTrack> kRemoveTrackFields[] = {required_field<&RemoveTrack::track>("track")};
const WireRecord<RemoveTrack> kRemoveTrack{"RemoveTrack", t::kRemoveTrack, kRemoveTrackFields};

const WireField<SetTrackEnabled> kSetTrackEnabledFields[] = {
    required_field<&SetTrackEnabled::track>("track"),
    required_field<&SetTrackEnabled::enabled>("enabled"),
};
const WireRecord<SetTrackEnabled> kSetTrackEnabled{"SetTrackEnabled", t::kSetTrackEnabled, kSetTrackEnabledFields};

const WireField<SetTrackMuted> kSetTrackMutedFields[] = {
    required_field<&SetTrackMuted::track>("track"),
    required_field<&SetTrackMuted::muted>("muted"),
};
const WireRecord<SetTrackMuted> kSetTrackMuted{"SetTrackMuted", t::kSetTrackMuted, kSetTrackMutedFields};

const WireField<SetTrackLocked> kSetTrackLockedFields[] = {
    required_field<&SetTrackLocked::track>("track"),
    required_field<&SetTrackLocked::locked>("locked"),
};
const WireRecord<SetTrackLocked> kSetTrackLocked{"SetTrackLocked", t::kSetTrackLocked, kSetTrackLockedFields};

const WireField<RippleDelete> kRippleDeleteFields[] = {required_field<&RippleDelete::clip>("clip")};
const WireRecord<RippleDelete> kRippleDelete{"RippleDelete", t::kRippleDelete, kRippleDeleteFields};

const WireField<ShiftClips> kShiftClipsFields[] = {
    required_field<&ShiftClips::track>("track"),
    required_field<&ShiftClips::from>("from", t::kShiftClipsFrom),
    required_field<&ShiftClips::delta>("delta", t::kShiftClipsDelta),
};
const WireRecord<ShiftClips> kShiftClips{"ShiftClips", t::kShiftClips, kShiftClipsFields};

const WireField<RippleInsert> kRippleInsertFields[] = {
    required_field<&RippleInsert::track>("track", t::kRippleInsertTrack),
    required_field<&RippleInsert::media>("media", t::kMediaPoolId),
    required_field<&RippleInsert::source_start>("source_start", t::kSourceStart),
    required_field<&RippleInsert::source_duration>("source_duration", t::kSourceDuration),
    required_field<&RippleInsert::at>("at", t::kRippleInsertAt),
};
const WireRecord<RippleInsert> kRippleInsert{"RippleInsert", t::kRippleInsert, kRippleInsertFields};

const WireField<LinkClips> kLinkClipsFields[] = {
    required_field<&LinkClips::clips>("clips", t::kLinkClipsClips, {.min_items = 2, .max_items = 64}),
};
const WireRecord<LinkClips> kLinkClips{"LinkClips", t::kLinkClips, kLinkClipsFields};

const WireField<UnlinkClips> kUnlinkClipsFields[] = {
    required_field<&UnlinkClips::clips>("clips", t::kUnlinkClipsClips, {.min_items = 1, .max_items = 64}),
};
const WireRecord<UnlinkClips> kUnlinkClips{"UnlinkClips", t::kUnlinkClips, kUnlinkClipsFields};

}  // namespace

const WireRecord<AddTrack>& wire_record(Tag<AddTrack>) { return kAddTrack; }
const WireRecord<AddClip>& wire_record(Tag<AddClip>) { return kAddClip; }
const WireRecord<ExtractAudio>& wire_record(Tag<ExtractAudio>) { return kExtractAudio; }
const WireRecord<DuplicateClip>& wire_record(Tag<DuplicateClip>) { return kDuplicateClip; }
const WireRecord<AddGenerated>& wire_record(Tag<AddGenerated>) { return kAddGenerated; }
const WireRecord<SetGenerator>& wire_record(Tag<SetGenerator>) { return kSetGenerator; }
const WireRecord<SplitClip>& wire_record(Tag<SplitClip>) { return kSplitClip; }
const WireRecord<TrimClip>& wire_record(Tag<TrimClip>) { return kTrimClip; }
const WireRecord<MoveClip>& wire_record(Tag<MoveClip>) { return kMoveClip; }
const WireRecord<RemoveClip>& wire_record(Tag<RemoveClip>) { return kRemoveClip; }
const WireRecord<RemoveTrack>& wire_record(Tag<RemoveTrack>) { return kRemoveTrack; }
const WireRecord<SetTrackEnabled>& wire_record(Tag<SetTrackEnabled>) { return kSetTrackEnabled; }
const WireRecord<SetTrackMuted>& wire_record(Tag<SetTrackMuted>) { return kSetTrackMuted; }
const WireRecord<SetTrackLocked>& wire_record(Tag<SetTrackLocked>) { return kSetTrackLocked; }
const WireRecord<RippleDelete>& wire_record(Tag<RippleDelete>) { return kRippleDelete; }
const WireRecord<ShiftClips>& wire_record(Tag<ShiftClips>) { return kShiftClips; }
const WireRecord<RippleInsert>& wire_record(Tag<RippleInsert>) { return kRippleInsert; }
const WireRecord<LinkClips>& wire_record(Tag<LinkClips>) { return kLinkClips; }
const WireRecord<UnlinkClips>& wire_record(Tag<UnlinkClips>) { return kUnlinkClips; }

}  // namespace morvane::ai
