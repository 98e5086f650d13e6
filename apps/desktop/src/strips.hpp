// Timeline strips: the filmstrip frames and waveform tiles drawn inside clips. The worker thread
// "morvane-strips" renders them from each media's file (or its proxy) and posts them in batches to
// the UI thread, where two bounded caches keep them by key; the UI's strip handlers turn the
// visible stretch of a clip into rows of cached images and ask the worker only for keys neither
// cached nor already asked for.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "morvane/core/channel.hpp"
#include "morvane/core/image.hpp"
#include "morvane/core/shared_image.hpp"
#include "morvane/decoder/peaks.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/time.hpp"
#include "preview_project.hpp"
#include "timeline_activity.hpp"
#include "ui_globals.hpp"
#include "ui_post.hpp"

namespace morvane::desktop {

// --- What crosses between the threads -------------------------------------------------------

struct StripCommand {
    struct Register {
        models::MediaId media_id;
        std::filesystem::path path;
    };
    struct SwitchToProxy {
        models::MediaId media_id;
        std::filesystem::path proxy;
    };
    struct ClearProxies {};
    struct Filmstrip {
        models::MediaId media_id;
        std::vector<std::int64_t> times;  // source microseconds
    };
    struct Waveform {
        std::int32_t level = 0;
        models::MediaId media_id;
        std::vector<std::int64_t> starts;  // tile starts, source microseconds
    };
    std::variant<Register, SwitchToProxy, ClearProxies, Filmstrip, Waveform> kind;
};

using StripWorkerHandle = core::Sender<StripCommand>;

struct FilmstripFrame {
    std::int64_t time = 0;                 // as requested
    std::optional<core::RgbaImage> image;  // at most 256 x 128; none when it could not be made
};

struct WaveformTile {
    std::int64_t start = 0;                // as requested
    std::optional<core::RgbaImage> image;  // 256 x 112 when present
};

// --- Pure pieces ----------------------------------------------------------------------------

inline constexpr std::int32_t kMinStripLevel = -6;
inline constexpr std::int32_t kMaxStripLevel = 26;

// One second shifted left by the level, or right by minus the level (shift count modulo 64).
std::int64_t strip_step_us(std::int32_t level) noexcept;

// An unsigned decimal number with an optional leading "+"; none for anything else.
std::optional<models::MediaId> parse_media_id_text(std::string_view text) noexcept;

// W x H bars of the peaks over [start, start + span) seconds: W / 4 white bars at alpha 216, three
// pixels wide, mirrored about the middle row and at least two pixels tall; transparent where no
// peak lies.
core::RgbaImage render_waveform_tile(std::span<const float> peaks, double per_second, double start_s, double span_s,
                                     std::uint32_t width, std::uint32_t height);

// --- The UI-thread caches -------------------------------------------------------------------

struct StripTileRow {
    core::SharedImage image;  // empty when not cached yet
    float x = 0.0f;           // pixels from the clip's left edge
    float width = 0.0f;
};

// A run of frames or tiles of one media as a strip shows them.
struct StripRowRange {
    models::MediaId media;
    std::int64_t step_us = 1'000'000;
    std::int64_t first = 0;  // inclusive
    std::int64_t last = 0;   // inclusive
    double pixels_per_second = 0.0;
    double source_offset_s = 0.0;
    std::int32_t level = 0;  // waveforms only
};

struct StripRows {
    std::vector<StripTileRow> rows;     // one per index, in index order
    std::vector<std::int64_t> missing;  // times or tile starts not cached, ascending
};

struct MemoryCacheUsage {
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
    std::uint64_t files = 0;  // always 0 for a memory cache

    // Counts one entry of width x height x 4 bytes (an empty image 0); sums saturate.
    void add(const core::SharedImage& image) noexcept;

    bool operator==(const MemoryCacheUsage&) const = default;
};

struct StripCacheStats {
    MemoryCacheUsage filmstrips;
    MemoryCacheUsage waveforms;
};

// Everything runs on the UI thread, one operation at a time.
class StripTileCaches {
public:
    static constexpr std::size_t kTrimAbove = 1024;
    static constexpr std::size_t kKeepAfterTrim = 768;

    // Adds one to the clock and returns the new value.
    std::uint64_t next_stamp() noexcept { return ++tile_clock_; }
    std::uint64_t tile_clock() const noexcept { return tile_clock_; }

    StripRows filmstrip_rows(const StripRowRange& range, std::uint64_t stamp);
    StripRows waveform_rows(const StripRowRange& range, std::uint64_t stamp);

    // Marks the keys as asked for; keeps, in order, the ones that were not already.
    std::vector<std::int64_t> claim_filmstrip_times(models::MediaId media, std::span<const std::int64_t> times);
    std::vector<std::int64_t> claim_waveform_tiles(models::MediaId media, std::int32_t level,
                                                   std::span<const std::int64_t> starts);
    // Takes back claims whose request never reached the worker or was dropped by it, so they are
    // asked for again.
    void release_filmstrip_claims(models::MediaId media, std::span<const std::int64_t> times);
    void release_waveform_claims(models::MediaId media, std::int32_t level, std::span<const std::int64_t> starts);

    // A batch from the worker: stored under one new stamp (a frame without image as an empty
    // image, which stops it being asked for again), trimmed, and the strips told to look again.
    void apply_filmstrip_frames(models::MediaId media, std::vector<FilmstripFrame> frames,
                                const UiHandle<MediaTilesGlobal>& tiles);
    void apply_waveform_tiles(models::MediaId media, std::int32_t level, std::vector<WaveformTile> tiles_in,
                              const UiHandle<MediaTilesGlobal>& tiles);

    // Drops what the caches hold or await for a media whose file changed, so no strip shows the
    // old file's pictures.
    void forget_filmstrips(models::MediaId media);
    void forget_waveforms(models::MediaId media);

    bool filmstrip_cached(models::MediaId media, std::int64_t time) const;
    bool filmstrip_in_flight(models::MediaId media, std::int64_t time) const;
    bool waveform_in_flight(models::MediaId media, std::int64_t start, std::int32_t level) const;

    StripCacheStats stats() const;
    // The usage before clearing; the clock returns to 0 once both caches are empty.
    MemoryCacheUsage clear_filmstrip_cache();
    MemoryCacheUsage clear_waveform_cache();

private:
    struct Entry {
        core::SharedImage image;
        std::uint64_t stamp = 0;
    };
    using FilmKey = std::tuple<models::MediaId, std::int64_t>;
    using WaveKey = std::tuple<models::MediaId, std::int64_t, std::int32_t>;

    std::map<FilmKey, Entry> filmstrips_;
    std::map<WaveKey, Entry> waveforms_;
    std::set<FilmKey> filmstrips_in_flight_;
    std::set<WaveKey> waveforms_in_flight_;
    std::uint64_t tile_clock_ = 0;
};

// UI thread: the thread's own caches, made empty on first use.
StripTileCaches& strip_tile_caches();

// UI thread: raises `tiles_revision` by one (wrapping) when the handle upgrades.
void bump_tiles_revision(const UiHandle<MediaTilesGlobal>& tiles);

// One clip's strip as the UI's strip handlers describe it.
struct ClipStripView {
    std::string_view media_id_text;
    std::int64_t clip_frames = 0;  // the clip's length on the timeline
    models::Rational frame_rate;   // the timeline's
    double zoom = 0.0;             // pixels per frame
    double speed = 1.0;            // the clip's; only a positive normal number counts
    std::int64_t first_page = 0;   // first and last visible 256-pixel page of the clip
    std::int64_t last_page = 0;
    double source_offset_s = 0.0;  // the clip's in-point in its media
};

// UI thread: the rows of a clip's filmstrip (or waveform), asking the worker for the keys that
// are neither cached nor already asked for. Bad views give no rows and ask nothing.
std::vector<StripTileRow> filmstrip_strip(StripTileCaches& caches, const StripWorkerHandle& worker,
                                          const ClipStripView& view);
std::vector<StripTileRow> waveform_strip(StripTileCaches& caches, const StripWorkerHandle& worker,
                                         const ClipStripView& view);

// --- The worker -----------------------------------------------------------------------------

struct StripWorkerContext {
    std::shared_ptr<UiPost> ui;
    UiHandle<MediaTilesGlobal> tiles;
    std::shared_ptr<const TimelineActivity> activity;
    PreviewRendererFactory make_renderer = default_renderer_factory();
};

// The worker's own state; one thread, nothing shared.
class StripWorker {
public:
    StripWorker(core::Receiver<StripCommand> receiver, StripWorkerContext context);
    ~StripWorker();

    // Serves commands until every sender is gone. Worker thread.
    void run();

    // Registrations and proxy changes take effect at once; requests wait in the pending list.
    void triage(StripCommand command);
    // Serves the newest pending request; false when none waits.
    bool serve_newest();

    std::size_t pending_count() const noexcept { return pending_.size(); }

private:
    struct Scratch {
        models::Project project;
        models::Rational frame_rate;
        std::int64_t frame_count = 1;
    };

    void filmstrip(const StripCommand::Filmstrip& request);
    void waveform(const StripCommand::Waveform& request);
    std::optional<core::RgbaImage> render_frame(models::MediaId media, Scratch& scratch, std::int64_t time);
    const decoder::WaveformPeaks* peaks_for(models::MediaId media);
    // Tells the UI that the media's pictures (filmstrips, and waveforms too when `sound` is set)
    // came from a file that no longer stands behind it.
    void post_forget(models::MediaId media, bool sound);
    // Gives back the claims of requests that will never be served.
    void release_pending();

    core::Receiver<StripCommand> receiver_;
    StripWorkerContext context_;
    std::unique_ptr<render::Renderer> renderer_;
    std::map<models::MediaId, std::filesystem::path> registrations_;
    std::map<models::MediaId, std::filesystem::path> proxies_;
    std::map<models::MediaId, Scratch> scratch_;
    std::set<models::MediaId> filmstrip_failed_;
    std::map<models::MediaId, decoder::WaveformPeaks> peaks_;
    std::set<models::MediaId> waveform_failed_;
    std::vector<StripCommand> pending_;
};

// Starts "morvane-strips"; the handle, or the system's error text when the thread cannot start.
std::expected<StripWorkerHandle, std::string> spawn_strip_worker(StripWorkerContext context);

}  // namespace morvane::desktop
