// The geometry and tables realisation uses to turn a scene layer into what the compositor draws:
// which sticker frame shows at a time, where a layer's box centre lies, how a text is shifted by
// its alignment, and which effects the compositor knows. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "morvane/compositor/layer.hpp"
#include "morvane/decoder/video_frame.hpp"
#include "morvane/render/media_cache.hpp"
#include "morvane/render/scene.hpp"
#include "morvane/shapes/shape_renderer.hpp"
#include "morvane/text/text_style.hpp"

namespace morvane::render {

// The frame shown at a clip-local time: the animation loops over its total length; a still, or
// an animation without length, shows frame 0; a negative time counts as 0.
std::size_t sticker_frame_index(const StickerAnimation& animation, double local_seconds) noexcept;

// The box centre that keeps the anchor point at `position` whatever the rotation (radians).
Vec2 layer_centre(Vec2 position, Vec2 anchor, float box_width, float box_height, float rotation) noexcept;

// How far an aligned text box moves from its centre so that a left-aligned text at the canvas
// centre touches the left edge (and so on); not rotated.
Vec2 text_alignment_shift(text::TextAlignH align_h, text::TextAlignV align_v, float box_width, float box_height,
                          float canvas_width, float canvas_height) noexcept;

// The effects of a layer the compositor can draw, in chain order: ids outside the built-in table
// (compared whole, case-sensitive) are dropped; the values go on as they are, whatever their count.
std::vector<compositor::LayerEffect> effect_descriptors(const std::vector<ResolvedEffect>& effects);

// A path layer's bitmap (0 x 0 when the path covers nothing), shared with the rasteriser's cache.
core::SharedImage rasterize_path(shapes::ShapeRenderer& shapes, const content::Path& path);

}  // namespace morvane::render
