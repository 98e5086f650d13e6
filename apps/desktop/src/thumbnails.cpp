#include "thumbnails.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "morvane/core/log.hpp"
#include "morvane/decoder/peaks.hpp"
#include "morvane/decoder/probe.hpp"
#include "worker_thread.hpp"

namespace morvane::desktop {
namespace {

constexpr std::string_view kLogTarget = "morvane_desktop::thumbnails";
constexpr std::size_t kAudioBuckets = 40;
constexpr std::uint32_t kAudioSide = 200;
constexpr std::uint32_t kAudioMiddle = 100;
constexpr double kAudioMaxHalf = 80.0;
constexpr std::uint32_t kAudioMinHalf = 4;
constexpr std::uint32_t kFrameMax = 256;
constexpr std::array<std::uint8_t, 4> kAudioBackground{42, 70, 200, 255};
constexpr std::array<std::uint8_t, 4> kAudioBar{169, 192, 255, 255};

std::string id_text(models::MediaId media) { return std::to_string(media.value); }

}  // namespace

std::string_view to_string(ThumbnailKind kind) noexcept {
    switch (kind) {
        case ThumbnailKind::Video: return "Video";
        case ThumbnailKind::Audio: return "Audio";
        case ThumbnailKind::Image: return "Image";
    }
    return "Video";
}

core::RgbaImage audio_thumbnail(std::span<const float> peaks) {
    core::RgbaImage image = core::RgbaImage::make(kAudioSide, kAudioSide);
    for (std::size_t at = 0; at < image.data.size(); at += 4) {
        std::copy(kAudioBackground.begin(), kAudioBackground.end(),
                  image.data.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const std::size_t n = peaks.size();
    if (n == 0) return image;
    std::size_t pitch = n > kAudioSide ? 0 : kAudioSide / n;
    pitch = std::max<std::size_t>(pitch, 1);
    const std::size_t width = std::max<std::size_t>(pitch * 3 / 5, 1);
    const std::size_t offset = (pitch - width) / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t x0 = i * pitch + offset;
        const std::size_t x1 = x0 + width;
        if (x1 > kAudioSide) break;
        const float v = std::isnan(peaks[i]) ? 0.0f : std::clamp(peaks[i], 0.0f, 1.0f);
        const double scaled = static_cast<double>(v) * kAudioMaxHalf;
        std::uint32_t half = std::isnan(scaled) ? 0 : static_cast<std::uint32_t>(scaled);
        half = std::clamp<std::uint32_t>(half, kAudioMinHalf, static_cast<std::uint32_t>(kAudioMaxHalf));
        for (std::uint32_t y = kAudioMiddle - half; y < kAudioMiddle + half; ++y) {
            for (std::size_t x = x0; x < x1; ++x) {
                std::copy(kAudioBar.begin(), kAudioBar.end(),
                          image.data.begin() + static_cast<std::ptrdiff_t>((std::size_t{y} * kAudioSide + x) * 4));
            }
        }
    }
    return image;
}

std::int64_t thumbnail_sample_frame(models::Rational rate, std::int64_t duration_frames) noexcept {
    if (rate.num <= 0 || rate.den <= 0) return 0;
    const std::uint64_t a = static_cast<std::uint64_t>(rate.num);
    const std::uint64_t b = static_cast<std::uint64_t>(rate.den);
    const std::uint64_t d = static_cast<std::uint64_t>(std::max<std::int64_t>(duration_frames, 1));
    return static_cast<std::int64_t>(std::min({3 * a / b, d / 10, d - 1}));
}

// --- The UI-thread cache --------------------------------------------------------------------

std::optional<core::SharedImage> ThumbnailCache::insert(models::MediaId media, core::SharedImage image) {
    std::optional<core::SharedImage> replaced;
    if (auto found = images_.find(media); found != images_.end()) {
        replaced = std::move(found->second);
        found->second = std::move(image);
    } else {
        images_.emplace(media, std::move(image));
    }
    return replaced;
}

std::optional<core::SharedImage> ThumbnailCache::get(models::MediaId media) const {
    if (auto found = images_.find(media); found != images_.end()) return found->second;
    return std::nullopt;
}

MemoryCacheUsage ThumbnailCache::usage() const {
    MemoryCacheUsage usage;
    for (const auto& [media, image] : images_) usage.add(image);
    return usage;
}

ThumbnailCache& thumbnail_cache() {
    thread_local ThumbnailCache cache;
    return cache;
}

void apply_thumbnail(ThumbnailDelivery delivery) {
    const core::SharedImage image = core::SharedImage::make(std::move(delivery.picture));
    thumbnail_cache().insert(delivery.media_id, image);
    if (auto editor = delivery.editor.upgrade()) {
        const std::string id = id_text(delivery.media_id);
        const std::size_t rows = editor->library_media_count();
        for (std::size_t row = 0; row < rows; ++row) {
            if (editor->library_media_id(row) == id) editor->set_library_media_thumbnail(row, image);
        }
    }
}

void evict_thumbnail(UiPost& ui, models::MediaId media) {
    auto posted = ui.post([media] { thumbnail_cache().evict(media); });
    if (!posted) {
        core::logger(kLogTarget)
            ->error("failed to evict thumbnail on delete: {} media_id={}", posted.error(), id_text(media));
    }
}

// --- The worker -----------------------------------------------------------------------------

ThumbnailWorker::ThumbnailWorker(core::Receiver<ThumbnailRequest> receiver, ThumbnailWorkerContext context)
    : receiver_(std::move(receiver)), context_(std::move(context)) {}

ThumbnailWorker::~ThumbnailWorker() = default;

void ThumbnailWorker::run() {
    const TimelineActivity& activity = *context_.activity;
    for (;;) {
        if (queue_.empty()) {
            auto first = receiver_.recv();
            if (!first) return;
            queue_.push_back(std::move(*first));
        }
        bool drain = true;
        while (drain) {
            drain = false;
            for (;;) {
                auto next = receiver_.try_recv();
                auto* request = std::get_if<ThumbnailRequest>(&next);
                if (request == nullptr) break;  // empty, or disconnected: what is queued is still served
                queue_.push_back(std::move(*request));
            }
            if (!activity.gate_closed()) break;
            auto waited = receiver_.recv_until(activity.clock().now() + TimelineActivity::kRecheck, activity.clock());
            if (auto* request = std::get_if<ThumbnailRequest>(&waited)) {
                queue_.push_back(std::move(*request));
                drain = true;
            } else if (std::get<core::RecvFailure>(waited) == core::RecvFailure::Disconnected) {
                return;
            }
        }
        if (activity.gate_closed() || queue_.empty()) continue;
        const ThumbnailRequest request = std::move(queue_.front());
        queue_.pop_front();
        serve(request);
    }
}

std::expected<core::RgbaImage, std::string> ThumbnailWorker::picture(const ThumbnailRequest& request) {
    const std::string path = request.path.string();
    if (request.kind == ThumbnailKind::Audio) {
        auto peaks = decoder::waveform_buckets(path, kAudioBuckets);
        if (!peaks) return std::unexpected(peaks.error().message());
        return audio_thumbnail(*peaks);
    }
    if (!renderer_) {
        auto made = context_.make_renderer();
        if (!made) return std::unexpected(made.error().message());
        renderer_ = std::move(*made);
    }
    auto probe = decoder::probe_media(path);
    if (!probe) return std::unexpected(probe.error().message());
    auto built = preview_project("thumbnail", path, *probe);
    if (!built) return std::unexpected(std::move(built.error()));
    const std::int64_t frame = thumbnail_sample_frame(built->frame_rate, built->frame_count);
    auto image =
        renderer_->render(built->project, models::RationalTime{frame, built->frame_rate}, kFrameMax, kFrameMax);
    if (!image) return std::unexpected(image.error().message());
    return std::move(*image);
}

void ThumbnailWorker::serve(const ThumbnailRequest& request) {
    auto log = core::logger(kLogTarget);
    auto made = picture(request);
    if (!made) {
        log->error("thumbnail failed: {} media_id={} path={}", made.error(), id_text(request.media_id),
                   request.path.string());
        return;
    }
    log->info("thumbnail ready media_id={} width={} height={} kind={}", id_text(request.media_id), made->width,
              made->height, to_string(request.kind));
    ThumbnailDelivery delivery{std::move(*made), context_.editor, request.media_id};
    auto posted =
        context_.ui->post([delivery = std::move(delivery)]() mutable { apply_thumbnail(std::move(delivery)); });
    if (!posted) {
        log->error("failed to deliver thumbnail to UI: {} media_id={}", posted.error(), id_text(request.media_id));
    }
}

std::expected<ThumbnailWorkerHandle, std::string> spawn_thumbnail_worker(ThumbnailWorkerContext context) {
    return spawn_channel_worker<ThumbnailWorker, ThumbnailRequest>("morvane-thumbs", std::move(context));
}

// --- UI-thread calls ------------------------------------------------------------------------

namespace {

std::vector<MemoryCacheUsage> run_memory_cache_call(MemoryCacheCall operation) {
    switch (operation) {
        case MemoryCacheCall::ClearLibraryThumbnails: {
            const MemoryCacheUsage before = thumbnail_cache().usage();
            thumbnail_cache().clear();
            return {before};
        }
        case MemoryCacheCall::ReadLibraryThumbnails: return {thumbnail_cache().usage()};
        case MemoryCacheCall::ClearTimelineFilmstrips: return {strip_tile_caches().clear_filmstrip_cache()};
        case MemoryCacheCall::ClearTimelineWaveforms: return {strip_tile_caches().clear_waveform_cache()};
        case MemoryCacheCall::ReadTimelineFilmstrips: return {strip_tile_caches().stats().filmstrips};
        case MemoryCacheCall::ReadTimelineWaveforms: return {strip_tile_caches().stats().waveforms};
        case MemoryCacheCall::ReadAll: {
            const StripCacheStats strips = strip_tile_caches().stats();
            return {thumbnail_cache().usage(), strips.filmstrips, strips.waveforms};
        }
    }
    return {};
}

}  // namespace

void run_ui_call(UiCall call, MemoryCacheCall operation) {
    std::uint8_t expected = kCallUnclaimed;
    if (!call.claim->compare_exchange_strong(expected, kCallClaimed)) return;  // the caller gave up
    UiCallReply reply = std::unexpected(std::string("the Morvane window is closed"));
    if (auto window = call.window.upgrade()) reply = run_memory_cache_call(operation);
    (void)std::move(call.reply).send(std::move(reply));  // the caller may have gone
}

std::optional<UiCallReply> PendingUiCall::wait_until(core::Clock::time_point deadline, const core::Clock& clock) {
    auto answer = reply_.recv_until(deadline, clock);
    if (auto* reply = std::get_if<UiCallReply>(&answer)) return std::move(*reply);
    give_up();
    // The UI side may have claimed and answered between the deadline and the give-up.
    auto late = reply_.try_recv();
    if (auto* reply = std::get_if<UiCallReply>(&late)) return std::move(*reply);
    return std::nullopt;
}

bool PendingUiCall::give_up() noexcept {
    std::uint8_t expected = kCallUnclaimed;
    return claim_->compare_exchange_strong(expected, kCallAbandoned);
}

std::expected<PendingUiCall, std::string> post_memory_cache_call(UiPost& ui, UiHandle<UiWindow> window,
                                                                 MemoryCacheCall operation) {
    auto [reply, receiver] = core::reply_channel<UiCallReply>();
    auto claim = std::make_shared<std::atomic<std::uint8_t>>(kCallUnclaimed);
    UiCall call{std::move(reply), claim, std::move(window)};
    auto posted = ui.post([call = std::move(call), operation]() mutable { run_ui_call(std::move(call), operation); });
    if (!posted) {
        claim->store(kCallAbandoned);
        return std::unexpected(std::string("the Morvane event loop is unavailable"));
    }
    return PendingUiCall(std::move(receiver), std::move(claim));
}

}  // namespace morvane::desktop
