// The argument records of the tools that change how a clip looks and sounds without moving it:
// placement, crop, speed and ramps, pitch, volume and fades, noise reduction, mask, chroma key,
// stabilisation, filter, colour adjustments, look animation and audio role. A none keeps the
// clip's current value or clears the setting; ranges and catalogue look-ups are the checks'.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "morvane/ai/wire_record.hpp"
#include "morvane/ai/wire_types.hpp"

namespace morvane::ai {

struct SetClipTransform {
    std::uint64_t clip = 0;
    std::optional<double> position_x;
    std::optional<double> position_y;
    std::optional<double> anchor_x;
    std::optional<double> anchor_y;
    std::optional<double> scale;
    std::optional<double> rotation;
    std::optional<double> opacity;
    bool operator==(const SetClipTransform&) const = default;
};

struct SetClipCrop {
    std::uint64_t clip = 0;
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> right;
    std::optional<double> bottom;
    std::optional<bool> flip_h;
    std::optional<bool> flip_v;
    bool operator==(const SetClipCrop&) const = default;
};

struct SetClipSpeed {
    std::uint64_t clip = 0;
    std::optional<double> speed;
    std::optional<bool> reversed;
    bool operator==(const SetClipSpeed&) const = default;
};

struct SetSpeedCurve {
    std::uint64_t clip = 0;
    std::optional<std::string> preset;  // none clears the ramp
    bool operator==(const SetSpeedCurve&) const = default;
};

struct SetClipPitch {
    std::uint64_t clip = 0;
    bool preserve_pitch = false;
    bool operator==(const SetClipPitch&) const = default;
};

struct SetClipAudio {
    std::uint64_t clip = 0;
    std::optional<double> volume;
    std::optional<double> fade_in;
    std::optional<double> fade_out;
    bool operator==(const SetClipAudio&) const = default;
};

struct SetDenoise {
    std::uint64_t clip = 0;
    bool denoise = false;
    bool operator==(const SetDenoise&) const = default;
};

struct SetClipMask {
    std::uint64_t clip = 0;
    std::optional<WireMask> mask;  // none clears the mask
    bool operator==(const SetClipMask&) const = default;
};

struct SetClipChroma {
    std::uint64_t clip = 0;
    std::optional<WireChromaKey> chroma;
    bool operator==(const SetClipChroma&) const = default;
};

struct SetClipStabilize {
    std::uint64_t clip = 0;
    std::optional<WireStabilizeLevel> level;
    bool operator==(const SetClipStabilize&) const = default;
};

struct SetClipFilter {
    std::uint64_t clip = 0;
    std::optional<WireFilter> filter;
    bool operator==(const SetClipFilter&) const = default;
};

struct SetClipAdjustments {
    std::uint64_t clip = 0;
    std::optional<double> brightness;
    std::optional<double> contrast;
    std::optional<double> saturation;
    std::optional<double> exposure;
    std::optional<double> temperature;
    bool operator==(const SetClipAdjustments&) const = default;
};

struct SetClipAnimation {
    std::uint64_t clip = 0;
    WireAnimationSlot slot = WireAnimationSlot::In;
    std::optional<std::string> animation;  // none clears the slot
    bool operator==(const SetClipAnimation&) const = default;
};

struct SetAudioRole {
    std::uint64_t clip = 0;
    std::optional<WireAudioRole> role;
    bool operator==(const SetAudioRole&) const = default;
};

const WireRecord<SetClipTransform>& wire_record(Tag<SetClipTransform>);
const WireRecord<SetClipCrop>& wire_record(Tag<SetClipCrop>);
const WireRecord<SetClipSpeed>& wire_record(Tag<SetClipSpeed>);
const WireRecord<SetSpeedCurve>& wire_record(Tag<SetSpeedCurve>);
const WireRecord<SetClipPitch>& wire_record(Tag<SetClipPitch>);
const WireRecord<SetClipAudio>& wire_record(Tag<SetClipAudio>);
const WireRecord<SetDenoise>& wire_record(Tag<SetDenoise>);
const WireRecord<SetClipMask>& wire_record(Tag<SetClipMask>);
const WireRecord<SetClipChroma>& wire_record(Tag<SetClipChroma>);
const WireRecord<SetClipStabilize>& wire_record(Tag<SetClipStabilize>);
const WireRecord<SetClipFilter>& wire_record(Tag<SetClipFilter>);
const WireRecord<SetClipAdjustments>& wire_record(Tag<SetClipAdjustments>);
const WireRecord<SetClipAnimation>& wire_record(Tag<SetClipAnimation>);
const WireRecord<SetAudioRole>& wire_record(Tag<SetAudioRole>);

}  // namespace morvane::ai
