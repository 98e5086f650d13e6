#include "morvane/ai/look_records.hpp"

namespace morvane::ai {

namespace {

namespace t = texts;

const WireField<SetClipTransform> kSetClipTransformFields[] = {
    required_field<&SetClipTransform::clip>("clip"),
    default_none_field<&SetClipTransform::position_x>("position_x", t::kPositionX),
    default_none_field<&SetClipTransform::position_y>("position_y", t::kPositionY),
    default_none_field<&SetClipTransform::anchor_x>("anchor_x", t::kAnchorX),
    default_none_field<&SetClipTransform::anchor_y>("anchor_y", t::kAnchorY),
    default_none_field<&SetClipTransform::scale>("scale", t::kScale),
    default_none_field<&SetClipTransform::rotation>("rotation", t::kRotation),
    default_none_field<&SetClipTransform::opacity>("opacity", t::kOpacity),
};
const WireRecord<SetClipTransform> kSetClipTransform{"SetClipTransform", t::kSetClipTransform, kSetClipTransformFields};

const WireField<SetClipCrop> kSetClipCropFields[] = {
    required_field<&SetClipCrop::clip>("clip"),
    default_none_field<&SetClipCrop::left>("left", t::kCropLeft),
    default_none_field<&SetClipCrop::top>("top", t::kCropTop),
    default_none_field<&SetClipCrop::right>("right", t::kCropRight),
    default_none_field<&SetClipCrop::bottom>("bottom", t::kCropBottom),
    default_none_field<&SetClipCrop::flip_h>("flip_h", t::kFlipH),
    default_none_field<&SetClipCrop::flip_v>("flip_v", t::kFlipV),
};
const WireRecord<SetClipCrop> kSetClipCrop{"SetClipCrop", t::kSetClipCrop, kSetClipCropFields};

const WireField<SetClipSpeed> kSetClipSpeedFields[] = {
    required_field<&SetClipSpeed::clip>("clip", t::kSetClipSpeedClip),
    default_none_field<&SetClipSpeed::speed>("speed", t::kSetClipSpeedSpeed),
    default_none_field<&SetClipSpeed::reversed>("reversed", t::kSetClipSpeedReversed),
};
const WireRecord<SetClipSpeed> kSetClipSpeed{"SetClipSpeed", t::kSetClipSpeed, kSetClipSpeedFields};

const WireField<SetSpeedCurve> kSetSpeedCurveFields[] = {
    required_field<&SetSpeedCurve::clip>("clip", t::kSetSpeedCurveClip),
    default_none_field<&SetSpeedCurve::preset>("preset", t::kSetSpeedCurvePreset),
};
const WireRecord<SetSpeedCurve> kSetSpeedCurve{"SetSpeedCurve", t::kSetSpeedCurve, kSetSpeedCurveFields};

const WireField<SetClipPitch> kSetClipPitchFields[] = {
    required_field<&SetClipPitch::clip>("clip", t::kSetClipPitchClip),
    required_field<&SetClipPitch::preserve_pitch>("preserve_pitch", t::kSetClipPitchPreserve),
};
const WireRecord<SetClipPitch> kSetClipPitch{"SetClipPitch", t::kSetClipPitch, kSetClipPitchFields};

const WireField<SetClipAudio> kSetClipAudioFields[] = {
    required_field<&SetClipAudio::clip>("clip", t::kSetClipAudioClip),
    default_none_field<&SetClipAudio::volume>("volume", t::kSetClipAudioVolume),
    default_none_field<&SetClipAudio::fade_in>("fade_in", t::kSetClipAudioFadeIn),
    default_none_field<&SetClipAudio::fade_out>("fade_out", t::kSetClipAudioFadeOut),
};
const WireRecord<SetClipAudio> kSetClipAudio{"SetClipAudio", t::kSetClipAudio, kSetClipAudioFields};

const WireField<SetDenoise> kSetDenoiseFields[] = {
    required_field<&SetDenoise::clip>("clip", t::kSetDenoiseClip),
    required_field<&SetDenoise::denoise>("denoise", t::kSetDenoiseDenoise),
};
const WireRecord<SetDenoise> kSetDenoise{"SetDenoise", t::kSetDenoise, kSetDenoiseFields};

const WireField<SetClipMask> kSetClipMaskFields[] = {
    required_field<&SetClipMask::clip>("clip"),
    optional_field<&SetClipMask::mask>("mask", t::kSetClipMaskMask),
};
const WireRecord<SetClipMask> kSetClipMask{"SetClipMask", t::kSetClipMask, kSetClipMaskFields};

const WireField<SetClipChroma> kSetClipChromaFields[] = {
    required_field<&SetClipChroma::clip>("clip"),
    optional_field<&SetClipChroma::chroma>("chroma", t::kSetClipChromaChroma),
};
const WireRecord<SetClipChroma> kSetClipChroma{"SetClipChroma", t::kSetClipChroma, kSetClipChromaFields};

const WireField<SetClipStabilize> kSetClipStabilizeFields[] = {
    required_field<&SetClipStabilize::clip>("clip"),
    optional_field<&SetClipStabilize::level>("level", t::kSetClipStabilizeLevel),
};
const WireRecord<SetClipStabilize> kSetClipStabilize{"SetClipStabilize", t::kSetClipStabilize, kSetClipStabilizeFields};

const WireField<SetClipFilter> kSetClipFilterFields[] = {
    required_field<&SetClipFilter::clip>("clip"),
    optional_field<&SetClipFilter::filter>("filter", t::kSetClipFilterFilter),
};
const WireRecord<SetClipFilter> kSetClipFilter{"SetClipFilter", t::kSetClipFilter, kSetClipFilterFields};

const WireField<SetClipAdjustments> kSetClipAdjustmentsFields[] = {
    required_field<&SetClipAdjustments::clip>("clip"),
    default_none_field<&SetClipAdjustments::brightness>("brightness"),
    default_none_field<&SetClipAdjustments::contrast>("contrast"),
    default_none_field<&SetClipAdjustments::saturation>("saturation"),
    default_none_field<&SetClipAdjustments::exposure>("exposure"),
    default_none_field<&SetClipAdjustments::temperature>("temperature"),
};
const WireRecord<SetClipAdjustments> kSetClipAdjustments{"SetClipAdjustments", t::kSetClipAdjustments,
                                                         kSetClipAdjustmentsFields};

const WireField<SetClipAnimation> kSetClipAnimationFields[] = {
    required_field<&SetClipAnimation::clip>("clip"),
    required_field<&SetClipAnimation::slot>("slot", t::kSetClipAnimationSlot),
    optional_field<&SetClipAnimation::animation>("animation", t::kSetClipAnimationAnimation),
};
const WireRecord<SetClipAnimation> kSetClipAnimation{"SetClipAnimation", t::kSetClipAnimation, kSetClipAnimationFields};

const WireField<SetAudioRole> kSetAudioRoleFields[] = {
    required_field<&SetAudioRole::clip>("clip"),
    optional_field<&SetAudioRole::role>("role", t::kSetAudioRoleRole),
};
const WireRecord<SetAudioRole> kSetAudioRole{"SetAudioRole", t::kSetAudioRole, kSetAudioRoleFields};

}  // namespace

const WireRecord<SetClipTransform>& wire_record(Tag<SetClipTransform>) { return kSetClipTransform; }
const WireRecord<SetClipCrop>& wire_record(Tag<SetClipCrop>) { return kSetClipCrop; }
const WireRecord<SetClipSpeed>& wire_record(Tag<SetClipSpeed>) { return kSetClipSpeed; }
const WireRecord<SetSpeedCurve>& wire_record(Tag<SetSpeedCurve>) { return kSetSpeedCurve; }
const WireRecord<SetClipPitch>& wire_record(Tag<SetClipPitch>) { return kSetClipPitch; }
const WireRecord<SetClipAudio>& wire_record(Tag<SetClipAudio>) { return kSetClipAudio; }
const WireRecord<SetDenoise>& wire_record(Tag<SetDenoise>) { return kSetDenoise; }
const WireRecord<SetClipMask>& wire_record(Tag<SetClipMask>) { return kSetClipMask; }
const WireRecord<SetClipChroma>& wire_record(Tag<SetClipChroma>) { return kSetClipChroma; }
const WireRecord<SetClipStabilize>& wire_record(Tag<SetClipStabilize>) { return kSetClipStabilize; }
const WireRecord<SetClipFilter>& wire_record(Tag<SetClipFilter>) { return kSetClipFilter; }
const WireRecord<SetClipAdjustments>& wire_record(Tag<SetClipAdjustments>) { return kSetClipAdjustments; }
const WireRecord<SetClipAnimation>& wire_record(Tag<SetClipAnimation>) { return kSetClipAnimation; }
const WireRecord<SetAudioRole>& wire_record(Tag<SetAudioRole>) { return kSetAudioRole; }

}  // namespace morvane::ai
