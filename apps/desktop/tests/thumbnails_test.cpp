// Library thumbnails: the audio bar picture, the sampled frame, the worker on real media with a
// real renderer (oldest first, held back while playing), the UI-thread cache and rows, and the
// UI-thread calls through which the memory caches are measured and cleared.
#include "thumbnails.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "preview_test_support.hpp"

namespace morvane::desktop {
namespace {

using namespace testing;
using models::MediaId;

struct RecordingEditor final : EditorGlobal {
    std::vector<std::string> ids;
    std::vector<core::SharedImage> thumbnails;
    std::vector<int> writes;

    explicit RecordingEditor(std::vector<std::string> row_ids)
        : ids(std::move(row_ids)), thumbnails(ids.size()), writes(ids.size(), 0) {}
    std::size_t library_media_count() const override { return ids.size(); }
    std::string library_media_id(std::size_t row) const override { return ids[row]; }
    void set_library_media_thumbnail(std::size_t row, const core::SharedImage& image) override {
        thumbnails[row] = image;
        ++writes[row];
    }
};

// Columns of row `y` drawn in the bar colour.
std::vector<std::uint32_t> bar_columns(const core::RgbaImage& image, std::uint32_t y) {
    std::vector<std::uint32_t> columns;
    for (std::uint32_t x = 0; x < image.width; ++x) {
        if (image.pixel(x, y) == std::array<std::uint8_t, 4>{169, 192, 255, 255}) columns.push_back(x);
    }
    return columns;
}

TEST(AudioThumbnail, FortyBarsThreeWideCentredOnRowHundred) {
    const core::RgbaImage quiet = audio_thumbnail(std::vector<float>(40, 0.0f));
    ASSERT_EQ(quiet.width, 200u);
    ASSERT_EQ(quiet.height, 200u);
    EXPECT_EQ(quiet.pixel(0, 0), (std::array<std::uint8_t, 4>{42, 70, 200, 255}));
    const auto columns = bar_columns(quiet, 100);
    ASSERT_EQ(columns.size(), 120u);
    EXPECT_EQ((std::vector<std::uint32_t>(columns.begin(), columns.begin() + 4)),
              (std::vector<std::uint32_t>{1, 2, 3, 6}));
    EXPECT_EQ(bar_columns(quiet, 96).size(), 120u);
    EXPECT_EQ(bar_columns(quiet, 103).size(), 120u);
    EXPECT_TRUE(bar_columns(quiet, 95).empty());
    EXPECT_TRUE(bar_columns(quiet, 104).empty());

    const core::RgbaImage loud = audio_thumbnail(std::vector<float>(40, 3.0f));
    EXPECT_EQ(bar_columns(loud, 20).size(), 120u);
    EXPECT_EQ(bar_columns(loud, 179).size(), 120u);
    EXPECT_TRUE(bar_columns(loud, 19).empty());
    EXPECT_TRUE(bar_columns(loud, 180).empty());
}

TEST(ThumbnailSampleFrame, ThreeSecondsInButWithinATenthAndTheLastFrame) {
    struct Case {
        models::Rational rate;
        std::int64_t frames;
        std::int64_t expected;
    };
    for (const Case& c : {Case{{25, 1}, 250, 25}, Case{{30, 1}, 1800, 90}, Case{{24, 1}, 1, 0},
                          Case{{1000, 1}, 5000, 500}, Case{{0, 1}, 100, 0}, Case{{30000, 1001}, 100000, 89}}) {
        EXPECT_EQ(thumbnail_sample_frame(c.rate, c.frames), c.expected) << c.rate.num << "/" << c.rate.den;
    }
}

class ThumbnailTest : public ::testing::Test {
protected:
    void SetUp() override { thumbnail_cache().clear(); }

    core::ManualClock clock;
    std::shared_ptr<TimelineActivity> activity = std::make_shared<TimelineActivity>(clock);
    std::shared_ptr<RecordingUiLoop> ui = std::make_shared<RecordingUiLoop>();
    std::shared_ptr<RecordingEditor> editor =
        std::make_shared<RecordingEditor>(std::vector<std::string>{"1", "2", "1"});
    int renderer_failures = 0;
    int renderer_attempts = 0;

    ThumbnailWorkerContext context() {
        return ThumbnailWorkerContext{
            ui, UiHandle<EditorGlobal>::of(editor), activity,
            [this]() -> std::expected<std::unique_ptr<render::Renderer>, render::RenderError> {
                ++renderer_attempts;
                if (renderer_failures > 0) {
                    --renderer_failures;
                    return std::unexpected(render::RenderError::unsupported("no device here"));
                }
                return render::Renderer::create();
            }};
    }
    std::pair<core::Sender<ThumbnailRequest>, core::Receiver<ThumbnailRequest>> channel =
        core::channel<ThumbnailRequest>();
    ThumbnailWorker worker{std::move(channel.second), context()};

    core::RgbaImage cached(std::uint64_t id) {
        auto image = thumbnail_cache().get(MediaId{id});
        return image ? image->pixels() : core::RgbaImage{};
    }
};

TEST_F(ThumbnailTest, PicturesOfVideoStillAndSoundReachTheCacheAndEveryMatchingRow) {
    worker.serve({colour_video("red", "320x180"), MediaId{1}, ThumbnailKind::Video});
    worker.serve({still_picture("blue", "512x128"), MediaId{2}, ThumbnailKind::Image});
    worker.serve({tone(), MediaId{3}, ThumbnailKind::Audio});
    ui->run_pending();

    const core::RgbaImage video = cached(1);
    ASSERT_EQ(video.width, 256u);
    ASSERT_EQ(video.height, 144u);
    EXPECT_GT(video.pixel(128, 72)[0], 200);
    // The automatic canvas leaves stills out of its size, so a still shows on the default 16:9
    // canvas.
    const core::RgbaImage still = cached(2);
    ASSERT_EQ(still.width, 256u);
    ASSERT_EQ(still.height, 144u);
    EXPECT_GT(still.pixel(128, 72)[2], 200);
    EXPECT_EQ(cached(3).width, 200u);

    // Rows 0 and 2 carry media 1 and share its cached picture; row 1 got media 2's.
    EXPECT_EQ(editor->thumbnails[0].image, thumbnail_cache().get(MediaId{1})->image);
    EXPECT_EQ(editor->thumbnails[2].image, thumbnail_cache().get(MediaId{1})->image);
    EXPECT_EQ(editor->writes, (std::vector<int>{1, 1, 1}));
}

TEST_F(ThumbnailTest, FailuresAreLoggedAndDeliverNothing) {
    CapturedLog log("morvane_desktop::thumbnails");
    worker.serve({colour_video("red"), MediaId{4}, ThumbnailKind::Audio});  // a video without sound
    worker.serve({media_dir().path() / "absent.mp4", MediaId{5}, ThumbnailKind::Video});
    EXPECT_EQ(ui->queued(), 0u);
    EXPECT_EQ(log.count("thumbnail failed: "), 2u);
    EXPECT_EQ(log.count("media_id=4 path="), 1u);
}

TEST_F(ThumbnailTest, ARendererThatCannotBeMadeIsTriedAgainByTheNextRequest) {
    CapturedLog log("morvane_desktop::thumbnails");
    renderer_failures = 1;
    worker.serve({colour_video("red"), MediaId{1}, ThumbnailKind::Video});
    worker.serve({tone(), MediaId{3}, ThumbnailKind::Audio});  // needs no renderer
    worker.serve({colour_video("red"), MediaId{1}, ThumbnailKind::Video});
    worker.serve({colour_video("blue"), MediaId{2}, ThumbnailKind::Video});
    EXPECT_EQ(log.count("thumbnail failed: unsupported: no device here media_id=1"), 1u);
    EXPECT_EQ(renderer_attempts, 2);  // the renderer made by the second try is kept
    EXPECT_EQ(ui->run_pending(), 3u);
}

TEST_F(ThumbnailTest, WithoutTheEditorOnlyTheCacheIsFilledAndEvictionLeavesRows) {
    auto handle = UiHandle<EditorGlobal>::of(editor);
    editor.reset();
    apply_thumbnail({core::RgbaImage::make(2, 2), handle, MediaId{1}});
    EXPECT_EQ(cached(1).width, 2u);
    evict_thumbnail(*ui, MediaId{1});
    EXPECT_EQ(cached(1).width, 2u);  // only on the UI loop
    ui->run_pending();
    EXPECT_FALSE(thumbnail_cache().get(MediaId{1}));

    CapturedLog log("morvane_desktop::thumbnails");
    ui->close();
    evict_thumbnail(*ui, MediaId{9});
    EXPECT_EQ(log.count("failed to evict thumbnail on delete: event loop closed media_id=9"), 1u);
}

TEST_F(ThumbnailTest, TheWorkerServesOldestFirstOnceTheGateOpens) {
    thumbnail_cache().clear();
    activity->set_playing(true);
    auto handle = spawn_thumbnail_worker(context());
    ASSERT_TRUE(handle.has_value());
    handle->send({tone(1), MediaId{11}, ThumbnailKind::Audio});
    handle->send({tone(2), MediaId{12}, ThumbnailKind::Audio});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ui->queued(), 0u);
    handle->send({tone(1), MediaId{13}, ThumbnailKind::Audio});
    activity->set_playing(false);
    for (int i = 0; i < 2000 && ui->queued() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(ui->run_one());
    EXPECT_TRUE(thumbnail_cache().get(MediaId{11}));
    EXPECT_FALSE(thumbnail_cache().get(MediaId{12}));
    ASSERT_TRUE(ui->run_one());
    EXPECT_TRUE(thumbnail_cache().get(MediaId{12}));
    ASSERT_TRUE(ui->run_one());
    EXPECT_TRUE(thumbnail_cache().get(MediaId{13}));
}

TEST_F(ThumbnailTest, ARequestSentBeforeTheLastHandleGoesIsServedOnlyWhileTheGateIsOpen) {
    {
        auto open = spawn_thumbnail_worker(context());
        ASSERT_TRUE(open.has_value());
        open->send({tone(1), MediaId{21}, ThumbnailKind::Audio});
    }
    for (int i = 0; i < 2000 && ui->queued() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ui->run_pending(), 1u);

    activity->set_playing(true);
    CapturedLog log("morvane_desktop::thumbnails");
    {
        auto closed = spawn_thumbnail_worker(context());
        ASSERT_TRUE(closed.has_value());
        closed->send({tone(1), MediaId{22}, ThumbnailKind::Audio});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    activity->set_playing(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ui->queued(), 0u);
    EXPECT_EQ(log.count("media_id=22"), 0u);
}

// --- UI-thread calls ---

struct RecordingSettings final : SettingsGlobal {
    std::vector<std::string> calls;
    std::vector<CacheRow> rows;
    void set_cache_busy(const std::string& v) override { calls.push_back("busy=" + v); }
    void set_cache_rows(const std::vector<CacheRow>& r) override {
        rows = r;
        calls.push_back("rows");
    }
    void set_cache_status(const std::string& v) override { calls.push_back("status=" + v); }
    void set_cache_error(const std::string& v) override { calls.push_back("error=" + v); }
};

struct RecordingWindow final : UiWindow {
    RecordingSettings state;
    SettingsGlobal& settings() override { return state; }
};

class UiCalls : public ::testing::Test {
protected:
    void SetUp() override {
        thumbnail_cache().clear();
        strip_tile_caches().clear_filmstrip_cache();
        strip_tile_caches().clear_waveform_cache();
        thumbnail_cache().insert(MediaId{1}, core::SharedImage::make(core::RgbaImage::make(10, 5)));
    }
    RecordingUiLoop ui;
    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
    UiHandle<UiWindow> handle = UiHandle<UiWindow>::of(window);

    UiCallReply call(MemoryCacheCall operation) {
        auto pending = post_memory_cache_call(ui, handle, operation);
        EXPECT_TRUE(pending.has_value());
        ui.run_pending();
        return pending->wait_until(clock.now(), clock).value();
    }
    core::ManualClock clock;
};

TEST_F(UiCalls, ClearingTwiceRepliesTheRealUsageThenNothing) {
    EXPECT_EQ(call(MemoryCacheCall::ReadAll),
              UiCallReply(std::vector<MemoryCacheUsage>{{200, 1, 0}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(call(MemoryCacheCall::ClearLibraryThumbnails), UiCallReply(std::vector<MemoryCacheUsage>{{200, 1, 0}}));
    EXPECT_EQ(call(MemoryCacheCall::ClearLibraryThumbnails), UiCallReply(std::vector<MemoryCacheUsage>{{0, 0, 0}}));
}

TEST_F(UiCalls, ACallItsCallerGaveUpOnDoesNothing) {
    auto pending = post_memory_cache_call(ui, handle, MemoryCacheCall::ClearLibraryThumbnails);
    ASSERT_TRUE(pending.has_value());
    EXPECT_FALSE(pending->wait_until(clock.now() + std::chrono::milliseconds(100), clock).has_value());
    ui.run_pending();
    EXPECT_TRUE(thumbnail_cache().get(MediaId{1}));
}

TEST_F(UiCalls, AClosedWindowOrAnotherThreadRepliesThatTheWindowIsClosed) {
    const UiCallReply closed = std::unexpected(std::string("the Morvane window is closed"));
    window.reset();
    EXPECT_EQ(call(MemoryCacheCall::ClearLibraryThumbnails), closed);
    EXPECT_TRUE(thumbnail_cache().get(MediaId{1}));

    auto alive = std::make_shared<RecordingWindow>();
    auto pending = post_memory_cache_call(ui, UiHandle<UiWindow>::of(alive), MemoryCacheCall::ReadAll);
    std::thread([&] { ui.run_pending(); }).join();
    EXPECT_EQ(pending->wait_until(clock.now(), clock), closed);
}

TEST_F(UiCalls, AnEventLoopThatEndedRefusesTheCall) {
    ui.close();
    auto pending = post_memory_cache_call(ui, handle, MemoryCacheCall::ReadAll);
    ASSERT_FALSE(pending.has_value());
    EXPECT_EQ(pending.error(), "the Morvane event loop is unavailable");
}

}  // namespace
}  // namespace morvane::desktop
