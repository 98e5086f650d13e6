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

// Tool argument records: markers.
inline constexpr std::string_view kRemoveMarker = "Remove a timeline marker.";
inline constexpr std::string_view kRemoveMarkerMarker = "The marker to remove.";

}  // namespace morvane::ai::texts
