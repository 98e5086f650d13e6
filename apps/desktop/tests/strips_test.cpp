// Timeline strips: the waveform tile raster, the strip geometry and the UI-thread caches with
// their claims and trims, and the strip worker rendering real media with a real renderer, its
// registrations, proxy switches, failure marks and the hold-back gate.
#include "strips.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "preview_test_support.hpp"

namespace morvane::desktop {
namespace {

using namespace testing;
using models::MediaId;

// Rows (top to bottom) where column x is drawn.
std::vector<std::uint32_t> drawn_rows(const core::RgbaImage& image, std::uint32_t x) {
    std::vector<std::uint32_t> rows;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        if (image.pixel(x, y)[3] != 0) rows.push_back(y);
    }
    return rows;
}

TEST(WaveformTile, BarsFollowThePeaksMirroredAboutTheMiddle) {
    // 100 peaks per second over one second: bar i covers peaks of [i/64 s, (i+1)/64 s).
    std::vector<float> peaks(100, 0.0f);
    peaks[50] = 1.0f;           // bar 32 covers peaks 50..52
    peaks[98] = std::nanf("");  // skipped
    peaks[99] = -3.0f;          // never counts
    const core::RgbaImage tile = render_waveform_tile(peaks, 100.0, 0.0, 1.0, 256, 112);
    ASSERT_EQ(tile.width, 256u);
    ASSERT_EQ(tile.height, 112u);
    EXPECT_EQ(drawn_rows(tile, 0), (std::vector<std::uint32_t>{55, 56}));  // a silent bar is still 2 pixels
    EXPECT_EQ(tile.pixel(0, 55), (std::array<std::uint8_t, 4>{255, 255, 255, 216}));
    EXPECT_TRUE(drawn_rows(tile, 3).empty());  // the gap between bars
    const auto loud = drawn_rows(tile, 4 * 32 + 1);
    ASSERT_FALSE(loud.empty());
    EXPECT_EQ(loud.front(), 2u);
    EXPECT_EQ(loud.back(), 109u);
    EXPECT_EQ(drawn_rows(tile, 4 * 63), (std::vector<std::uint32_t>{55, 56}));
}

TEST(WaveformTile, NothingIsDrawnPastTheLastPeakOrWithoutAResolution) {
    const std::vector<float> peaks(100, 1.0f);
    const core::RgbaImage blank = core::RgbaImage::make(256, 112);
    EXPECT_EQ(render_waveform_tile(peaks, 100.0, 5.0, 1.0, 256, 112), blank);
    EXPECT_EQ(render_waveform_tile(peaks, 0.0, 0.0, 1.0, 256, 112), blank);
    EXPECT_EQ(render_waveform_tile(peaks, 100.0, 0.0, 0.0, 256, 112), blank);
    EXPECT_EQ(render_waveform_tile({}, 100.0, 0.0, 1.0, 256, 112), blank);
    // Half a second of peaks in a one-second tile: the second half stays transparent.
    const core::RgbaImage half = render_waveform_tile(std::vector<float>(50, 1.0f), 100.0, 0.0, 1.0, 256, 112);
    EXPECT_FALSE(drawn_rows(half, 4 * 31).empty());
    EXPECT_TRUE(drawn_rows(half, 4 * 33).empty());
}

TEST(StripGeometry, LevelsStepsAndMediaIdTexts) {
    EXPECT_EQ(strip_step_us(0), 1'000'000);
    EXPECT_EQ(strip_step_us(-6), 15'625);
    EXPECT_EQ(strip_step_us(26), std::int64_t{1'000'000} << 26);

    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> id;
    };
    for (const Case& c : {Case{"+42", 42}, Case{"42", 42}, Case{"-42", {}}, Case{"+", {}}, Case{"", {}},
                          Case{"4 2", {}}, Case{"99999999999999999999", {}}}) {
        const auto parsed = parse_media_id_text(c.text);
        ASSERT_EQ(parsed.has_value(), c.id.has_value()) << c.text;
        if (c.id) {
            EXPECT_EQ(parsed->value, *c.id) << c.text;
        }
    }
}

class StripCaches : public ::testing::Test {
protected:
    StripTileCaches caches;
    std::shared_ptr<RecordingTiles> tiles = std::make_shared<RecordingTiles>();
    UiHandle<MediaTilesGlobal> handle = UiHandle<MediaTilesGlobal>::of(tiles);
    MediaId media{7};

    StripRowRange range(std::int64_t first, std::int64_t last, double offset = 0.0) const {
        return StripRowRange{media, 1'000'000, first, last, 64.0, offset, 0};
    }
    static std::vector<FilmstripFrame> frames(std::initializer_list<std::int64_t> times, bool with_image = true) {
        std::vector<FilmstripFrame> out;
        for (const auto t : times) {
            out.push_back({t, with_image ? std::optional(core::RgbaImage::make(4, 2)) : std::nullopt});
        }
        return out;
    }
};

TEST_F(StripCaches, RowsShowCachedImagesAndListTheMissingKeys) {
    caches.apply_filmstrip_frames(media, frames({1'000'000}), handle);
    EXPECT_EQ(tiles->revision, 1);
    const StripRows rows = caches.filmstrip_rows(range(0, 2, 0.5), caches.next_stamp());
    ASSERT_EQ(rows.rows.size(), 3u);
    EXPECT_EQ(rows.missing, (std::vector<std::int64_t>{0, 2'000'000}));
    EXPECT_TRUE(rows.rows[0].image.pixels().empty());
    EXPECT_EQ(rows.rows[1].image.pixels().width, 4u);
    EXPECT_FLOAT_EQ(rows.rows[0].x, -32.0f);  // the in-point lies inside the first spacing
    EXPECT_FLOAT_EQ(rows.rows[2].x, 96.0f);
    EXPECT_FLOAT_EQ(rows.rows[1].width, 64.0f);
}

TEST_F(StripCaches, EachKeyIsClaimedOnceUntilItsDeliveryEvenWithoutAnImage) {
    EXPECT_EQ(caches.claim_filmstrip_times(media, std::vector<std::int64_t>{0, 1'000'000}).size(), 2u);
    EXPECT_EQ(caches.claim_filmstrip_times(media, std::vector<std::int64_t>{1'000'000, 2'000'000}),
              (std::vector<std::int64_t>{2'000'000}));
    caches.apply_filmstrip_frames(media, frames({0, 1'000'000, 2'000'000}, false), handle);
    EXPECT_FALSE(caches.filmstrip_in_flight(media, 0));
    const StripRows rows = caches.filmstrip_rows(range(0, 2), caches.next_stamp());
    EXPECT_TRUE(rows.missing.empty());  // an empty image is not asked for again
    EXPECT_TRUE(rows.rows[0].image.pixels().empty());
}

TEST_F(StripCaches, WaveformLevelsAreSeparateKeys) {
    caches.claim_waveform_tiles(media, 0, std::vector<std::int64_t>{0});
    EXPECT_EQ(caches.claim_waveform_tiles(media, 1, std::vector<std::int64_t>{0}).size(), 1u);
    std::vector<WaveformTile> tile;
    tile.push_back({0, core::RgbaImage::make(256, 112)});
    caches.apply_waveform_tiles(media, 0, std::move(tile), handle);
    EXPECT_FALSE(caches.waveform_in_flight(media, 0, 0));
    EXPECT_TRUE(caches.waveform_in_flight(media, 0, 1));
    EXPECT_EQ(caches.stats().waveforms, (MemoryCacheUsage{256u * 112 * 4, 1, 0}));
}

TEST_F(StripCaches, PassingTheBoundKeepsTheMostRecentlyUsed) {
    for (std::int64_t i = 0; i < 1024; ++i) caches.apply_filmstrip_frames(media, frames({i}), handle);
    EXPECT_EQ(caches.stats().filmstrips.entries, 1024u);
    // Key 0 is used again, so it is among the newest when the 1025th entry arrives.
    caches.filmstrip_rows(range(0, 0), caches.next_stamp());
    caches.apply_filmstrip_frames(media, frames({5000}), handle);
    EXPECT_EQ(caches.stats().filmstrips.entries, 768u);
    EXPECT_TRUE(caches.filmstrip_cached(media, 0));
    EXPECT_TRUE(caches.filmstrip_cached(media, 5000));
    EXPECT_FALSE(caches.filmstrip_cached(media, 1));
    EXPECT_FALSE(caches.filmstrip_cached(media, 257));
    EXPECT_TRUE(caches.filmstrip_cached(media, 258));
}

TEST_F(StripCaches, ClearingReportsTheUsageAndResetsTheClockOnlyWhenBothAreEmpty) {
    caches.apply_filmstrip_frames(media, frames({0, 1}), handle);
    std::vector<WaveformTile> tile;
    tile.push_back({0, std::nullopt});
    caches.apply_waveform_tiles(media, 0, std::move(tile), handle);
    caches.claim_filmstrip_times(media, std::vector<std::int64_t>{9});
    EXPECT_EQ(caches.clear_filmstrip_cache(), (MemoryCacheUsage{2 * 4 * 2 * 4, 2, 0}));
    EXPECT_FALSE(caches.filmstrip_in_flight(media, 9));
    EXPECT_EQ(caches.tile_clock(), 2u);
    EXPECT_EQ(caches.clear_waveform_cache(), (MemoryCacheUsage{0, 1, 0}));
    EXPECT_EQ(caches.tile_clock(), 0u);
}

TEST_F(StripCaches, ADeliveryWhoseGlobalIsGoneStillFillsTheCache) {
    tiles.reset();
    caches.apply_filmstrip_frames(media, frames({0}), handle);
    EXPECT_TRUE(caches.filmstrip_cached(media, 0));
}

// --- The strip handlers ---

class StripHandlers : public ::testing::Test {
protected:
    StripTileCaches caches;
    std::pair<core::Sender<StripCommand>, core::Receiver<StripCommand>> channel = core::channel<StripCommand>();

    // 24 frames per second at 4 pixels per frame: 96 pixels per second, so filmstrip frames are
    // one second (96 px) apart and waveform tiles two seconds (192 px).
    static ClipStripView view(std::string_view id = "+42") {
        return ClipStripView{id, 240, {24, 1}, 4.0, 1.0, 0, 0, 0.0};
    }
    std::vector<StripCommand> sent() {
        std::vector<StripCommand> out;
        for (;;) {
            auto next = channel.second.try_recv();
            auto* command = std::get_if<StripCommand>(&next);
            if (command == nullptr) return out;
            out.push_back(std::move(*command));
        }
    }
};

TEST_F(StripHandlers, AskForTheMissingFramesOnceWithAFrameOfMarginEachSide) {
    const auto rows = filmstrip_strip(caches, channel.first, view());
    // Pixels 0 to 256 + 96 show seconds 0 to 3.67: frames 0..3.
    ASSERT_EQ(rows.size(), 4u);
    auto requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    const auto& film = std::get<StripCommand::Filmstrip>(requests[0].kind);
    EXPECT_EQ(film.media_id, MediaId{42});
    EXPECT_EQ(film.times, (std::vector<std::int64_t>{0, 1'000'000, 2'000'000, 3'000'000}));
    // A second strip of the same media over the same stretch asks for nothing more.
    EXPECT_EQ(filmstrip_strip(caches, channel.first, view("42")).size(), 4u);
    EXPECT_TRUE(sent().empty());

    const auto waves = waveform_strip(caches, channel.first, view());
    ASSERT_EQ(waves.size(), 3u);  // two-second tiles over 0 to 448 pixels
    requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    const auto& wave = std::get<StripCommand::Waveform>(requests[0].kind);
    EXPECT_EQ(wave.level, 1);
    EXPECT_EQ(wave.starts, (std::vector<std::int64_t>{0, 2'000'000, 4'000'000}));
}

TEST_F(StripHandlers, BadViewsGiveAnEmptyStripAndAskNothing) {
    for (const std::string_view id : {"-42", "+", ""}) {
        EXPECT_TRUE(filmstrip_strip(caches, channel.first, view(id)).empty()) << id;
    }
    ClipStripView zoomless = view();
    zoomless.zoom = 0.0;
    EXPECT_TRUE(filmstrip_strip(caches, channel.first, zoomless).empty());
    ClipStripView past_end = view();
    past_end.first_page = 10;
    past_end.last_page = 10;
    EXPECT_TRUE(waveform_strip(caches, channel.first, past_end).empty());
    ClipStripView bad_rate = view();
    bad_rate.frame_rate = {0, 1};
    EXPECT_TRUE(filmstrip_strip(caches, channel.first, bad_rate).empty());
    EXPECT_TRUE(sent().empty());
    // A speed that is not a positive normal number counts as 1.
    ClipStripView nan_speed = view();
    nan_speed.speed = std::nan("");
    EXPECT_EQ(filmstrip_strip(caches, channel.first, nan_speed).size(), 4u);
}

TEST_F(StripHandlers, KeysOfARequestTheWorkerNeverGotAreAskedForAgain) {
    { auto gone = std::move(channel.second); }
    EXPECT_EQ(filmstrip_strip(caches, channel.first, view()).size(), 4u);
    EXPECT_FALSE(caches.filmstrip_in_flight(MediaId{42}, 0));
}

// --- The worker ---

class StripWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        strip_tile_caches().clear_filmstrip_cache();
        strip_tile_caches().clear_waveform_cache();
    }

    core::ManualClock clock;
    std::shared_ptr<TimelineActivity> activity = std::make_shared<TimelineActivity>(clock);
    std::shared_ptr<RecordingUiLoop> ui = std::make_shared<RecordingUiLoop>();
    std::shared_ptr<RecordingTiles> tiles = std::make_shared<RecordingTiles>();
    int renderer_failures = 0;  // how many renderer creations fail before they succeed

    StripWorkerContext context() {
        return StripWorkerContext{ui, UiHandle<MediaTilesGlobal>::of(tiles), activity,
                                  [this]() -> std::expected<std::unique_ptr<render::Renderer>, render::RenderError> {
                                      if (renderer_failures > 0) {
                                          --renderer_failures;
                                          return std::unexpected(render::RenderError::unsupported("no device here"));
                                      }
                                      return render::Renderer::create();
                                  }};
    }
    std::pair<core::Sender<StripCommand>, core::Receiver<StripCommand>> channel = core::channel<StripCommand>();
    StripWorker worker{std::move(channel.second), context()};

    static StripCommand reg(std::uint64_t id, const std::string& path) {
        return StripCommand{StripCommand::Register{MediaId{id}, path}};
    }
    static StripCommand film(std::uint64_t id, std::vector<std::int64_t> times) {
        return StripCommand{StripCommand::Filmstrip{MediaId{id}, std::move(times)}};
    }
    static StripCommand wave(std::uint64_t id, std::vector<std::int64_t> starts, std::int32_t level = 0) {
        return StripCommand{StripCommand::Waveform{level, MediaId{id}, std::move(starts)}};
    }
    void serve(StripCommand request) {
        worker.triage(std::move(request));
        ASSERT_TRUE(worker.serve_newest());
        ui->run_pending();
    }
    const core::RgbaImage& cached_frame(std::uint64_t id, std::int64_t time) {
        StripRowRange range{MediaId{id}, 1, time, time, 1.0, 0.0, 0};
        static StripRows rows;
        rows = strip_tile_caches().filmstrip_rows(range, strip_tile_caches().next_stamp());
        return rows.rows[0].image.pixels();
    }
};

TEST_F(StripWorkerTest, FramesAreRenderedInTimeOrderFromTheRegisteredFile) {
    worker.triage(reg(1, colour_video("red")));
    serve(film(1, {3'000'000, 1'000'000, 1'000'000, -5}));
    for (const std::int64_t t : {std::int64_t{-5}, std::int64_t{1'000'000}, std::int64_t{3'000'000}}) {
        const core::RgbaImage& frame = cached_frame(1, t);
        ASSERT_EQ(frame.width, 64u) << t;
        ASSERT_EQ(frame.height, 36u);
        const auto p = frame.pixel(32, 18);
        EXPECT_GT(p[0], 200) << t;
        EXPECT_LT(p[1], 60) << t;
    }
    EXPECT_EQ(tiles->revision, 1);
}

TEST_F(StripWorkerTest, UnreadableAndUnregisteredMediaAreMarkedAndNotRetried) {
    CapturedLog log("morvane_desktop::strips");
    serve(film(5, {0}));
    serve(film(5, {1'000'000}));
    EXPECT_EQ(log.count("filmstrip request for unregistered media media_id=5"), 1u);
    EXPECT_TRUE(strip_tile_caches().filmstrip_cached(MediaId{5}, 1'000'000));
    EXPECT_TRUE(cached_frame(5, 0).empty());

    worker.triage(reg(6, (media_dir().path() / "missing.mp4").string()));
    serve(film(6, {0}));
    serve(film(6, {0}));
    EXPECT_EQ(log.count("filmstrip source open failed: "), 1u);

    serve(wave(7, {0}));
    EXPECT_EQ(log.count("waveform request for unregistered media media_id=7"), 1u);
}

TEST_F(StripWorkerTest, ARendererThatCannotBeMadeMarksOnlyThatMediaAndIsTriedAgain) {
    CapturedLog log("morvane_desktop::strips");
    renderer_failures = 1;
    worker.triage(reg(1, colour_video("red")));
    worker.triage(reg(2, colour_video("blue")));
    serve(film(1, {0, 1'000'000}));
    EXPECT_EQ(log.count("strip renderer init failed: unsupported: no device here"), 1u);
    EXPECT_TRUE(cached_frame(1, 1'000'000).empty());
    serve(film(2, {0}));
    EXPECT_EQ(cached_frame(2, 0).width, 64u);
}

TEST_F(StripWorkerTest, ARelinkDropsTheOldFilesPicturesAndTheirPendingKeys) {
    worker.triage(reg(1, colour_video("red")));
    serve(film(1, {0}));
    worker.triage(reg(1, colour_video("red")));  // the same file: nothing changes
    ui->run_pending();
    EXPECT_TRUE(strip_tile_caches().filmstrip_cached(MediaId{1}, 0));

    strip_tile_caches().claim_filmstrip_times(MediaId{1}, std::vector<std::int64_t>{2'000'000});
    worker.triage(reg(1, colour_video("blue")));
    ui->run_pending();
    EXPECT_FALSE(strip_tile_caches().filmstrip_cached(MediaId{1}, 0));
    EXPECT_FALSE(strip_tile_caches().filmstrip_in_flight(MediaId{1}, 2'000'000));
    serve(film(1, {0}));
    EXPECT_GT(cached_frame(1, 0).pixel(32, 18)[2], 200);  // blue now
}

TEST_F(StripWorkerTest, AProxySwitchRedrawsFilmstripsButKeepsTheSourceWaveform) {
    worker.triage(reg(1, tone()));
    serve(wave(1, {0}));
    worker.triage(reg(2, colour_video("red")));
    serve(film(2, {0}));
    worker.triage(StripCommand{StripCommand::SwitchToProxy{MediaId{2}, colour_video("green")}});
    worker.triage(StripCommand{StripCommand::SwitchToProxy{MediaId{1}, colour_video("green")}});
    ui->run_pending();
    EXPECT_FALSE(strip_tile_caches().filmstrip_cached(MediaId{2}, 0));
    EXPECT_EQ(strip_tile_caches().stats().waveforms.entries, 1u);
    serve(film(2, {0}));
    EXPECT_GT(cached_frame(2, 0).pixel(32, 18)[1], 100);  // the proxy's green
    serve(wave(1, {1'000'000}));                          // still the tone's peaks
    EXPECT_EQ(strip_tile_caches().stats().waveforms.entries, 2u);

    CapturedLog log("morvane_desktop::strips");
    worker.triage(StripCommand{StripCommand::ClearProxies{}});
    EXPECT_EQ(log.count("strip worker cleared proxy substitutions and scratch decode state proxy_count=2"), 1u);
    ui->run_pending();
    serve(film(2, {0}));
    EXPECT_GT(cached_frame(2, 0).pixel(32, 18)[0], 200);  // the source's red again
}

TEST_F(StripWorkerTest, WaveformTilesComeFromTheSourcesPeaks) {
    CapturedLog log("morvane_desktop::strips");
    worker.triage(reg(1, tone(2)));
    serve(wave(1, {0, 5'000'000}));
    serve(wave(1, {1'000'000}, -1));
    EXPECT_EQ(log.count("computed audio peak file media_id=1 peaks=200 per_second=100"), 1u);
    StripRowRange range{MediaId{1}, 5'000'000, 0, 1, 1.0, 0.0, 0};
    const StripRows rows = strip_tile_caches().waveform_rows(range, strip_tile_caches().next_stamp());
    ASSERT_EQ(rows.rows.size(), 2u);
    const core::RgbaImage& loud = rows.rows[0].image.pixels();
    ASSERT_EQ(loud.width, 256u);
    EXPECT_LE(drawn_rows(loud, 0).front(), 3u);  // a full-scale tone: 16-bit samples peak just below 1
    EXPECT_GE(drawn_rows(loud, 0).back(), 108u);
    EXPECT_EQ(rows.rows[1].image.pixels(), core::RgbaImage::make(256, 112));  // after the end: transparent
}

TEST(StripWorkerThread, HoldsRequestsWhilePlayingButAppliesRegistrationsAndServesNewestFirst) {
    StripTileCaches& caches = strip_tile_caches();
    caches.clear_filmstrip_cache();
    core::ManualClock clock;
    auto activity = std::make_shared<TimelineActivity>(clock);
    auto ui = std::make_shared<RecordingUiLoop>();
    auto tiles = std::make_shared<RecordingTiles>();
    CapturedLog log("morvane_desktop::strips");
    activity->set_playing(true);
    auto handle = spawn_strip_worker(StripWorkerContext{ui, UiHandle<MediaTilesGlobal>::of(tiles), activity});
    ASSERT_TRUE(handle.has_value());
    handle->send(StripCommand{StripCommand::Filmstrip{MediaId{1}, {0}}});
    handle->send(StripCommand{StripCommand::Filmstrip{MediaId{2}, {0}}});
    handle->send(StripCommand{StripCommand::Register{MediaId{1}, colour_video("red")}});
    handle->send(StripCommand{StripCommand::Register{MediaId{2}, colour_video("blue")}});
    const auto waited = [&](auto done) {
        for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    ASSERT_TRUE(waited([&] { return log.count("strip worker registered media") == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ui->queued(), 0u);

    activity->stamp_seek();
    activity->set_playing(false);  // the seek keeps the gate closed for 500 ms more of the clock
    ASSERT_TRUE(waited([&] { return ui->queued() == 2; }));
    EXPECT_GE(activity->elapsed_ms(), activity->last_seek_ms() + 500);
    // The deliveries arrive newest request first: media 2, then media 1.
    ASSERT_TRUE(ui->run_one());
    EXPECT_TRUE(caches.filmstrip_cached(MediaId{2}, 0));
    EXPECT_FALSE(caches.filmstrip_cached(MediaId{1}, 0));
    ASSERT_TRUE(ui->run_one());
    EXPECT_TRUE(caches.filmstrip_cached(MediaId{1}, 0));
    EXPECT_EQ(tiles->revision, 2);
}

TEST(StripWorkerThread, AWorkerThatEndsWithRequestsWaitingGivesTheirKeysBack) {
    StripTileCaches& caches = strip_tile_caches();
    caches.clear_filmstrip_cache();
    core::ManualClock clock;
    auto activity = std::make_shared<TimelineActivity>(clock);
    activity->set_playing(true);
    auto ui = std::make_shared<RecordingUiLoop>();
    auto tiles = std::make_shared<RecordingTiles>();
    {
        auto handle = spawn_strip_worker(StripWorkerContext{ui, UiHandle<MediaTilesGlobal>::of(tiles), activity});
        ASSERT_TRUE(handle.has_value());
        ClipStripView view{"3", 240, {24, 1}, 4.0, 1.0, 0, 0, 0.0};
        filmstrip_strip(caches, *handle, view);
        EXPECT_TRUE(caches.filmstrip_in_flight(MediaId{3}, 0));
    }
    for (int i = 0; i < 2000 && ui->queued() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ui->run_pending();
    EXPECT_FALSE(caches.filmstrip_in_flight(MediaId{3}, 0));
    EXPECT_TRUE(caches.filmstrip_rows(StripRowRange{MediaId{3}, 1'000'000, 0, 0, 64.0, 0.0, 0}, 1).missing.size() == 1);
}

}  // namespace
}  // namespace morvane::desktop
