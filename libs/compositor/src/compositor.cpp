#include "morvane/compositor/compositor.hpp"

#include <cassert>
#include <cstring>
#include <optional>
#include <thread>
#include <variant>

#include "frame_resources.hpp"
#include "layer_pipelines.hpp"
#include "layers.hpp"
#include "lut_cache.hpp"
#include "pass_pipelines.hpp"
#include "pass_plan.hpp"
#include "passes.hpp"
#include "targets.hpp"

namespace morvane::compositor {

using namespace detail;

struct Compositor::Impl {
    explicit Impl(const GpuContext& context) : device(context.device()), owner(std::this_thread::get_id()) {
        if (auto built = build(); !built) {
            failure = built.error();
        }
    }

    // Nothing a running frame uses goes before the frame has finished.
    ~Impl() {
        if (frame && frame->in_flight()) {
            (void)frame->wait();
        }
    }

    Result<void> build();
    Result<void> render(const FrameSize& size, std::span<const FrameItem> items, FrameSink& sink);
    Result<void> make_targets(std::uint32_t width, std::uint32_t height);
    Result<void> record_and_submit(const FrameSize& size, std::span<const FrameItem> items);
    Result<void> draw_item(const FrameItem& item);
    Texture& target(Target which);
    void record_readback();
    Result<void> read_back(FrameSink& sink);

    DevicePtr device;
    std::unique_ptr<LayerPipelines> pipelines;
    std::unique_ptr<PassPipelines> passes;
    std::unique_ptr<FrameResources> frame;
    LutTextureCache luts;
    BitmapTextureCache bitmaps;
    // Set when the programs could not be built or the device was lost: every later frame
    // returns it without touching the device.
    std::optional<CompositorError> failure;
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

std::size_t Compositor::lut_cache_size() const { return impl_->luts.size(); }

std::size_t Compositor::bitmap_cache_size() const { return impl_->bitmaps.size(); }

bool Compositor::device_lost() const noexcept {
    return impl_->failure && impl_->failure->kind() == CompositorError::Kind::DeviceLost;
}

std::optional<CanvasInfo> Compositor::canvas_info() const {
    if (!impl_->canvas) {
        return std::nullopt;
    }
    const CanvasTarget& c = *impl_->canvas;
    return CanvasInfo{c.width, c.height, c.padded_row_bytes, impl_->canvas_generation, impl_->pool_generation};
}

Result<void> Compositor::Impl::build() {
    auto layer_programs = LayerPipelines::create(device);
    if (!layer_programs) {
        return std::unexpected(layer_programs.error());
    }
    pipelines = std::move(*layer_programs);
    auto pass_programs = PassPipelines::create(device);
    if (!pass_programs) {
        return std::unexpected(pass_programs.error());
    }
    passes = std::move(*pass_programs);
    auto frame_resources = FrameResources::create(device);
    if (!frame_resources) {
        return std::unexpected(frame_resources.error());
    }
    frame = std::move(*frame_resources);
    return {};
}

Result<void> Compositor::Impl::render(const FrameSize& size, std::span<const FrameItem> items, FrameSink& sink) {
    assert(std::this_thread::get_id() == owner);
    if (failure) {
        return std::unexpected(*failure);
    }
    const std::uint32_t w = size.width;
    const std::uint32_t h = size.height;
    // A canvas beyond the device's texture limit or memory cannot be made; refuse it like an
    // empty one, before anything is allocated.
    const std::uint32_t limit = device->max_texture_dimension_2d();
    if (w == 0 || h == 0 || w > limit || h > limit || !canvas_fits(*device, w, h)) {
        return std::unexpected(CompositorError::invalid_canvas(w, h));
    }
    auto result = make_targets(w, h);
    if (result) {
        result = record_and_submit(size, items);
    }
    if (result) {
        // A frame whose wait failed may still run: it keeps its canvas, and the next frame
        // waits for it first.
        result = frame->wait();
    }
    if (result) {
        result = read_back(sink);
    }
    if (!result && result.error().kind() == CompositorError::Kind::DeviceLost) {
        failure = result.error();
    }
    if (!result && result.error().kind() == CompositorError::Kind::GpuCall && !frame->in_flight()) {
        // Memory may be what the device lacked: the next frame uploads what it needs afresh.
        bitmaps.clear();
    }
    return result;
}

Result<void> Compositor::Impl::make_targets(std::uint32_t w, std::uint32_t h) {
    if (!canvas || canvas->width != w || canvas->height != h) {
        canvas.reset();
        auto made = CanvasTarget::create(device, w, h);
        if (!made) {
            return std::unexpected(made.error());
        }
        canvas.emplace(std::move(*made));
        ++canvas_generation;
    }
    if (!pool || pool->width != w || pool->height != h) {
        pool.reset();
        auto made = OffscreenPool::create(device, w, h);
        if (!made) {
            return std::unexpected(made.error());
        }
        pool.emplace(std::move(*made));
        ++pool_generation;
    }
    return {};
}

Result<void> Compositor::Impl::record_and_submit(const FrameSize& size, std::span<const FrameItem> items) {
    if (auto begun = frame->begin(); !begun) {
        return begun;
    }
    bitmaps.begin_frame();
    // Nothing recorded into an abandoned frame reaches the GPU, and no cache keeps what it made.
    const auto abandon = [&](const CompositorError& error) {
        frame->abandon();
        luts.abandon_frame();
        bitmaps.abandon_frame();
        return std::unexpected(error);
    };
    // Uploads of new LUTs go ahead of every pass of the frame.
    if (auto updated = luts.update(*frame, items); !updated) {
        return abandon(updated.error());
    }
    frame->begin_label("morvane.clear");
    const VkClearColorValue clear{
        {size.clear[0] / 255.0f, size.clear[1] / 255.0f, size.clear[2] / 255.0f, size.clear[3] / 255.0f}};
    // A transfer clear rather than an empty render pass: on a CPU driver the pass costs several
    // times the clear itself.
    canvas->texture.transition(frame->cmd(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true);
    const VkImageSubresourceRange whole{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(frame->cmd(), canvas->texture.image(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &clear, 1,
                         &whole);
    frame->end_label();

    for (const FrameItem& item : items) {
        if (auto drawn = draw_item(item); !drawn) {
            return abandon(drawn.error());
        }
    }
    record_readback();
    if (auto submitted = frame->submit(); !submitted) {
        canvas.reset();
        return abandon(submitted.error());
    }
    luts.commit_frame();
    return {};
}

Texture& Compositor::Impl::target(Target which) {
    switch (which) {
        case Target::A: return pool->a;
        case Target::B: return pool->b;
        case Target::C: return pool->c;
        case Target::Canvas:
        case Target::None: break;
    }
    assert(which == Target::Canvas);
    return canvas->texture;
}

Result<void> Compositor::Impl::draw_item(const FrameItem& item) {
    const std::vector<PassStep> steps = plan_item(item);
    // Every layer of the item is prepared (its uploads recorded) before the item's first pass.
    const auto prepare = [&](const Layer& layer) {
        return prepare_layer(*frame, *pipelines, bitmaps, canvas->width, canvas->height, layer);
    };
    std::optional<PreparedLayer> main;
    std::optional<PreparedLayer> outgoing;
    std::optional<PreparedLayer> incoming;
    const LayerLut* lut = nullptr;
    const ColorGrade* grade = nullptr;
    if (const auto* layer = std::get_if<Layer>(&item)) {
        auto prepared = prepare(*layer);
        if (!prepared) {
            return std::unexpected(prepared.error());
        }
        main = *prepared;
        lut = layer->lut ? &*layer->lut : nullptr;
    } else if (const auto* transition = std::get_if<Transition>(&item)) {
        auto out = prepare(transition->outgoing);
        if (!out) {
            return std::unexpected(out.error());
        }
        auto in = prepare(transition->incoming);
        if (!in) {
            return std::unexpected(in.error());
        }
        outgoing = *out;
        incoming = *in;
    } else {
        const auto& adjustment = std::get<Adjustment>(item);
        lut = adjustment.lut ? &*adjustment.lut : nullptr;
        grade = adjustment.grade ? &*adjustment.grade : nullptr;
    }

    for (const PassStep& step : steps) {
        const PreparedLayer* layer = nullptr;
        switch (step.kind) {
            case StepKind::DrawBase:
            case StepKind::DrawDirect: layer = &*main; break;
            case StepKind::DrawOutgoing: layer = &*outgoing; break;
            case StepKind::DrawIncoming: layer = &*incoming; break;
            case StepKind::Pass: break;
        }
        if (layer != nullptr) {
            // A direct draw keeps what the canvas holds; every other draw starts from clear.
            const std::optional<VkClearColorValue> clear = step.kind == StepKind::DrawDirect
                                                               ? std::nullopt
                                                               : std::optional<VkClearColorValue>(VkClearColorValue{});
            begin_pass(*frame, target(step.output), clear, step_pass_label(step));
            draw_layer(*frame, *pipelines, *layer);
            end_pass(*frame);
            continue;
        }
        PassData data;
        data.grade = grade;
        if (step.program == PassProgram::Lut) {
            data.lut = luts.find(lut->key);
            assert(data.lut != nullptr);
        }
        if (auto recorded =
                record_pass(*frame, *passes, step, target(step.input),
                            step.second == Target::None ? nullptr : &target(step.second), target(step.output), data);
            !recorded) {
            return recorded;
        }
    }
    return {};
}

void Compositor::Impl::record_readback() {
    const VkCommandBuffer cmd = frame->cmd();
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

Result<void> Compositor::Impl::read_back(FrameSink& sink) {
    const CanvasTarget& c = *canvas;
    if (auto visible = c.readback.invalidate(); !visible) {
        canvas.reset();
        return visible;
    }
    const std::span<std::uint8_t> out = sink.reserve(c.width, c.height);
    const std::size_t row_bytes = std::size_t{c.width} * 4;
    if (out.size() != row_bytes * c.height) {
        canvas.reset();
        return std::unexpected(CompositorError::buffer_map());
    }
    // The padding at the end of each source row stays behind.
    const std::byte* src = c.readback.mapped();
    for (std::uint32_t row = 0; row < c.height; ++row) {
        std::memcpy(out.data() + row * row_bytes, src + std::size_t{row} * c.padded_row_bytes, row_bytes);
    }
    return {};
}

}  // namespace morvane::compositor
