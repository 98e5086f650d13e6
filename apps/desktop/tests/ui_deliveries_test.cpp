// Deliveries on the UI thread: the preview frame shared with the preview, the export state with
// its limits, and cache-operation results that only the latest operation may apply.
#include "ui_deliveries.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace morvane::desktop {
namespace {

struct RecordingPreview final : PreviewGlobal {
    core::SharedImage frame;
    void set_frame_image(const core::SharedImage& image) override { frame = image; }
};

struct RecordingExport final : ExportGlobal {
    std::vector<std::string> calls;
    std::int32_t done = -1, total = -1;
    float progress = -1.0f;
    void set_exporting(bool v) override { calls.push_back(v ? "exporting" : "idle"); }
    void set_frames_done(std::int32_t v) override { done = v, calls.push_back("done"); }
    void set_frames_total(std::int32_t v) override { total = v, calls.push_back("total"); }
    void set_progress(float v) override { progress = v, calls.push_back("progress"); }
    void set_succeeded(bool) override { calls.push_back("succeeded"); }
    void set_failed(bool) override { calls.push_back("failed"); }
    void set_message(const std::string& m) override { calls.push_back("message=" + m); }
};

struct RecordingSettings final : SettingsGlobal {
    std::vector<std::string> calls;
    std::vector<CacheRow> rows{CacheRow{"proxies", "3 files", "disk", "Proxies", "/c/proxies", "1 MB", true, true}};
    void set_cache_busy(const std::string& v) override { calls.push_back("busy=" + v); }
    void set_cache_rows(const std::vector<CacheRow>& r) override { rows = r, calls.push_back("rows"); }
    void set_cache_status(const std::string& v) override { calls.push_back("status=" + v); }
    void set_cache_error(const std::string& v) override { calls.push_back("error=" + v); }
};

struct RecordingWindow final : UiWindow {
    RecordingSettings state;
    SettingsGlobal& settings() override { return state; }
};

TEST(UiDeliveries, ThePreviewFrameIsSharedNotCopied) {
    auto preview = std::make_shared<RecordingPreview>();
    const core::SharedImage frame = core::SharedImage::make(core::RgbaImage::make(8, 8));
    apply_preview_frame({UiHandle<PreviewGlobal>::of(preview), frame});
    EXPECT_EQ(preview->frame.image, frame.image);

    const core::SharedImage other = core::SharedImage::make(core::RgbaImage::make(2, 2));
    const auto handle = UiHandle<PreviewGlobal>::of(preview);
    std::thread([&] { apply_preview_frame({handle, other}); }).join();  // not the UI thread
    EXPECT_EQ(preview->frame.image, frame.image);
}

TEST(UiDeliveries, ExportStateIsWrittenInOrderWithinItsLimits) {
    struct Case {
        std::uint64_t done, total;
        std::int32_t shown_done, shown_total;
        float progress;
    };
    for (const Case& c : {Case{5, 0, 5, 0, 0.0f}, Case{150, 100, 150, 100, 1.0f}, Case{25, 100, 25, 100, 0.25f},
                          Case{3'000'000'000ull, 6'000'000'000ull, 2'147'483'647, 2'147'483'647, 0.5f}}) {
        auto state = std::make_shared<RecordingExport>();
        apply_export_state({"", UiHandle<ExportGlobal>::of(state), c.done, c.total, true, false, false});
        EXPECT_EQ(state->done, c.shown_done);
        EXPECT_EQ(state->total, c.shown_total);
        EXPECT_FLOAT_EQ(state->progress, c.progress);
        EXPECT_EQ(state->calls, (std::vector<std::string>{"exporting", "done", "total", "progress", "succeeded",
                                                          "failed", "message="}));
    }
}

TEST(UiDeliveries, OnlyTheLatestCacheOperationsResultIsApplied) {
    auto window = std::make_shared<RecordingWindow>();
    auto generation = std::make_shared<std::atomic<std::uint64_t>>(4);
    CacheOpResult stale{std::vector<CacheRow>{}, "Cleared", "", generation, 3, UiHandle<UiWindow>::of(window)};
    apply_cache_op_result(stale);
    EXPECT_TRUE(window->state.calls.empty());

    CacheOpResult rowless{std::nullopt, "", "Cache cleared, but its usage could not be refreshed.",
                          generation,   4,  UiHandle<UiWindow>::of(window)};
    apply_cache_op_result(rowless);
    EXPECT_EQ(
        window->state.calls,
        (std::vector<std::string>{"busy=", "status=", "error=Cache cleared, but its usage could not be refreshed."}));
    EXPECT_EQ(window->state.rows.size(), 1u);  // the earlier rows stay

    window->state.calls.clear();
    CacheOpResult fresh{std::vector<CacheRow>{}, "Cleared 1 MB", "", generation, 4, UiHandle<UiWindow>::of(window)};
    apply_cache_op_result(fresh);
    EXPECT_EQ(window->state.calls, (std::vector<std::string>{"busy=", "rows", "status=Cleared 1 MB", "error="}));
    EXPECT_TRUE(window->state.rows.empty());
}

}  // namespace
}  // namespace morvane::desktop
