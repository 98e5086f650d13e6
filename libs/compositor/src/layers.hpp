// Layer preparation: one Layer becomes the filled uniform blocks of its program, the textures it
// samples (uploaded in the frame's command buffer, ahead of any pass) and its descriptor set.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <expected>

#include "bitmap_cache.hpp"
#include "frame_resources.hpp"
#include "layer_pipelines.hpp"
#include "morvane/compositor/error.hpp"
#include "morvane/compositor/layer.hpp"

namespace morvane::compositor::detail {

struct PreparedLayer {
    LayerProgram program;
    VkDescriptorSet set;
};

// Records uploads only, never inside a pass; on error nothing it made outlives the call (a
// keyed bitmap's texture stays in `bitmaps` until the frame is abandoned). A keyed bitmap the
// cache holds is drawn from its texture without reading the image.
std::expected<PreparedLayer, CompositorError> prepare_layer(FrameResources& frame, const LayerPipelines& pipelines,
                                                            BitmapTextureCache& bitmaps, std::uint32_t canvas_width,
                                                            std::uint32_t canvas_height, const Layer& layer);

// Draws a prepared layer inside an open pass: its pipeline, its set at 0, six vertices.
void draw_layer(FrameResources& frame, const LayerPipelines& pipelines, const PreparedLayer& prepared);

}  // namespace morvane::compositor::detail
