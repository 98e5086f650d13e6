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
inline constexpr std::string_view kAnimationSlot = "Animation slot (the In, Out and Combo tabs of the clip's animations).";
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
inline constexpr std::string_view kGeneratorHeight = "Height in reference pixels. Omit to keep the clip's current size.";

// Tool argument records.
inline constexpr std::string_view kRemoveMarker = "Remove a timeline marker.";
inline constexpr std::string_view kRemoveMarkerMarker = "The marker to remove.";

}  // namespace morvane::ai::texts
