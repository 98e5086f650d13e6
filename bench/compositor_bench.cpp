// Whole frames on the device the compositor finds (lavapipe on machines without a GPU): a
// 1920 x 1080 canvas with 1, 4 or 16 full-canvas layers of one kind, read back into a sink.
#include <benchmark/benchmark.h>

#include <vector>

#include "compositor_bench_rig.hpp"

namespace {

using namespace morvane::compositor;
using morvane::bench::compositor_rig;
using morvane::bench::frame_ms;
using morvane::bench::full_canvas_layer;
using morvane::core::RgbaImage;

constexpr std::uint32_t W = morvane::bench::kFrameWidth;
constexpr std::uint32_t H = morvane::bench::kFrameHeight;

// Milliseconds of an empty frame: set by BM_EmptyFrame, or sampled by BM_Layers run alone.
double empty_frame_ms = 0;

enum Kind { Solid, Shape, Bitmap, BitmapMasked, VideoI420, VideoNv12, VideoKeyed };

struct Sources {
    RgbaImage bitmap;
    std::vector<std::uint8_t> luma, chroma_u, chroma_v, chroma_uv;
    std::vector<PlaneView> i420, nv12;

    Sources()
        : luma(std::size_t{W} * H, 120),
          chroma_u(std::size_t{W / 2} * (H / 2), 100),
          chroma_v(std::size_t{W / 2} * (H / 2), 160),
          chroma_uv(std::size_t{W} * (H / 2), 128) {
        bitmap = RgbaImage::make(W, H);
        for (std::size_t i = 0; i < bitmap.data.size(); ++i) {
            bitmap.data[i] = static_cast<std::uint8_t>(i * 7);
        }
        i420 = {{luma, W}, {chroma_u, W / 2}, {chroma_v, W / 2}};
        nv12 = {{luma, W}, {chroma_uv, W}};
    }
};

const Sources& sources() {
    static const Sources s;
    return s;
}

VideoFrameView video(const std::vector<PlaneView>& planes, PixelFormat format) {
    VideoFrameView view;
    view.pixels = std::span<const PlaneView>(planes);
    view.format = format;
    view.coded_width = W;
    view.coded_height = H;
    view.visible = {0, 0, W, H};
    view.matrix = YuvMatrix::Bt709;
    return view;
}

Layer layer_of(Kind kind) {
    const Sources& s = sources();
    LayerContent content = SolidContent{{200, 30, 30, 160}};
    switch (kind) {
        case Solid: break;
        case Shape:
            content = ShapeContent{
                ShapeStroke{{255, 255, 255, 255}, 6}, Star{5, 0.5f, 4}, W / 2.0f, H / 2.0f, {30, 200, 30, 200}};
            break;
        case Bitmap:
        case BitmapMasked: content = BitmapContent{s.bitmap}; break;
        case VideoI420: content = VideoContent{video(s.i420, PixelFormat::Yuv420p)}; break;
        case VideoNv12:
        case VideoKeyed: content = VideoContent{video(s.nv12, PixelFormat::Nv12)}; break;
    }
    Layer layer = full_canvas_layer(content);
    layer.opacity = 0.9f;
    if (kind == BitmapMasked) {
        layer.mask = LayerMask{MASK_CIRCLE, 0.1f, 0};
    }
    if (kind == VideoKeyed) {
        layer.chroma_key = LayerChromaKey{0, 1, 0, 0.3f, 0.1f};
        layer.grade = ColorGrade{.contrast = 0.2f};
    }
    return layer;
}

// The empty frame is the clear, the copy into the readback buffer and the copy into the sink.
void BM_EmptyFrame(benchmark::State& state) {
    const std::vector<FrameItem> none;
    compositor_rig();  // the device and the first frame are not part of the measurement
    double total = 0;
    for (auto _ : state) {
        total += frame_ms(none);
    }
    empty_frame_ms = total / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = empty_frame_ms;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Layers(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const auto count = static_cast<std::size_t>(state.range(1));
    std::vector<FrameItem> items;
    for (std::size_t i = 0; i < count; ++i) {
        items.emplace_back(layer_of(kind));
    }
    if (empty_frame_ms == 0) {
        // Run alone, without BM_EmptyFrame: a few empty frames give the readback's baseline.
        constexpr int samples = 8;
        double empty = 0;
        for (int i = 0; i < samples; ++i) {
            empty += frame_ms({});
        }
        empty_frame_ms = empty / samples;
    }
    double total = 0;
    for (auto _ : state) {
        total += frame_ms(items);
    }
    const double per_frame = total / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = per_frame;
    state.counters["readback_share"] = empty_frame_ms / per_frame;
    static const char* const names[] = {"solid",      "shape",      "bitmap",     "bitmap_masked",
                                        "video_i420", "video_nv12", "video_keyed"};
    state.SetLabel(names[kind]);
}
BENCHMARK(BM_Layers)
    ->ArgsProduct({{Solid, Shape, Bitmap, BitmapMasked, VideoI420, VideoNv12, VideoKeyed}, {1, 4, 16}})
    ->ArgNames({"kind", "layers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
