// Every text of the wire records that the model reads: the descriptions its tool schemas carry
// and the fixed pieces of the read errors that only these records raise. They are kept byte for
// byte; "\n" is a line break inside a description.
#pragma once

#include <string_view>

namespace morvane::ai::texts {

inline constexpr std::string_view kSchemaDialect = "https://json-schema.org/draft/2020-12/schema";

// Expectations of read errors.
inline constexpr std::string_view kVariantIdentifier = "variant identifier";
inline constexpr std::string_view kGeneratorExpected = "internally tagged enum WireGenerator";

// Value types.
inline constexpr std::string_view kTrackKind =
    "Track lane categories the agent may create or target.\n\n"
    "The engine has more kinds (effect / filter / adjustment lanes); the agent\n"
    "cannot create those yet \u2014 it applies effects, filters, and adjustments to\n"
    "clips directly instead.";
inline constexpr std::string_view kTrackKindVideo = "Footage and other imported picture media.";
inline constexpr std::string_view kTrackKindAudio = "Imported sound media.";
inline constexpr std::string_view kTrackKindText = "Titles and captions.";
inline constexpr std::string_view kTrackKindSticker = "Graphic overlays: solid colors and shapes.";

inline constexpr std::string_view kClipParam = "An animatable clip property the keyframe commands can address.";
inline constexpr std::string_view kClipParamPosition =
    "Canvas placement of the content center (vec2: use the `position`\n"
    "argument, not `value`).";
inline constexpr std::string_view kClipParamScale = "Uniform scale (1.0 = fit inside the canvas).";
inline constexpr std::string_view kClipParamRotation = "Clockwise rotation in degrees.";
inline constexpr std::string_view kClipParamOpacity = "Layer opacity 0.0\u20131.0.";
inline constexpr std::string_view kClipParamVolume =
    "Audio gain envelope (0.0 = mute, 1.0 = unchanged, up to 10.0 boost).\n"
    "Keyframing it draws volume automation; this is how you fade audio in\n"
    "or out over time or duck music under a voice. Media-backed clips only.";

inline constexpr std::string_view kEasing =
    "Interpolation toward the next keyframe. (Custom bezier curves exist in\n"
    "the engine but are inspector-only; the agent surface stays simple.)";
inline constexpr std::string_view kMarkerColor = "Marker flag colors (the editor's fixed palette).";
inline constexpr std::string_view kCanvasAspect = "Canvas aspect-ratio presets the agent may pick.";
inline constexpr std::string_view kCanvasAspectAuto =
    "Follow the footage: canvas shape and size derive from the largest\n"
    "video media on the timeline (the default).";
inline constexpr std::string_view kStabilizeLevel =
    "Stabilization strength presets, from the recommended default to the strongest smoothing.";
inline constexpr std::string_view kAnimationSlot =
    "Animation slot (the In, Out and Combo tabs of the clip's animations).";
inline constexpr std::string_view kAudioRole = "Audio role tags for clips on audio tracks.";
inline constexpr std::string_view kMaskKind = "Mask shape kinds (the mask presets of the editor).";
inline constexpr std::string_view kShape = "Geometry of a generated shape clip.";

inline constexpr std::string_view kFilter = "A color-grade filter preset and blend intensity.";
inline constexpr std::string_view kFilterId = "Catalog id (e.g. \"vivid\", \"warm\", \"noir\").";
inline constexpr std::string_view kFilterIntensity =
    "Blend of the graded result over the original, 0 \u2026 1. Defaults to 0.8.";

inline constexpr std::string_view kMask = "A shaped alpha mask on a media-backed visual clip.";
inline constexpr std::string_view kMaskFeather = "Edge softness, 0 (hard) \u2026 1 (fully feathered). Defaults to 0.";
inline constexpr std::string_view kMaskInvert = "Keep the outside instead of the inside.";

inline constexpr std::string_view kChromaKey = "Chroma key settings for green-screen style removal.";
inline constexpr std::string_view kChromaKeyRgb = "Key color as `[red, green, blue]`, each 0-255.";
inline constexpr std::string_view kChromaKeyStrength = "Keying strength (tolerance), 0 \u2026 1. Defaults to 0.";
inline constexpr std::string_view kChromaKeyShadow = "Shadow retention, 0 \u2026 1. Defaults to 0.";

inline constexpr std::string_view kGenerator = "Synthetic clip content the agent may create.";
inline constexpr std::string_view kGeneratorText =
    "A title / text layer (rendered with the default style; styling is\n"
    "preserved when replacing the text of an existing text clip).";
inline constexpr std::string_view kGeneratorSolid = "A solid color fill covering the canvas.";
inline constexpr std::string_view kGeneratorShape = "A filled vector shape centered on the canvas.";
inline constexpr std::string_view kGeneratorContent = "The text to display.";
inline constexpr std::string_view kGeneratorRgba = "Fill color as `[red, green, blue, alpha]`, each 0-255.";
inline constexpr std::string_view kGeneratorWidth =
    "Width in reference pixels (1080px-tall canvas). Omit to keep the\n"
    "clip's current size when editing an existing shape.";
inline constexpr std::string_view kGeneratorHeight =
    "Height in reference pixels. Omit to keep the clip's current size.";

// Tool argument records: tracks and clips.
inline constexpr std::string_view kAddTrack = "Add a track to the timeline stack.";
inline constexpr std::string_view kAddTrackName = "Display name, e.g. \"V2\" or \"Music\".";
inline constexpr std::string_view kAddTrackIndex =
    "Stack position (0 = bottom layer, composited first). Omit to add on\n"
    "top of the stack.";

inline constexpr std::string_view kAddClip = "Place a trimmed range of imported media on a video or audio track.";
inline constexpr std::string_view kTargetTrackId = "Target track id.";
inline constexpr std::string_view kMediaPoolId = "Media pool id of the source file.";
inline constexpr std::string_view kSourceStart = "In-point within the source media, in seconds.";
inline constexpr std::string_view kSourceDuration = "Length of the source range to use, in seconds.";
inline constexpr std::string_view kClipBegins = "Where the clip begins on the timeline, in seconds.";

inline constexpr std::string_view kExtractAudio = "Detach a video clip's embedded sound onto an explicit audio track.";
inline constexpr std::string_view kExtractAudioClip = "Source media clip on a video track.";
inline constexpr std::string_view kExtractAudioTrack =
    "Target unlocked audio track. This is required: call `add_track` first\n"
    "when no suitable audio lane exists, then use its returned id.";

inline constexpr std::string_view kDuplicateClip =
    "Make a deep property-preserving copy of one clip at an explicit target\n"
    "track and timeline start. The copy receives a fresh unlinked clip id.";
inline constexpr std::string_view kDuplicateClipClip = "Source clip to copy.";
inline constexpr std::string_view kDuplicateClipToTrack = "Explicit destination track id.";
inline constexpr std::string_view kDuplicateClipStart = "Explicit destination start in timeline seconds.";

inline constexpr std::string_view kAddGenerated =
    "Place a generated clip (text, solid color, shape) on a matching track.";
inline constexpr std::string_view kAddGeneratedTrack =
    "Target track id. Text goes on text tracks; solids and shapes go on\n"
    "sticker (overlay) tracks.";
inline constexpr std::string_view kAddGeneratedGenerator =
    "The content to generate, as a tagged object \u2014 e.g.\n"
    "`{\"type\": \"text\", \"content\": \"Hello\"}`,\n"
    "`{\"type\": \"solid\", \"rgba\": [0, 0, 0, 255]}`, or\n"
    "`{\"type\": \"shape\", \"shape\": \"ellipse\", \"rgba\": [255, 0, 0, 255]}`.";
inline constexpr std::string_view kAddGeneratedDuration = "Clip length on the timeline, in seconds.";

inline constexpr std::string_view kSetGenerator =
    "Replace a generated clip's content (edit a title's text, recolor a\n"
    "shape). Rejected for media-backed clips. Replacing the text of a text\n"
    "clip keeps its current styling.";
inline constexpr std::string_view kSetGeneratorClip = "The generated clip to modify.";
inline constexpr std::string_view kSetGeneratorGenerator =
    "The replacement content, as a tagged object \u2014 e.g.\n"
    "`{\"type\": \"text\", \"content\": \"Hello\"}`,\n"
    "`{\"type\": \"solid\", \"rgba\": [0, 0, 0, 255]}`, or\n"
    "`{\"type\": \"shape\", \"shape\": \"ellipse\", \"rgba\": [255, 0, 0, 255]}`.";

inline constexpr std::string_view kRemoveClip = "Remove a clip, leaving a gap where it sat.";
inline constexpr std::string_view kRemoveTrack = "Remove a track and any clips still on it.";
inline constexpr std::string_view kSetTrackEnabled = "Toggle whether a visual track contributes to the composite.";
inline constexpr std::string_view kSetTrackMuted = "Toggle whether an audio track is silenced.";
inline constexpr std::string_view kSetTrackLocked =
    "Toggle whether a track's clips are editable (selection / move / trim).";

// Tool argument records: split, trim, move, ripple and links.
inline constexpr std::string_view kSplitClip = "Split a clip at a timeline position into two abutting clips.";
inline constexpr std::string_view kSplitClipAt =
    "Timeline position of the cut, in seconds. Must fall strictly inside\n"
    "the clip.";

inline constexpr std::string_view kTrimClip =
    "Re-place / trim a clip to a new timeline range. Trimming the head of a\n"
    "media clip advances its source in-point to match (like dragging a trim\n"
    "handle).";
inline constexpr std::string_view kTrimClipStart = "New timeline start of the clip, in seconds.";
inline constexpr std::string_view kTrimClipDuration = "New clip length, in seconds.";

inline constexpr std::string_view kMoveClip = "Move a clip to a track at a new start time, keeping its duration.";
inline constexpr std::string_view kMoveClipToTrack = "Destination track id (may be the clip's current track).";
inline constexpr std::string_view kMoveClipStart = "New timeline start, in seconds.";

inline constexpr std::string_view kRippleDelete =
    "Remove a clip and slide later clips on its track left to close the gap.";

inline constexpr std::string_view kShiftClips =
    "Shift every clip on a track that starts at or after `from` by `delta`\n"
    "seconds (negative shifts left). Rejected if a left shift would collide\n"
    "with an earlier clip or push a clip before time 0.";
inline constexpr std::string_view kShiftClipsFrom =
    "Clips starting at or after this timeline position (seconds) shift.";
inline constexpr std::string_view kShiftClipsDelta = "Signed shift amount in seconds.";

inline constexpr std::string_view kRippleInsert =
    "Insert a trimmed range of media at a timeline position, first shifting\n"
    "every clip at or after that position right to make room.";
inline constexpr std::string_view kRippleInsertTrack = "Target track id (video or audio).";
inline constexpr std::string_view kRippleInsertAt = "Timeline position of the insert, in seconds.";

inline constexpr std::string_view kLinkClips =
    "Put two or more clips into one link group: linked clips select, move,\n"
    "and trim together. Replaces any previous links on those clips.";
inline constexpr std::string_view kLinkClipsClips = "Ids of the clips to link (at least two).";

inline constexpr std::string_view kUnlinkClips =
    "Dissolve every link group touched by one or more clips. Naming any member\n"
    "clears the complete group; distinct members of the same group are harmless\n"
    "and coalesced by the engine.";
inline constexpr std::string_view kUnlinkClipsClips =
    "Ids of linked clips whose complete groups should be dissolved. List\n"
    "each clip id once; callers do not need to enumerate every group member.";

// Tool argument records: effects and transitions.
inline constexpr std::string_view kAddEffect =
    "Add a visual effect to the end of a clip's effect chain. Effects run on\n"
    "the placed layer before it composites, in chain order. Use\n"
    "`describe_project` to see a clip's current effects and their indices.\n"
    "Rejected for clips on audio tracks.";
inline constexpr std::string_view kAddEffectEffect = "Effect id from the catalog, e.g. `gaussian_blur` or `vignette`.";
inline constexpr std::string_view kRemoveEffect =
    "Remove an effect from a clip's chain by its position (0 = the first\n"
    "effect). See `describe_project` for the current chain order.";
inline constexpr std::string_view kEffectIndex = "Index of the effect in the clip's chain (0 = first).";
inline constexpr std::string_view kMoveEffect =
    "Reorder one effect within a clip's chain. Both indices address the current\n"
    "pre-move chain; `to_index` is the moved effect's final index after removal\n"
    "and insertion. Use `describe_project` to inspect the current order.";
inline constexpr std::string_view kMoveEffectFrom = "Current index of the effect to move (0 = first).";
inline constexpr std::string_view kMoveEffectTo = "Final index for the moved effect (0 = first).";
inline constexpr std::string_view kSetEffectParam =
    "Set one parameter of an effect already on a clip to a fixed value. The\n"
    "value is range-checked against the catalog.";
inline constexpr std::string_view kSetEffectParamParam =
    "Parameter name, e.g. `radius` (gaussian_blur) or `amount` (vignette).";
inline constexpr std::string_view kSetEffectParamValue = "New value (clamped to the parameter's catalog range).";
inline constexpr std::string_view kAddTransition =
    "Add a transition at the junction where `clip` abuts the next clip on its\n"
    "track. `clip` must butt directly against a following clip (same track, the\n"
    "next clip starts exactly where this one ends). Rejected for clips on audio\n"
    "tracks and clips with no abutting neighbor.";
inline constexpr std::string_view kAddTransitionTransition =
    "Transition id from the catalog, e.g. `crossfade` or `dip_to_black`.";
inline constexpr std::string_view kRemoveTransition =
    "Remove the transition at `clip`'s right junction. See `describe_project`\n"
    "for which clips currently carry one.";
inline constexpr std::string_view kSetTransition =
    "Set the duration (in seconds) of the transition at `clip`'s right junction.\n"
    "The window is centered on the cut.";
inline constexpr std::string_view kSetTransitionSeconds = "New window length in seconds (must be positive).";

// Tool argument records: keyframes and constants.
inline constexpr std::string_view kSetParamKeyframe =
    "Add or replace a keyframe on one animatable clip property, making the\n"
    "property animate over time. The first keyframe on a property turns its\n"
    "fixed value into a curve.";
inline constexpr std::string_view kSetParamKeyframeAt =
    "Timeline position of the keyframe, in seconds. Must fall inside the\n"
    "clip.";
inline constexpr std::string_view kParamValue =
    "New value for `scale` / `rotation` / `opacity`. Ignored for\n"
    "`position`.";
inline constexpr std::string_view kSetParamKeyframePosition =
    "New `[x, y]` for `position` (fractions of canvas size from center,\n"
    "+x right, +y down). Ignored for scalar params.";
inline constexpr std::string_view kSetParamKeyframeEasing =
    "Interpolation toward the next keyframe. Defaults to linear.";
inline constexpr std::string_view kRemoveParamKeyframe =
    "Remove the keyframe at exactly a timeline position on one property.\n"
    "Removing the last keyframe freezes the property at that value.";
inline constexpr std::string_view kRemoveParamKeyframeAt = "Timeline position of the keyframe to remove, in seconds.";
inline constexpr std::string_view kSetParamConstant =
    "Set one animatable property to a fixed value, removing all its\n"
    "keyframes (stops the animation).";
inline constexpr std::string_view kSetParamConstantPosition = "New `[x, y]` for `position`. Ignored for scalar params.";

// What the value choice of the keyframe records says when the argument that counts is missing.
inline constexpr std::string_view kPositionNeeded = "param 'position' needs the 'position' argument as [x, y]";
inline constexpr std::string_view kValueNeededHead = "param '";
inline constexpr std::string_view kValueNeededTail = "' needs the 'value' argument (a number)";

// Tool argument records: markers and canvas.
inline constexpr std::string_view kAddMarker =
    "Drop a named, colored marker on the timeline ruler \u2014 an anchor for\n"
    "navigation and for aligning edits (\"cut at the marker\", beat sync).";
inline constexpr std::string_view kAddMarkerAt = "Timeline position of the marker, in seconds.";
inline constexpr std::string_view kAddMarkerName =
    "Short label shown beside the flag (e.g. \"Drop\", \"Beat 1\"). Omit for\n"
    "an unnamed marker.";
inline constexpr std::string_view kAddMarkerColor = "Flag color. Omit to cycle the palette automatically.";
inline constexpr std::string_view kRemoveMarker = "Remove a timeline marker.";
inline constexpr std::string_view kRemoveMarkerMarker = "The marker to remove.";
inline constexpr std::string_view kSetMarker =
    "Move, rename, or recolor an existing timeline marker. Omitted fields\n"
    "keep their current value.";
inline constexpr std::string_view kSetMarkerMarker = "The marker to change.";
inline constexpr std::string_view kSetMarkerAt = "New timeline position in seconds. Omit to keep the position.";
inline constexpr std::string_view kSetMarkerName = "New label (\"\" clears it). Omit to keep the name.";
inline constexpr std::string_view kSetMarkerColor = "New flag color. Omit to keep the color.";
inline constexpr std::string_view kSetCanvas =
    "Set the project canvas: the aspect-ratio preset the composite renders\n"
    "at, and/or the background color shown where no clip covers the canvas.\n"
    "Omitted fields keep their current value.";
inline constexpr std::string_view kSetCanvasAspect =
    "Canvas aspect preset: \"auto\" follows the footage; \"16:9\", \"9:16\",\n"
    "\"1:1\", \"4:5\", and \"21:9\" fix the shape (clips re-fit automatically).\n"
    "Omit to keep the current preset.";
inline constexpr std::string_view kSetCanvasBackground =
    "Canvas background color as `[red, green, blue]`, each 0-255. Omit\n"
    "to keep the current background.";

// The parse of a tool call.
inline constexpr std::string_view kGeneratorHint =
    "'generator' must be a tagged object: {\"type\": \"text\", \"content\": \"Hello\"} or "
    "{\"type\": \"solid\", \"rgba\": [0, 0, 0, 255]} or "
    "{\"type\": \"shape\", \"shape\": \"ellipse\", \"rgba\": [255, 0, 0, 255]}";

// The tool descriptions the catalogue offers, one line each.
inline constexpr std::string_view kDescribeProjectTool =
    "Get the current state of the project: tracks, clips with ids and times in seconds, the media pool, and the "
    "user's selection and playhead. Call this whenever you are unsure about ids or timing.";

// Tool argument records: transform and crop.
inline constexpr std::string_view kSetClipTransform =
    "Change a clip's placement on the canvas. Omitted fields keep their\n"
    "current value. Rejected for clips on audio tracks.";
inline constexpr std::string_view kPositionX =
    "Horizontal offset of the content center from the canvas center, as a\n"
    "fraction of canvas width (+ is right; 0.5 puts the center on the\n"
    "right edge).";
inline constexpr std::string_view kPositionY =
    "Vertical offset of the content center from the canvas center, as a\n"
    "fraction of canvas height (+ is down).";
inline constexpr std::string_view kAnchorX = "Horizontal anchor within the content bounds (0 = left, 0.5 = center).";
inline constexpr std::string_view kAnchorY = "Vertical anchor within the content bounds (0 = top, 0.5 = center).";
inline constexpr std::string_view kScale = "Uniform scale; 1.0 fits the content inside the canvas (100%).";
inline constexpr std::string_view kRotation = "Clockwise rotation in degrees about the content center.";
inline constexpr std::string_view kOpacity = "Layer opacity, 0.0 (transparent) to 1.0 (opaque).";

inline constexpr std::string_view kSetClipCrop =
    "Crop a clip to a sub-region of its frame and/or mirror it. Crop values\n"
    "are the fractions trimmed off each edge (left 0.25 removes the left\n"
    "quarter); the kept region aspect-fits the canvas exactly like the full\n"
    "frame did, so cropping never moves the layer. Omitted fields keep\n"
    "their current value. Rejected for clips on audio tracks.";
inline constexpr std::string_view kCropLeft =
    "Fraction of the frame width trimmed off the left edge (0\u20131). Omit\n"
    "to keep the current value; 0 restores the edge.";
inline constexpr std::string_view kCropTop = "Fraction of the frame height trimmed off the top edge (0\u20131).";
inline constexpr std::string_view kCropRight = "Fraction of the frame width trimmed off the right edge (0\u20131).";
inline constexpr std::string_view kCropBottom = "Fraction of the frame height trimmed off the bottom edge (0\u20131).";
inline constexpr std::string_view kFlipH = "Mirror the content left-right. Omit to keep the current state.";
inline constexpr std::string_view kFlipV = "Mirror the content top-bottom. Omit to keep the current state.";

// Tool argument records: speed and ramps.
inline constexpr std::string_view kSetClipSpeed =
    "Change a media clip's constant playback speed and/or direction. The clip\n"
    "keeps its timeline start and source footage; its timeline length\n"
    "re-derives from the speed (a 2x clip takes half the time). Audio\n"
    "time-stretches to match (pitch preserved by default; see set_clip_pitch).\n"
    "Not valid for generated clips (text/solid/shape).";
inline constexpr std::string_view kSetClipSpeedClip = "The media clip to retime.";
inline constexpr std::string_view kSetClipSpeedSpeed =
    "Playback rate multiplier: 2.0 plays at double speed (half as long on\n"
    "the timeline), 0.5 is half-speed slow motion. Allowed range 0.05 to\n"
    "100. Omit to keep the current speed.";
inline constexpr std::string_view kSetClipSpeedReversed =
    "Play the clip's footage backwards. Omit to keep the current\n"
    "direction.";

inline constexpr std::string_view kSetSpeedCurve =
    "Apply or clear a speed ramp on a media clip: its playback speed varies\n"
    "across the clip's length along a named preset instead of one constant\n"
    "speed. The clip keeps its source footage; its timeline\n"
    "length re-derives from the ramp's average speed. The audio time-stretches\n"
    "along the ramp. Not valid for generated clips.";
inline constexpr std::string_view kSetSpeedCurveClip = "The media clip to ramp.";
inline constexpr std::string_view kSetSpeedCurvePreset =
    "Named ramp preset: \"ramp_up\" (slow\u2192fast), \"ramp_down\" (fast\u2192slow),\n"
    "\"montage\" (fast/slow/fast), \"hero\" (dip to slow-mo on the action),\n"
    "\"bullet\" (fast / hard slow / fast). Omit or set null to clear the ramp\n"
    "back to a constant speed.";

// Tool argument records: audio.
inline constexpr std::string_view kSetClipPitch =
    "Lock or unlock a retimed media clip's pitch. When\n"
    "preserved (the default), the audio time-stretches and keeps its original\n"
    "pitch; when not, pitch rides the playback speed \u2014 the \"chipmunk\" effect on\n"
    "a sped-up clip, a deep growl on a slowed one. Only affects sound on a\n"
    "retimed clip (a speed change, reverse, or ramp). Not valid for generated\n"
    "clips.";
inline constexpr std::string_view kSetClipPitchClip = "The media clip whose pitch handling to set.";
inline constexpr std::string_view kSetClipPitchPreserve =
    "True keeps the original pitch (time-stretch); false lets the pitch\n"
    "follow the playback speed.";

inline constexpr std::string_view kSetClipAudio =
    "Set a clip's audio mix: a constant volume gain plus linear fade-in/out\n"
    "ramps. Volume 1.0 is unchanged, 0.0 mutes, 2.0 doubles (max 10). Fades\n"
    "are seconds of ramp at the clip's head/tail. A video clip keeps its own\n"
    "sound, so target it directly; only when a clip's audio was separated onto a\n"
    "linked audio lane do you target that clip instead.";
inline constexpr std::string_view kSetClipAudioClip =
    "The media clip to adjust \u2014 a video clip with sound, or an audio clip.";
inline constexpr std::string_view kSetClipAudioVolume =
    "Gain multiplier: 0.0 mutes, 1.0 keeps the recorded level, up to a\n"
    "maximum of 10. Omit to keep the current volume.";
inline constexpr std::string_view kSetClipAudioFadeIn =
    "Fade-in duration in seconds from the clip's start (0 removes the\n"
    "fade). Omit to keep the current fade-in.";
inline constexpr std::string_view kSetClipAudioFadeOut =
    "Fade-out duration in seconds ending at the clip's end (0 removes the\n"
    "fade). Omit to keep the current fade-out.";

inline constexpr std::string_view kSetDenoise =
    "Turn noise reduction on or off for a media clip.\n"
    "Runs the clip's audio through a speech-preserving denoiser that suppresses\n"
    "steady background noise \u2014 fan hum, hiss, air-conditioning, room tone \u2014 while\n"
    "keeping voice. Best on clips with a constant background drone. A video clip\n"
    "keeps its own sound, so target it directly; only when its audio was\n"
    "separated onto a linked audio lane do you target that clip instead. Not\n"
    "valid for generated clips.";
inline constexpr std::string_view kSetDenoiseClip = "The media clip to clean.";
inline constexpr std::string_view kSetDenoiseDenoise = "True turns noise reduction on, false off.";

// Tool argument records: look.
inline constexpr std::string_view kSetClipMask = "Set (or clear) a per-clip mask on a media-backed visual clip.";
inline constexpr std::string_view kSetClipMaskMask = "Mask to apply. `null` clears the mask.";
inline constexpr std::string_view kSetClipChroma = "Set (or clear) chroma keying on a media-backed visual clip.";
inline constexpr std::string_view kSetClipChromaChroma = "Chroma settings. `null` clears chroma key.";
inline constexpr std::string_view kSetClipStabilize =
    "Set (or clear) video stabilization on a media-backed video clip (not stills).";
inline constexpr std::string_view kSetClipStabilizeLevel = "Stabilization preset. `null` clears stabilization.";
inline constexpr std::string_view kSetClipFilter = "Set (or clear) a color-grade filter preset on any visual clip.";
inline constexpr std::string_view kSetClipFilterFilter = "Filter preset. `null` clears the filter.";
inline constexpr std::string_view kSetClipAdjustments =
    "Set manual color adjustments on any visual clip. Omitted\n"
    "sliders keep their current value; all-neutral clears the grade.";
inline constexpr std::string_view kSetClipAnimation = "Set (or clear) a look animation preset on any visual clip.";
inline constexpr std::string_view kSetClipAnimationSlot = "Which animation slot to set.";
inline constexpr std::string_view kSetClipAnimationAnimation =
    "Catalog animation id (e.g. \"fade_in\", \"pulse\"). `null` clears the slot.";
inline constexpr std::string_view kSetAudioRole =
    "Tag (or untag) what an audio-lane clip is (music / sfx / voiceover / extracted).";
inline constexpr std::string_view kSetAudioRoleRole = "Role to apply. `null` clears the tag.";

}  // namespace morvane::ai::texts
