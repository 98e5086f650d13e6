#include "proxy.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>

#include "morvane/core/log.hpp"
#include "morvane/decoder/probe.hpp"
#include "morvane/encoder/encoder.hpp"
#include "morvane/render/renderer.hpp"
#include "worker_thread.hpp"

namespace morvane::desktop {
namespace {

constexpr std::string_view kLogTarget = "morvane_desktop::proxy";
constexpr std::uint32_t kNeedsProxyAbove = 1920;
constexpr double kProxyLongSide = 960.0;
constexpr std::uint32_t kProxyKeyframeInterval = 15;
constexpr std::string_view kPartialSuffix = ".part.mp4";

std::string id_text(models::MediaId media) { return std::to_string(media.value); }

void fnv1a(std::uint64_t& hash, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
}

void fnv1a_u64le(std::uint64_t& hash, std::uint64_t value) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    fnv1a(hash, bytes, sizeof bytes);
}

std::uint32_t scaled_side(std::uint32_t side, double scale) noexcept {
    const double r = std::round(static_cast<double>(side) * scale);  // halves away from zero
    if (!(r > 0.0)) return 1;
    if (r >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(r);
}

encoder::VideoFrame rgba_video_frame(core::RgbaImage image, models::RationalTime time) {
    encoder::VideoFrame frame;
    const std::uint64_t stride = std::uint64_t{image.width} * 4;
    const std::uint64_t rows = image.height;
    frame.width = image.width;
    frame.height = image.height;
    frame.pixels = std::vector<decoder::Plane>{decoder::Plane{std::move(image.data), stride, rows}};
    frame.timestamp = time;
    frame.format = decoder::PixelFormat::Rgba8;
    return frame;
}

// The export's frame loop for a proxy: every frame of the timeline rendered at the output size
// and written, `wait` called before each frame and once after the encoder finished.
std::expected<std::uint64_t, render::RenderError> encode_proxy_frames(render::Renderer& renderer,
                                                                      const models::Project& project,
                                                                      encoder::VideoEncoder& encoder, ProxySize size,
                                                                      models::Rational rate, std::uint64_t count,
                                                                      const std::function<void()>& wait) {
    for (std::uint64_t n = 0; n < count; ++n) {
        wait();
        const models::RationalTime time{static_cast<std::int64_t>(n), rate};
        auto image = renderer.render_export_frame_fitted(project, time, size.width, size.height);
        if (!image) return std::unexpected(std::move(image.error()));
        if (auto written = encoder.write_frame(rgba_video_frame(std::move(*image), time)); !written) {
            return std::unexpected(render::RenderError(render::RenderError::Encode{written.error()}));
        }
    }
    if (auto finished = encoder.finish(); !finished) {
        return std::unexpected(render::RenderError(render::RenderError::Encode{finished.error()}));
    }
    wait();
    return count;
}

}  // namespace

void ProxySlot::deliver(models::MediaId media, std::filesystem::path source, std::filesystem::path proxy) {
    std::lock_guard lock(mutex_);
    if (!send_) {
        core::logger("morvane_desktop::wire_engine")
            ->error("proxy finished before the preview worker wired up media_id={}", id_text(media));
        return;
    }
    (void)(*send_)(ProxyBinding{media, std::move(source), std::move(proxy)});  // the preview worker may be gone
}

std::string proxy_file_name(std::string_view src, std::uint64_t size, std::uint64_t modified_ns) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    fnv1a(hash, src.data(), src.size());
    fnv1a_u64le(hash, size);
    fnv1a_u64le(hash, modified_ns);
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(digits) + ".mp4";
}

std::string partial_proxy_name(const std::string& proxy_name) {
    return proxy_name.substr(0, proxy_name.size() - 4) + std::string(kPartialSuffix);
}

ProxySize proxy_output_size(std::uint32_t width, std::uint32_t height) noexcept {
    const std::uint32_t longer = std::max(width, height);
    ProxySize size{std::max<std::uint32_t>(width, 1), std::max<std::uint32_t>(height, 1)};
    if (longer > kProxyLongSide) {
        const double scale = kProxyLongSide / static_cast<double>(longer);
        size = ProxySize{scaled_side(width, scale), scaled_side(height, scale)};
    }
    return ProxySize{models::even_side(size.width), models::even_side(size.height)};
}

void ProxyWorker::sweep_if_due(const std::filesystem::path& folder, std::uint64_t generation) {
    if (swept_ && generation == swept_generation_) return;
    swept_ = true;
    swept_generation_ = generation;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return;
    for (auto entry = entries; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error) break;
        if (entry->path().string().ends_with(kPartialSuffix)) {
            std::error_code ignored;
            std::filesystem::remove(entry->path(), ignored);
        }
    }
}

void ProxyWorker::handle(const ProxyRequest& request) {
    if (std::max(request.width, request.height) <= kNeedsProxyAbove) return;
    auto log = core::logger(kLogTarget);
    // Held until the request ends, so the folder cannot move while a proxy is written into it.
    const auto layout = context_.layout.read();
    const auto folder = layout->cache_dir(storage::CacheId::proxies);
    if (!folder) {
        log->error("proxy cache has no disk path media_id={}", id_text(request.media_id));
        return;
    }
    sweep_if_due(*folder, layout->generation);

    struct stat source {};
    if (::stat(request.src.c_str(), &source) != 0) return;
    const std::uint64_t modified_ns = source.st_mtim.tv_sec < 0
                                          ? 0
                                          : static_cast<std::uint64_t>(source.st_mtim.tv_sec) * 1'000'000'000ull +
                                                static_cast<std::uint64_t>(source.st_mtim.tv_nsec);
    const std::string name =
        proxy_file_name(request.src.string(), static_cast<std::uint64_t>(source.st_size), modified_ns);
    const std::filesystem::path proxy = *folder / name;

    struct stat existing {};
    if (::lstat(proxy.c_str(), &existing) == 0) {
        log->info("proxy already on disk media_id={} proxy={}", id_text(request.media_id), proxy.string());
        context_.slot->deliver(request.media_id, request.src, proxy);
        return;
    }

    log->info("proxy generation started media_id={} src={} width={} height={}", id_text(request.media_id),
              request.src.string(), request.width, request.height);
    const auto started = std::chrono::steady_clock::now();
    auto frames = build(request, *folder, *folder / partial_proxy_name(name));
    if (frames) {
        std::error_code moved;
        std::filesystem::rename(*folder / partial_proxy_name(name), proxy, moved);
        if (moved) frames = std::unexpected(moved.message());
    }
    if (!frames) {
        log->error("proxy generation failed: {} media_id={} src={}", frames.error(), id_text(request.media_id),
                   request.src.string());
        return;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    log->info("proxy generated media_id={} frames={} elapsed_s={} proxy={}", id_text(request.media_id), *frames,
              elapsed, proxy.string());
    context_.slot->deliver(request.media_id, request.src, proxy);
}

std::expected<std::uint64_t, std::string> ProxyWorker::build(const ProxyRequest& request,
                                                             const std::filesystem::path& folder,
                                                             const std::filesystem::path& partial) {
    const std::string src = request.src.string();
    auto probe = decoder::probe_media(src);
    if (!probe) return std::unexpected(probe.error().message());
    if (probe->is_image) return std::unexpected(std::string("still image needs no proxy"));
    auto built = preview_project("proxy", src, probe->width, probe->height, probe->frame_rate,
                                 std::max<std::int64_t>(probe->duration - 1, 1), false, false);
    if (!built) return std::unexpected(std::move(built.error()));
    const ProxySize size = proxy_output_size(probe->width, probe->height);

    encoder::EncoderConfig config;
    config.width = size.width;
    config.height = size.height;
    config.frame_rate = probe->frame_rate;
    config.matrix = decoder::YuvMatrix::Bt709;
    config.max_keyframe_interval = kProxyKeyframeInterval;

    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) return std::unexpected(made.message());
    auto encoder = encoder::open_encoder(partial.string(), config);
    if (!encoder) return std::unexpected(encoder.error().message());
    auto renderer = context_.make_renderer();
    if (!renderer) return std::unexpected(renderer.error().message());

    const TimelineActivity& activity = *context_.activity;
    auto frames = encode_proxy_frames(**renderer, built->project, **encoder, size, built->frame_rate,
                                      static_cast<std::uint64_t>(built->frame_count),
                                      [&activity] { activity.wait_for_open_gate(); });
    if (!frames) {
        encoder->reset();  // closes the file before it goes
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return std::unexpected(frames.error().message());
    }
    return *frames;
}

void ProxyWorker::run() {
    while (auto request = receiver_.recv()) handle(*request);
}

std::expected<ProxyWorkerHandle, std::string> spawn_proxy_worker(ProxyWorkerContext context) {
    return spawn_channel_worker<ProxyWorker, ProxyRequest>("morvane-proxy", std::move(context));
}

}  // namespace morvane::desktop
