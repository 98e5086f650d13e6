#include "layers.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "layer_uniforms.hpp"
#include "rgba_upload.hpp"

namespace morvane::compositor::detail {

namespace {

std::unexpected<CompositorError> malformed(std::string message) {
    return std::unexpected(CompositorError::malformed_frame(std::move(message)));
}

std::unexpected<CompositorError> unsupported(std::string message) {
    return std::unexpected(CompositorError::unsupported_frame(std::move(message)));
}

// ---- solids and shapes ----

// A program whose only binding is its uniform block.
template <class Block>
Result<PreparedLayer> prepare_uniform_only(FrameResources& frame, const LayerPipelines& pipelines, LayerProgram program,
                                           const Block& block, std::string_view label) {
    const auto set = frame.descriptor_set(pipelines.set_layout(program));
    if (!set) {
        return std::unexpected(set.error());
    }
    const auto uniform = frame.uniform(block);
    if (!uniform) {
        return std::unexpected(uniform.error());
    }
    DescriptorWriter(*set).uniform(0, *uniform).commit(frame.device());
    frame.device().name(*set, VK_OBJECT_TYPE_DESCRIPTOR_SET, label);
    return PreparedLayer{program, *set};
}

Result<PreparedLayer> prepare_solid(FrameResources& frame, const LayerPipelines& pipelines, const Placement& placement,
                                    const GradeVectors& grade, const SolidContent& solid) {
    const SolidBlock block{color_vec(solid.color), placement.linear, placement.trans_opacity, grade.adj0, grade.adj1};
    return prepare_uniform_only(frame, pipelines, LayerProgram::Solid, block, "morvane.solid.bg");
}

struct ShapeGeometry {
    float kind = 0;
    float radius = 0;
    float points = 0;
    float inner = 0;
};

ShapeGeometry shape_geometry(const SdfShape& shape) {
    struct Visitor {
        ShapeGeometry operator()(const RoundedRect& r) const { return {0, r.radius, 0, 0}; }
        ShapeGeometry operator()(const Ellipse&) const { return {1, 0, 0, 0}; }
        ShapeGeometry operator()(const Star& s) const { return {2, s.rounding, static_cast<float>(s.points), s.inner}; }
        ShapeGeometry operator()(const Line&) const { return {3, 0, 0, 0}; }
        ShapeGeometry operator()(const Arrow&) const { return {4, 0, 0, 0}; }
        ShapeGeometry operator()(const Heart&) const { return {5, 0, 0, 0}; }
    };
    return std::visit(Visitor{}, shape);
}

Result<PreparedLayer> prepare_shape(FrameResources& frame, const LayerPipelines& pipelines, Placement placement,
                                    const GradeVectors& grade, const Layer& layer, const ShapeContent& shape) {
    // A negative or NaN width turns the stroke off.
    const bool stroke_on = shape.stroke && shape.stroke->width > 0.0f;
    const ShapeGeometry g = shape_geometry(shape.shape);
    placement.trans_opacity[3] = stroke_on ? shape.stroke->width : 0.0f;
    const SdfBlock block{color_vec(shape.fill),
                         stroke_on ? color_vec(shape.stroke->rgba) : Vec4{},
                         placement.linear,
                         placement.trans_opacity,
                         {shape.half_x, shape.half_y, g.kind, g.radius},
                         {g.points, g.inner, layer.width / 2.0f, layer.height / 2.0f},
                         grade.adj0,
                         grade.adj1};
    return prepare_uniform_only(frame, pipelines, LayerProgram::Sdf, block, "morvane.sdf.bg");
}

// The descriptor set of a textured program: its images, the layer sampler, the placement block
// and, for an effects program, the effects block.
template <class Block>
Result<VkDescriptorSet> textured_set(FrameResources& frame, const LayerPipelines& pipelines, LayerProgram program,
                                     std::span<const VkImageView> images, const Block& block, const Layer& layer,
                                     std::string_view label) {
    const bool fx = program == LayerProgram::RgbaFx || program == LayerProgram::YuvFx;
    const auto set = frame.descriptor_set(pipelines.set_layout(program));
    if (!set) {
        return std::unexpected(set.error());
    }
    const auto placement = frame.uniform(block);
    if (!placement) {
        return std::unexpected(placement.error());
    }
    Result<HostRing::Slice> effects = HostRing::Slice{};
    if (fx) {
        effects = frame.uniform(effects_block(layer));
        if (!effects) {
            return std::unexpected(effects.error());
        }
    }
    DescriptorWriter writer(*set);
    auto binding = static_cast<std::uint32_t>(images.size());
    for (std::uint32_t i = 0; i < images.size(); ++i) {
        writer.image(i, images[i]);
    }
    writer.sampler(binding, pipelines.sampler()).uniform(binding + 1, *placement);
    if (fx) {
        writer.uniform(binding + 2, *effects);
    }
    writer.commit(frame.device());
    frame.device().name(*set, VK_OBJECT_TYPE_DESCRIPTOR_SET, label);
    return *set;
}

// ---- bitmaps ----

// A premultiplied texture of the image, fitted into the device's texture limit.
Result<Texture> upload_bitmap(FrameResources& frame, const core::RgbaImage& image) {
    const std::uint32_t iw = image.width;
    const std::uint32_t ih = image.height;
    if (iw == 0 || ih == 0) {
        return malformed(fmt::format("rgba bitmap is {}x{}", iw, ih));
    }
    const std::uint64_t pixels = std::uint64_t{iw} * ih;
    if (pixels >= (std::uint64_t{1} << 62)) {
        return malformed("rgba bitmap size overflow");
    }
    const std::uint64_t byte_count = pixels * 4;
    if (image.data.size() < byte_count) {
        return malformed(fmt::format("rgba bitmap: {} bytes < {}×{}×4", image.data.size(), iw, ih));
    }
    const std::uint32_t limit = frame.device().max_texture_dimension_2d();
    if (iw <= limit && ih <= limit) {
        // Premultiplied straight into the staging memory: no copy in between.
        const auto slice = frame.staging(byte_count);
        if (!slice) {
            return std::unexpected(slice.error());
        }
        premultiply_into(image, std::span(reinterpret_cast<std::uint8_t*>(slice->data), byte_count));
        auto texture = frame.texture(iw, ih, VK_FORMAT_R8G8B8A8_UNORM,
                                     VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, "morvane.rgba.tex");
        if (texture) {
            record_upload(frame, *texture, *slice);
        }
        return texture;
    }
    auto upload = prepare_rgba_upload(image, byte_count, limit);
    if (!upload) {
        return std::unexpected(upload.error());
    }
    return upload_texture(frame, "morvane.rgba.tex", VK_FORMAT_R8G8B8A8_UNORM, upload->width, upload->height,
                          std::size_t{upload->width} * 4, upload->pixels.data(), std::size_t{upload->width} * 4);
}

// The view of the bitmap's texture: the cached one of its key, else a new upload.
Result<VkImageView> bitmap_view(FrameResources& frame, BitmapTextureCache& bitmaps, const BitmapContent& bitmap) {
    if (bitmap.key != 0) {
        if (const Texture* cached = bitmaps.find(bitmap.key)) {
            return cached->view();
        }
    }
    auto texture = upload_bitmap(frame, bitmap.image.get());
    if (!texture) {
        return std::unexpected(texture.error());
    }
    if (bitmap.key != 0) {
        return bitmaps.insert(bitmap.key, std::move(*texture)).view();
    }
    const VkImageView view = texture->view();
    frame.keep(std::move(*texture));
    return view;
}

std::expected<PreparedLayer, CompositorError> prepare_bitmap(FrameResources& frame, const LayerPipelines& pipelines,
                                                             BitmapTextureCache& bitmaps, const Placement& placement,
                                                             const GradeVectors& grade, const Layer& layer,
                                                             const BitmapContent& bitmap) {
    const auto view = bitmap_view(frame, bitmaps, bitmap);
    if (!view) {
        return std::unexpected(view.error());
    }
    const RgbaPlacementBlock block{placement.linear,
                                   placement.trans_opacity,
                                   {layer.uv_rect.u0, layer.uv_rect.v0, layer.uv_rect.u1, layer.uv_rect.v1},
                                   grade.adj0,
                                   grade.adj1};
    const bool fx = needs_effects(layer);
    const LayerProgram program = fx ? LayerProgram::RgbaFx : LayerProgram::Rgba;
    const auto set = textured_set(frame, pipelines, program, std::span(&*view, 1), block, layer,
                                  fx ? "morvane.rgba_fx.bg" : "morvane.rgba.bg");
    if (!set) {
        return std::unexpected(set.error());
    }
    return PreparedLayer{program, *set};
}

// ---- video ----

struct PlaneSpec {
    const char* label;
    VkFormat format;
    std::uint32_t channels;
    bool chroma;  // half size, rounded up
};

constexpr PlaneSpec NV12_PLANES[] = {{"y", VK_FORMAT_R8_UNORM, 1, false}, {"uv", VK_FORMAT_R8G8_UNORM, 2, true}};
constexpr PlaneSpec I420_PLANES[] = {
    {"y", VK_FORMAT_R8_UNORM, 1, false}, {"u", VK_FORMAT_R8_UNORM, 1, true}, {"v", VK_FORMAT_R8_UNORM, 1, true}};

std::expected<Texture, CompositorError> upload_plane(FrameResources& frame, const PlaneSpec& spec, std::uint32_t width,
                                                     std::uint32_t rows, const PlaneView& plane) {
    std::uint64_t needed = 0;
    if (__builtin_mul_overflow(plane.stride, std::uint64_t{rows}, &needed)) {
        return malformed("plane size overflow");
    }
    if (plane.data.size() < needed) {
        return malformed(
            fmt::format("{} plane: {} bytes < stride {} × {} rows", spec.label, plane.data.size(), plane.stride, rows));
    }
    // A stride shorter than a row would read past the plane's end.
    const std::size_t row_bytes = std::size_t{width} * spec.channels;
    if (plane.stride < row_bytes) {
        return malformed(fmt::format("{} plane: stride {} < {} bytes per row", spec.label, plane.stride, row_bytes));
    }
    const std::uint32_t limit = frame.device().max_texture_dimension_2d();
    if (width > limit || rows > limit) {
        return unsupported(
            fmt::format("{} plane: {}x{} exceeds the device's 2D texture limit {}", spec.label, width, rows, limit));
    }
    return upload_texture(frame, spec.label, spec.format, width, rows, row_bytes, plane.data.data(), plane.stride);
}

struct FramePlanes {
    std::vector<Texture> textures;
    float mode;  // 0 I420, 1 NV12
};

std::expected<FramePlanes, CompositorError> upload_frame_planes(FrameResources& frame, const VideoFrameView& video,
                                                                std::span<const PlaneView> planes) {
    std::span<const PlaneSpec> specs;
    float mode = 0;
    if (video.format == PixelFormat::Nv12) {
        specs = NV12_PLANES;
        mode = 1;
    } else if (video.format == PixelFormat::Yuv420p) {
        specs = I420_PLANES;
    } else {
        return unsupported(fmt::format("{} is not handled by the compositor yet (8-bit NV12 / I420 only)",
                                       pixel_format_name(video.format)));
    }
    if (planes.size() != specs.size()) {
        return malformed(
            fmt::format("{} needs {} planes, got {}", pixel_format_name(video.format), specs.size(), planes.size()));
    }
    const std::uint32_t w = video.coded_width;
    const std::uint32_t h = video.coded_height;
    FramePlanes result{{}, mode};
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const PlaneSpec& spec = specs[i];
        auto texture =
            upload_plane(frame, spec, spec.chroma ? (w + 1) / 2 : w, spec.chroma ? (h + 1) / 2 : h, planes[i]);
        if (!texture) {
            return std::unexpected(texture.error());
        }
        result.textures.push_back(std::move(*texture));
    }
    return result;
}

std::expected<FramePlanes, CompositorError> frame_planes(FrameResources& frame, const VideoFrameView& video) {
    if (const auto* planes = std::get_if<std::span<const PlaneView>>(&video.pixels)) {
        return upload_frame_planes(frame, video, *planes);
    }
    const SurfaceView& surface = std::get<SurfaceView>(video.pixels);
    if (surface.kind != SurfaceKind::D3D11Texture2D) {
        return unsupported(
            fmt::format("GPU surface kind {} import is not implemented yet", surface_kind_name(surface.kind)));
    }
    if (video.format != PixelFormat::Nv12) {
        return unsupported(
            fmt::format("zero-copy import supports NV12 D3D11 surfaces; got {}", pixel_format_name(video.format)));
    }
    // Shared decode surfaces cannot be opened on this device (no YCbCr sampling or external
    // memory import here); the renderer answers this by switching its decoders to planes.
    return unsupported("D3D12 surface import is unavailable on this device");
}

std::expected<PreparedLayer, CompositorError> prepare_video(FrameResources& frame, const LayerPipelines& pipelines,
                                                            std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                            const GradeVectors& grade, const Layer& layer,
                                                            const VideoFrameView& video) {
    if (video.coded_width == 0 || video.coded_height == 0) {
        return malformed(fmt::format("coded size is {}x{}", video.coded_width, video.coded_height));
    }
    auto planes = frame_planes(frame, video);
    if (!planes) {
        return std::unexpected(planes.error());
    }
    const std::vector<Texture>& t = planes->textures;
    const VkImageView y = t[0].view();
    const VkImageView u = t[1].view();
    const VkImageView v = planes->mode > 0.5f ? t[1].view() : t[2].view();

    const Placement placement = place(layer, static_cast<float>(canvas_width), static_cast<float>(canvas_height),
                                      static_cast<std::uint8_t>(video.rotation));
    const PlacementBlock block{placement.linear,
                               placement.trans_opacity,
                               coded_uv_rect(layer.uv_rect, video),
                               yuv_coeffs(video.matrix, video.full_range, planes->mode),
                               grade.adj0,
                               grade.adj1};
    const bool fx = needs_effects(layer);
    const LayerProgram program = fx ? LayerProgram::YuvFx : LayerProgram::Yuv;
    const VkImageView views[] = {y, u, v};
    for (Texture& texture : planes->textures) {
        frame.keep(std::move(texture));
    }
    const auto set =
        textured_set(frame, pipelines, program, views, block, layer, fx ? "morvane.yuv_fx.bg" : "morvane.yuv.bg");
    if (!set) {
        return std::unexpected(set.error());
    }
    return PreparedLayer{program, *set};
}

}  // namespace

std::expected<PreparedLayer, CompositorError> prepare_layer(FrameResources& frame, const LayerPipelines& pipelines,
                                                            BitmapTextureCache& bitmaps, std::uint32_t canvas_width,
                                                            std::uint32_t canvas_height, const Layer& layer) {
    const GradeVectors grade = grade_vectors(layer.grade);
    const auto cw = static_cast<float>(canvas_width);
    const auto ch = static_cast<float>(canvas_height);
    struct Visitor {
        FrameResources& frame;
        const LayerPipelines& pipelines;
        BitmapTextureCache& bitmaps;
        std::uint32_t canvas_width, canvas_height;
        float cw, ch;
        const GradeVectors& grade;
        const Layer& layer;

        std::expected<PreparedLayer, CompositorError> operator()(const SolidContent& c) const {
            return prepare_solid(frame, pipelines, place(layer, cw, ch), grade, c);
        }
        std::expected<PreparedLayer, CompositorError> operator()(const ShapeContent& c) const {
            return prepare_shape(frame, pipelines, place(layer, cw, ch), grade, layer, c);
        }
        std::expected<PreparedLayer, CompositorError> operator()(const BitmapContent& c) const {
            return prepare_bitmap(frame, pipelines, bitmaps, place(layer, cw, ch), grade, layer, c);
        }
        std::expected<PreparedLayer, CompositorError> operator()(const VideoContent& c) const {
            return prepare_video(frame, pipelines, canvas_width, canvas_height, grade, layer, c.frame);
        }
    };
    return std::visit(Visitor{frame, pipelines, bitmaps, canvas_width, canvas_height, cw, ch, grade, layer},
                      layer.content);
}

void draw_layer(FrameResources& frame, const LayerPipelines& pipelines, const PreparedLayer& prepared) {
    const VkCommandBuffer cmd = frame.cmd();
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines.pipeline(prepared.program));
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines.pipeline_layout(prepared.program), 0, 1,
                            &prepared.set, 0, nullptr);
    vkCmdDraw(cmd, 6, 1, 0, 0);
}

}  // namespace morvane::compositor::detail
