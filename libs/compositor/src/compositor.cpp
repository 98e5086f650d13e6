#include "morvane/compositor/compositor.hpp"

#include <cassert>
#include <cstring>
#include <optional>
#include <thread>
#include <variant>

#include "frame_resources.hpp"
#include "layer_pipelines.hpp"
#include "layers.hpp"
#include "targets.hpp"

namespace morvane::compositor {

using namespace detail;

struct Compositor::Impl {
    explicit Impl(const GpuContext& context)
        : device(context.device()), pipelines(device), frame(device), owner(std::this_thread::get_id()) {}

    std::expected<void, CompositorError> render(const FrameSize& size, std::span<const FrameItem> items,
                                                FrameSink& sink);
    std::expected<void, CompositorError> draw_items(std::span<const FrameItem> items);
    void record_readback();
    bool read_back(FrameSink& sink);

    DevicePtr device;
    LayerPipelines pipelines;
    FrameResources frame;
    std::optional<CanvasTarget> canvas;
    std::optional<OffscreenPool> pool;
    std::uint64_t canvas_generation = 0;
    std::uint64_t pool_generation = 0;
    std::thread::id owner;  // every Vulkan call of this compositor happens on this thread
};

Compositor::Compositor(const GpuContext& context) : impl_(std::make_unique<Impl>(context)) {}
Compositor::~Compositor() = default;
Compositor::Compositor(Compositor&&) noexcept = default;
Compositor& Compositor::operator=(Compositor&&) noexcept = default;

std::expected<void, CompositorError> Compositor::render(const FrameSize& size, std::span<const FrameItem> items,
                                                        FrameSink& sink) {
    return impl_->render(size, items, sink);
}

std::optional<CanvasInfo> Compositor::canvas_info() const {
    if (!impl_->canvas) {
        return std::nullopt;
    }
    const CanvasTarget& c = *impl_->canvas;
    return CanvasInfo{c.width, c.height, c.padded_row_bytes, impl_->canvas_generation, impl_->pool_generation};
}

std::expected<void, CompositorError> Compositor::Impl::render(const FrameSize& size, std::span<const FrameItem> items,
                                                              FrameSink& sink) {
    assert(std::this_thread::get_id() == owner);
    const std::uint32_t w = size.width;
    const std::uint32_t h = size.height;
    // A canvas beyond the device's texture limit cannot be made; refuse it like an empty one.
    const std::uint32_t limit = device->max_texture_dimension_2d();
    if (w == 0 || h == 0 || w > limit || h > limit) {
        return std::unexpected(CompositorError::invalid_canvas(w, h));
    }
    if (!canvas || canvas->width != w || canvas->height != h) {
        canvas.reset();
        canvas.emplace(device, w, h);
        ++canvas_generation;
    }
    if (!pool || pool->width != w || pool->height != h) {
        pool.reset();
        pool.emplace(device, w, h);
        ++pool_generation;
    }

    frame.begin();
    frame.begin_label("morvane.clear");
    const VkClearColorValue clear{{size.clear[0] / 255.0f, size.clear[1] / 255.0f, size.clear[2] / 255.0f,
                                   size.clear[3] / 255.0f}};
    begin_pass(frame, canvas->texture, clear, "morvane.clear");
    end_pass(frame);
    frame.end_label();

    if (auto drawn = draw_items(items); !drawn) {
        frame.abandon();
        return drawn;
    }
    record_readback();
    if (!frame.submit() || !frame.wait() || !read_back(sink)) {
        // The next frame starts from a fresh canvas and readback buffer.
        canvas.reset();
        return std::unexpected(CompositorError::buffer_map());
    }
    return {};
}

std::expected<void, CompositorError> Compositor::Impl::draw_items(std::span<const FrameItem> items) {
    for (const FrameItem& item : items) {
        const Layer& layer = std::get<Layer>(item);
        auto prepared = prepare_layer(frame, pipelines, canvas->width, canvas->height, layer);
        if (!prepared) {
            return std::unexpected(prepared.error());
        }
        // Each layer has a pass of its own that keeps what is already on the canvas.
        begin_pass(frame, canvas->texture, std::nullopt, "morvane.pass");
        draw_layer(frame, pipelines, *prepared);
        end_pass(frame);
    }
    return {};
}

void Compositor::Impl::record_readback() {
    const VkCommandBuffer cmd = frame.cmd();
    canvas->texture.transition(cmd, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    VkBufferImageCopy region{};
    region.bufferOffset = 0;
    region.bufferRowLength = canvas->padded_row_bytes / 4;  // in texels
    region.bufferImageHeight = canvas->height;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {canvas->width, canvas->height, 1};
    vkCmdCopyImageToBuffer(cmd, canvas->texture.image(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                           canvas->readback.handle(), 1, &region);
    VkBufferMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2};
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
    barrier.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.buffer = canvas->readback.handle();
    barrier.offset = 0;
    barrier.size = VK_WHOLE_SIZE;
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.bufferMemoryBarrierCount = 1;
    dependency.pBufferMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(cmd, &dependency);
}

bool Compositor::Impl::read_back(FrameSink& sink) {
    const CanvasTarget& c = *canvas;
    c.readback.invalidate();
    const std::span<std::uint8_t> out = sink.reserve(c.width, c.height);
    const std::size_t row_bytes = std::size_t{c.width} * 4;
    if (out.size() != row_bytes * c.height) {
        return false;
    }
    // The padding at the end of each source row stays behind.
    const std::byte* src = c.readback.mapped();
    for (std::uint32_t row = 0; row < c.height; ++row) {
        std::memcpy(out.data() + row * row_bytes, src + std::size_t{row} * c.padded_row_bytes, row_bytes);
    }
    return true;
}

}  // namespace morvane::compositor
