#include "strips.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "morvane/core/int128.hpp"
#include "morvane/core/log.hpp"
#include "morvane/decoder/probe.hpp"
#include "worker_thread.hpp"

namespace morvane::desktop {
namespace {

constexpr std::string_view kLogTarget = "morvane_desktop::strips";
constexpr std::uint32_t kFrameMaxWidth = 256;
constexpr std::uint32_t kFrameMaxHeight = 128;
constexpr std::uint32_t kTileWidth = 256;
constexpr std::uint32_t kTileHeight = 112;
constexpr double kPeaksPerSecond = 100.0;
constexpr std::size_t kMaxPeaks = 2'000'000;
constexpr double kFilmstripTargetPx = 64.0;
constexpr double kWaveformTargetPx = 128.0;
constexpr std::int64_t kMaxRows = 256;
constexpr double kPagePx = 256.0;

template <class Map>
MemoryCacheUsage usage_of(const Map& cache) {
    MemoryCacheUsage usage;
    for (const auto& [key, entry] : cache) usage.add(entry.image);
    return usage;
}

// Removes the least recently used entries once the cache passes its bound; equal stamps go in
// the map's order.
template <class Map>
void trim(Map& cache) {
    if (cache.size() <= StripTileCaches::kTrimAbove) return;
    std::vector<std::pair<std::uint64_t, typename Map::key_type>> order;
    order.reserve(cache.size());
    for (const auto& [key, entry] : cache) order.emplace_back(entry.stamp, key);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t drop = cache.size() - StripTileCaches::kKeepAfterTrim;
    for (std::size_t i = 0; i < drop; ++i) cache.erase(order[i].second);
}

core::SharedImage shared(std::optional<core::RgbaImage> image) {
    if (!image) return {};
    return core::SharedImage::make(std::move(*image));
}

// Doubles to signed 64-bit: NaN as 0, beyond the range as its end.
std::int64_t to_i64(double value) noexcept {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Doubles to unsigned 64-bit: negative (and NaN) as 0, too large as the largest value.
std::uint64_t to_u64(double value) noexcept {
    if (!(value > 0.0)) return 0;
    if (value >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

std::string id_text(models::MediaId media) { return std::to_string(media.value); }

// What a strip handler works from once its view passed the checks.
struct StripGeometry {
    models::MediaId media;
    StripRowRange range;
};

std::optional<StripGeometry> strip_geometry(const ClipStripView& view, double target_px) {
    const auto media = parse_media_id_text(view.media_id_text);
    if (!media) return std::nullopt;
    if (view.clip_frames <= 0 || view.frame_rate.num <= 0 || view.frame_rate.den <= 0 || !(view.zoom > 0.0)) {
        return std::nullopt;
    }
    const double speed = std::isnormal(view.speed) && view.speed > 0.0 ? view.speed : 1.0;
    const double pps =
        static_cast<double>(view.frame_rate.num) / static_cast<double>(view.frame_rate.den) * view.zoom / speed;
    if (!std::isfinite(pps) || pps == 0.0) return std::nullopt;

    const double log = std::ceil(std::log2(target_px / pps));
    const std::int32_t level =
        std::isnan(log) ? kMaxStripLevel
                        : static_cast<std::int32_t>(std::clamp(log, double{kMinStripLevel}, double{kMaxStripLevel}));
    const std::int64_t step_us = strip_step_us(level);
    const double step_s = static_cast<double>(step_us) / 1'000'000.0;

    const double start = std::max(static_cast<double>(view.first_page) * kPagePx - pps * step_s, 0.0);
    const double end = std::min((static_cast<double>(view.last_page) + 1.0) * kPagePx + pps * step_s,
                                static_cast<double>(view.clip_frames) * view.zoom);
    if (!(start < end)) return std::nullopt;

    const std::int64_t first =
        std::max<std::int64_t>(to_i64(std::floor((start / pps + view.source_offset_s) / step_s)), 0);
    std::int64_t last = to_i64(std::floor((end / pps + view.source_offset_s) / step_s));
    last = std::max(last, first);
    if (first <= std::numeric_limits<std::int64_t>::max() - (kMaxRows - 1)) last = std::min(last, first + kMaxRows - 1);
    return StripGeometry{*media, StripRowRange{*media, step_us, first, last, pps, view.source_offset_s, level}};
}

template <class Key, class Entry>
StripRows rows_of(std::map<Key, Entry>& cache, const StripRowRange& range, std::uint64_t stamp, auto make_key) {
    StripRows out;
    const double step_s = static_cast<double>(range.step_us) / 1'000'000.0;
    const auto count = static_cast<std::size_t>(range.last - range.first + 1);
    out.rows.reserve(count);
    for (std::int64_t index = range.first; index <= range.last; ++index) {
        const std::int64_t at = index * range.step_us;
        StripTileRow row;
        if (auto found = cache.find(make_key(at)); found != cache.end()) {
            found->second.stamp = stamp;
            row.image = found->second.image;
        } else {
            out.missing.push_back(at);
        }
        row.x =
            static_cast<float>((static_cast<double>(index) * step_s - range.source_offset_s) * range.pixels_per_second);
        row.width = static_cast<float>(step_s * range.pixels_per_second);
        out.rows.push_back(std::move(row));
        if (index == std::numeric_limits<std::int64_t>::max()) break;
    }
    return out;
}

}  // namespace

void MemoryCacheUsage::add(const core::SharedImage& image) noexcept {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const core::RgbaImage& pixels = image.pixels();
    const core::UInt128 size = static_cast<core::UInt128>(pixels.width) * pixels.height * 4;
    const std::uint64_t added = size > kMax ? kMax : static_cast<std::uint64_t>(size);
    bytes = bytes > kMax - added ? kMax : bytes + added;
    ++entries;
}

std::int64_t strip_step_us(std::int32_t level) noexcept {
    constexpr std::uint64_t kSecond = 1'000'000;
    const auto shift = static_cast<unsigned>(level >= 0 ? level : -static_cast<std::int64_t>(level)) % 64;
    const std::uint64_t step = level >= 0 ? kSecond << shift : kSecond >> shift;
    return static_cast<std::int64_t>(step);
}

std::optional<models::MediaId> parse_media_id_text(std::string_view text) noexcept {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return models::MediaId{value};
}

core::RgbaImage render_waveform_tile(std::span<const float> peaks, double per_second, double start_s, double span_s,
                                     std::uint32_t width, std::uint32_t height) {
    core::RgbaImage image = core::RgbaImage::make(width, height);
    if (peaks.empty() || !(per_second > 0.0) || !(span_s > 0.0)) return image;
    const std::uint32_t bars = width / 4;
    if (bars == 0) return image;
    const std::uint32_t middle = height / 2;
    const std::uint32_t max_half = middle >= 2 ? std::max<std::uint32_t>(middle - 2, 1) : 1;
    const double bar_span = span_s / bars;
    const std::uint64_t count = peaks.size();
    for (std::uint32_t i = 0; i < bars; ++i) {
        const double t0 = start_s + static_cast<double>(i) * bar_span;
        const std::uint64_t a = to_u64(std::floor(per_second * t0));
        if (a >= count) break;
        const std::uint64_t b = to_u64(std::ceil((t0 + bar_span) * per_second));
        const std::uint64_t end = a < b ? std::min(b, count) : a + 1;
        float v = 0.0f;
        for (std::uint64_t k = a; k < end; ++k) {
            if (peaks[k] > v) v = peaks[k];  // NaN never compares greater
        }
        v = std::min(v, 1.0f);
        std::uint32_t half = static_cast<std::uint32_t>(std::floor(static_cast<double>(v) * max_half));
        half = std::clamp<std::uint32_t>(half, 1, max_half);
        const std::uint32_t top = middle > half ? middle - half : 0;
        const std::uint32_t bottom = std::min<std::uint64_t>(height, std::uint64_t{middle} + half);
        const std::uint32_t left = 4 * i;
        const std::uint32_t right = std::min(left + 3, width);
        for (std::uint32_t y = top; y < bottom; ++y) {
            for (std::uint32_t x = left; x < right; ++x) {
                std::uint8_t* p = &image.data[(std::size_t{y} * width + x) * 4];
                p[0] = 255;
                p[1] = 255;
                p[2] = 255;
                p[3] = 216;
            }
        }
    }
    return image;
}

// --- StripTileCaches ------------------------------------------------------------------------

StripRows StripTileCaches::filmstrip_rows(const StripRowRange& range, std::uint64_t stamp) {
    return rows_of(filmstrips_, range, stamp, [&](std::int64_t at) { return FilmKey{range.media, at}; });
}

StripRows StripTileCaches::waveform_rows(const StripRowRange& range, std::uint64_t stamp) {
    return rows_of(waveforms_, range, stamp, [&](std::int64_t at) { return WaveKey{range.media, at, range.level}; });
}

std::vector<std::int64_t> StripTileCaches::claim_filmstrip_times(models::MediaId media,
                                                                 std::span<const std::int64_t> times) {
    std::vector<std::int64_t> claimed;
    for (const std::int64_t t : times) {
        if (filmstrips_in_flight_.insert(FilmKey{media, t}).second) claimed.push_back(t);
    }
    return claimed;
}

std::vector<std::int64_t> StripTileCaches::claim_waveform_tiles(models::MediaId media, std::int32_t level,
                                                                std::span<const std::int64_t> starts) {
    std::vector<std::int64_t> claimed;
    for (const std::int64_t s : starts) {
        if (waveforms_in_flight_.insert(WaveKey{media, s, level}).second) claimed.push_back(s);
    }
    return claimed;
}

void StripTileCaches::release_filmstrip_claims(models::MediaId media, std::span<const std::int64_t> times) {
    for (const std::int64_t t : times) filmstrips_in_flight_.erase(FilmKey{media, t});
}

void StripTileCaches::release_waveform_claims(models::MediaId media, std::int32_t level,
                                              std::span<const std::int64_t> starts) {
    for (const std::int64_t s : starts) waveforms_in_flight_.erase(WaveKey{media, s, level});
}

void StripTileCaches::apply_filmstrip_frames(models::MediaId media, std::vector<FilmstripFrame> frames,
                                             const UiHandle<MediaTilesGlobal>& tiles) {
    const std::uint64_t stamp = next_stamp();
    for (FilmstripFrame& frame : frames) {
        const FilmKey key{media, frame.time};
        filmstrips_in_flight_.erase(key);
        filmstrips_.insert_or_assign(key, Entry{shared(std::move(frame.image)), stamp});
    }
    trim(filmstrips_);
    bump_tiles_revision(tiles);
}

void StripTileCaches::apply_waveform_tiles(models::MediaId media, std::int32_t level,
                                           std::vector<WaveformTile> tiles_in,
                                           const UiHandle<MediaTilesGlobal>& tiles) {
    const std::uint64_t stamp = next_stamp();
    for (WaveformTile& tile : tiles_in) {
        const WaveKey key{media, tile.start, level};
        waveforms_in_flight_.erase(key);
        waveforms_.insert_or_assign(key, Entry{shared(std::move(tile.image)), stamp});
    }
    trim(waveforms_);
    bump_tiles_revision(tiles);
}

void StripTileCaches::forget_filmstrips(models::MediaId media) {
    std::erase_if(filmstrips_, [&](const auto& item) { return std::get<0>(item.first) == media; });
    std::erase_if(filmstrips_in_flight_, [&](const FilmKey& key) { return std::get<0>(key) == media; });
}

void StripTileCaches::forget_waveforms(models::MediaId media) {
    std::erase_if(waveforms_, [&](const auto& item) { return std::get<0>(item.first) == media; });
    std::erase_if(waveforms_in_flight_, [&](const WaveKey& key) { return std::get<0>(key) == media; });
}

bool StripTileCaches::filmstrip_cached(models::MediaId media, std::int64_t time) const {
    return filmstrips_.contains(FilmKey{media, time});
}
bool StripTileCaches::filmstrip_in_flight(models::MediaId media, std::int64_t time) const {
    return filmstrips_in_flight_.contains(FilmKey{media, time});
}
bool StripTileCaches::waveform_in_flight(models::MediaId media, std::int64_t start, std::int32_t level) const {
    return waveforms_in_flight_.contains(WaveKey{media, start, level});
}

StripCacheStats StripTileCaches::stats() const { return StripCacheStats{usage_of(filmstrips_), usage_of(waveforms_)}; }

MemoryCacheUsage StripTileCaches::clear_filmstrip_cache() {
    const MemoryCacheUsage before = usage_of(filmstrips_);
    filmstrips_.clear();
    filmstrips_in_flight_.clear();
    if (waveforms_.empty()) tile_clock_ = 0;
    return before;
}

MemoryCacheUsage StripTileCaches::clear_waveform_cache() {
    const MemoryCacheUsage before = usage_of(waveforms_);
    waveforms_.clear();
    waveforms_in_flight_.clear();
    if (filmstrips_.empty()) tile_clock_ = 0;
    return before;
}

StripTileCaches& strip_tile_caches() {
    thread_local StripTileCaches caches;
    return caches;
}

void bump_tiles_revision(const UiHandle<MediaTilesGlobal>& tiles) {
    if (auto global = tiles.upgrade()) {
        const auto next = static_cast<std::uint32_t>(global->tiles_revision()) + 1u;
        global->set_tiles_revision(static_cast<std::int32_t>(next));
    }
}

std::vector<StripTileRow> filmstrip_strip(StripTileCaches& caches, const StripWorkerHandle& worker,
                                          const ClipStripView& view) {
    const auto geometry = strip_geometry(view, kFilmstripTargetPx);
    if (!geometry) return {};
    StripRows rows = caches.filmstrip_rows(geometry->range, caches.next_stamp());
    std::vector<std::int64_t> claimed = caches.claim_filmstrip_times(geometry->media, rows.missing);
    if (!claimed.empty()) {
        const std::vector<std::int64_t> sent = claimed;
        if (!worker.send(StripCommand{StripCommand::Filmstrip{geometry->media, std::move(claimed)}})) {
            caches.release_filmstrip_claims(geometry->media, sent);
        }
    }
    return std::move(rows.rows);
}

std::vector<StripTileRow> waveform_strip(StripTileCaches& caches, const StripWorkerHandle& worker,
                                         const ClipStripView& view) {
    const auto geometry = strip_geometry(view, kWaveformTargetPx);
    if (!geometry) return {};
    const std::int32_t level = geometry->range.level;
    StripRows rows = caches.waveform_rows(geometry->range, caches.next_stamp());
    std::vector<std::int64_t> claimed = caches.claim_waveform_tiles(geometry->media, level, rows.missing);
    if (!claimed.empty()) {
        const std::vector<std::int64_t> sent = claimed;
        if (!worker.send(StripCommand{StripCommand::Waveform{level, geometry->media, std::move(claimed)}})) {
            caches.release_waveform_claims(geometry->media, level, sent);
        }
    }
    return std::move(rows.rows);
}

// --- StripWorker ----------------------------------------------------------------------------

StripWorker::StripWorker(core::Receiver<StripCommand> receiver, StripWorkerContext context)
    : receiver_(std::move(receiver)), context_(std::move(context)) {}

StripWorker::~StripWorker() = default;

void StripWorker::run() {
    const TimelineActivity& activity = *context_.activity;
    for (;;) {
        auto first = receiver_.recv();
        if (!first) return;
        triage(std::move(*first));
        for (;;) {
            for (;;) {
                auto next = receiver_.try_recv();
                auto* command = std::get_if<StripCommand>(&next);
                if (command == nullptr) break;  // empty, or disconnected: the pending list is still served
                triage(std::move(*command));
            }
            if (!activity.gate_closed()) {
                if (!serve_newest() || pending_.empty()) break;
                continue;
            }
            auto waited = receiver_.recv_until(activity.clock().now() + TimelineActivity::kRecheck, activity.clock());
            if (auto* command = std::get_if<StripCommand>(&waited)) {
                triage(std::move(*command));
            } else if (std::get<core::RecvFailure>(waited) == core::RecvFailure::Disconnected) {
                release_pending();
                return;
            }
            if (pending_.empty()) break;
        }
    }
}

void StripWorker::triage(StripCommand command) {
    auto log = core::logger(kLogTarget);
    if (auto* reg = std::get_if<StripCommand::Register>(&command.kind)) {
        log->info("strip worker registered media media_id={} path={}", id_text(reg->media_id), reg->path.string());
        auto known = registrations_.find(reg->media_id);
        if (known != registrations_.end() && known->second == reg->path) {
            known->second = reg->path;
            return;
        }
        const bool had_pictures = known != registrations_.end();
        proxies_.erase(reg->media_id);
        scratch_.erase(reg->media_id);
        peaks_.erase(reg->media_id);
        filmstrip_failed_.erase(reg->media_id);
        waveform_failed_.erase(reg->media_id);
        registrations_.insert_or_assign(reg->media_id, reg->path);
        if (had_pictures) post_forget(reg->media_id, true);
    } else if (auto* proxy = std::get_if<StripCommand::SwitchToProxy>(&command.kind)) {
        log->info("strip worker switched to proxy media_id={} proxy={}", id_text(proxy->media_id),
                  proxy->proxy.string());
        if (auto known = proxies_.find(proxy->media_id); known != proxies_.end() && known->second == proxy->proxy) {
            return;
        }
        scratch_.erase(proxy->media_id);
        filmstrip_failed_.erase(proxy->media_id);
        proxies_.insert_or_assign(proxy->media_id, proxy->proxy);
        post_forget(proxy->media_id, false);
    } else if (std::holds_alternative<StripCommand::ClearProxies>(command.kind)) {
        const std::size_t count = proxies_.size();
        std::vector<models::MediaId> proxied;
        for (const auto& [media, path] : proxies_) proxied.push_back(media);
        proxies_.clear();
        renderer_.reset();
        scratch_.clear();
        filmstrip_failed_.clear();
        log->info("strip worker cleared proxy substitutions and scratch decode state proxy_count={}", count);
        for (const models::MediaId media : proxied) post_forget(media, false);
    } else {
        pending_.push_back(std::move(command));
    }
}

bool StripWorker::serve_newest() {
    if (pending_.empty()) return false;
    StripCommand request = std::move(pending_.back());
    pending_.pop_back();
    if (auto* film = std::get_if<StripCommand::Filmstrip>(&request.kind)) {
        filmstrip(*film);
    } else if (auto* wave = std::get_if<StripCommand::Waveform>(&request.kind)) {
        waveform(*wave);
    }
    return true;
}

void StripWorker::filmstrip(const StripCommand::Filmstrip& request) {
    auto log = core::logger(kLogTarget);
    std::vector<std::int64_t> times = request.times;
    std::sort(times.begin(), times.end());
    std::vector<FilmstripFrame> frames;
    frames.reserve(times.size());
    const models::MediaId media = request.media_id;
    for (const std::int64_t time : times) {
        FilmstripFrame frame{time, std::nullopt};
        if (filmstrip_failed_.contains(media)) {
            frames.push_back(std::move(frame));
            continue;
        }
        auto scratch = scratch_.find(media);
        if (scratch == scratch_.end()) {
            const std::filesystem::path* path = nullptr;
            if (auto p = proxies_.find(media); p != proxies_.end()) {
                path = &p->second;
            } else if (auto r = registrations_.find(media); r != registrations_.end()) {
                path = &r->second;
            }
            if (path == nullptr) {
                log->error("filmstrip request for unregistered media media_id={}", id_text(media));
                filmstrip_failed_.insert(media);
                frames.push_back(std::move(frame));
                continue;
            }
            auto built = [&]() -> std::expected<PreviewProject, std::string> {
                auto probe = decoder::probe_media(path->string());
                if (!probe) return std::unexpected(probe.error().message());
                return preview_project("strip", path->string(), *probe);
            }();
            if (!built) {
                log->error("filmstrip source open failed: {} media_id={}", built.error(), id_text(media));
                filmstrip_failed_.insert(media);
                frames.push_back(std::move(frame));
                continue;
            }
            scratch =
                scratch_
                    .insert_or_assign(media, Scratch{std::move(built->project), built->frame_rate, built->frame_count})
                    .first;
        }
        frame.image = render_frame(media, scratch->second, time);
        frames.push_back(std::move(frame));
    }
    if (frames.empty()) return;
    const UiHandle<MediaTilesGlobal> tiles = context_.tiles;
    auto posted = context_.ui->post([media, frames = std::move(frames), tiles]() mutable {
        strip_tile_caches().apply_filmstrip_frames(media, std::move(frames), tiles);
    });
    if (!posted) log->error("failed to deliver filmstrip frames to UI: {} media_id={}", posted.error(), id_text(media));
}

std::optional<core::RgbaImage> StripWorker::render_frame(models::MediaId media, Scratch& scratch, std::int64_t time) {
    auto log = core::logger(kLogTarget);
    if (!renderer_) {
        auto made = context_.make_renderer();
        if (!made) {
            log->error("strip renderer init failed: {}", made.error().message());
            filmstrip_failed_.insert(media);
            return std::nullopt;
        }
        renderer_ = std::move(*made);
    }
    const double seconds = static_cast<double>(time) / 1'000'000.0;
    const double raw =
        std::floor(static_cast<double>(scratch.frame_rate.num) * seconds / static_cast<double>(scratch.frame_rate.den));
    std::int64_t index = to_i64(raw);
    index = std::clamp<std::int64_t>(index, 0, std::max<std::int64_t>(scratch.frame_count - 1, 0));
    auto image = renderer_->render(scratch.project, models::RationalTime{index, scratch.frame_rate}, kFrameMaxWidth,
                                   kFrameMaxHeight);
    if (!image) {
        log->error("filmstrip render failed: {} media_id={} frame={}", image.error().message(), id_text(media), index);
        return std::nullopt;
    }
    return std::move(*image);
}

const decoder::WaveformPeaks* StripWorker::peaks_for(models::MediaId media) {
    if (auto found = peaks_.find(media); found != peaks_.end()) return &found->second;
    if (waveform_failed_.contains(media)) return nullptr;
    auto log = core::logger(kLogTarget);
    auto registered = registrations_.find(media);
    if (registered == registrations_.end()) {
        log->error("waveform request for unregistered media media_id={}", id_text(media));
        waveform_failed_.insert(media);
        return nullptr;
    }
    auto peaks = decoder::waveform_peaks(registered->second.string(), kPeaksPerSecond, kMaxPeaks);
    if (!peaks) {
        log->error("audio peak decode failed: {} media_id={} path={}", peaks.error().message(), id_text(media),
                   registered->second.string());
        waveform_failed_.insert(media);
        return nullptr;
    }
    log->info("computed audio peak file media_id={} peaks={} per_second={}", id_text(media), peaks->peaks.size(),
              peaks->peaks_per_second);
    return &peaks_.insert_or_assign(media, std::move(*peaks)).first->second;
}

void StripWorker::waveform(const StripCommand::Waveform& request) {
    const std::int64_t span_us = strip_step_us(request.level);
    const double span_s = static_cast<double>(span_us) / 1'000'000.0;
    const decoder::WaveformPeaks* peaks = peaks_for(request.media_id);
    std::vector<WaveformTile> tiles;
    tiles.reserve(request.starts.size());
    for (const std::int64_t start : request.starts) {
        WaveformTile tile{start, std::nullopt};
        if (peaks != nullptr) {
            tile.image =
                render_waveform_tile(peaks->peaks, peaks->peaks_per_second, static_cast<double>(start) / 1'000'000.0,
                                     span_s, kTileWidth, kTileHeight);
        }
        tiles.push_back(std::move(tile));
    }
    if (tiles.empty()) return;
    const models::MediaId media = request.media_id;
    const std::int32_t level = request.level;
    const UiHandle<MediaTilesGlobal> handle = context_.tiles;
    auto posted = context_.ui->post([media, level, tiles = std::move(tiles), handle]() mutable {
        strip_tile_caches().apply_waveform_tiles(media, level, std::move(tiles), handle);
    });
    if (!posted) {
        core::logger(kLogTarget)
            ->error("failed to deliver waveform tiles to UI: {} media_id={}", posted.error(), id_text(media));
    }
}

void StripWorker::post_forget(models::MediaId media, bool sound) {
    const UiHandle<MediaTilesGlobal> handle = context_.tiles;
    // A failed post means the event loop is gone, and the caches with it.
    (void)context_.ui->post([media, sound, handle] {
        StripTileCaches& caches = strip_tile_caches();
        caches.forget_filmstrips(media);
        if (sound) caches.forget_waveforms(media);
        bump_tiles_revision(handle);
    });
}

void StripWorker::release_pending() {
    for (StripCommand& request : pending_) {
        (void)context_.ui->post([request = std::move(request)] {
            StripTileCaches& caches = strip_tile_caches();
            if (const auto* film = std::get_if<StripCommand::Filmstrip>(&request.kind)) {
                caches.release_filmstrip_claims(film->media_id, film->times);
            } else if (const auto* wave = std::get_if<StripCommand::Waveform>(&request.kind)) {
                caches.release_waveform_claims(wave->media_id, wave->level, wave->starts);
            }
        });
    }
    pending_.clear();
}

std::expected<StripWorkerHandle, std::string> spawn_strip_worker(StripWorkerContext context) {
    return spawn_channel_worker<StripWorker, StripCommand>("morvane-strips", std::move(context));
}

}  // namespace morvane::desktop
