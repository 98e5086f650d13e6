// Proxy files on real media: the name rule, the output size, a real proxy rendered and encoded
// into the proxies folder, found again without rendering, rebuilt when the source changes, the
// sweep of half-written files, the refusals, and the hold-back while the timeline plays.
#include "proxy.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <thread>

#include "morvane/decoder/probe.hpp"
#include "preview_test_support.hpp"

namespace morvane::desktop {
namespace {

using namespace testing;
using models::MediaId;

TEST(ProxyName, HashesPathSizeAndModificationTime) {
    // 1 January 2024, 00:00:00 UTC.
    EXPECT_EQ(proxy_file_name("C:\\clips\\a.mp4", 1024 * 1024, 1'704'067'200'000'000'000ull), "7efb126e56d5a00b.mp4");
    EXPECT_EQ(partial_proxy_name("7efb126e56d5a00b.mp4"), "7efb126e56d5a00b.part.mp4");
    EXPECT_NE(proxy_file_name("C:\\clips\\a.mp4", 1024 * 1024, 1'704'067'200'000'000'001ull), "7efb126e56d5a00b.mp4");
}

TEST(ProxyName, OutputSizeKeepsTheAspectAt960OnTheLongerSide) {
    struct Case {
        std::uint32_t w, h;
        ProxySize expected;
    };
    for (const Case& c : {Case{3840, 2160, {960, 540}}, Case{4096, 2160, {960, 506}}, Case{2160, 3840, {540, 960}},
                          Case{4000, 3000, {960, 720}}, Case{1921, 1080, {960, 540}}, Case{641, 0, {640, 2}},
                          Case{100000, 1, {960, 2}}}) {
        EXPECT_EQ(proxy_output_size(c.w, c.h), c.expected) << c.w << "x" << c.h;
    }
}

// Key-frame flags of the video frames, read with the ffprobe command line.
std::vector<bool> key_frames(const std::filesystem::path& file) {
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of csv=p=0 '" + file.string() + "'";
    std::vector<bool> keys;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[64];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            if (line[0] == '0' || line[0] == '1') keys.push_back(line[0] == '1');  // other lines: side data
        }
        ::pclose(pipe);
    }
    return keys;
}

class ProxyTest : public ::testing::Test {
protected:
    core::testing::TempDir root{"morvane-proxies"};
    core::ManualClock clock;
    std::shared_ptr<TimelineActivity> activity = std::make_shared<TimelineActivity>(clock);
    storage::SharedStorageLayout layout{storage::StorageLayout{root.path(), {}, 1}};
    std::shared_ptr<ProxySlot> slot = std::make_shared<ProxySlot>();
    std::vector<ProxyBinding> bound;
    std::mutex bound_mutex;
    int renderer_failures = 0;
    CapturedLog log{"morvane_desktop::proxy"};

    void SetUp() override {
        slot->fill([this](ProxyBinding binding) {
            std::lock_guard lock(bound_mutex);
            bound.push_back(std::move(binding));
            return true;
        });
    }
    std::pair<core::Sender<ProxyRequest>, core::Receiver<ProxyRequest>> channel = core::channel<ProxyRequest>();
    ProxyWorker worker{
        std::move(channel.second),
        ProxyWorkerContext{activity, layout, slot,
                           [this]() -> std::expected<std::unique_ptr<render::Renderer>, render::RenderError> {
                               if (renderer_failures > 0) {
                                   --renderer_failures;
                                   return std::unexpected(render::RenderError::unsupported("no device here"));
                               }
                               return render::Renderer::create();
                           }}};

    std::filesystem::path folder() const { return root.path() / "proxies"; }

    // A private copy of a made clip, so its modification time can change.
    std::filesystem::path source(const std::string& made, const std::string& name) {
        const std::filesystem::path copy = root.path() / name;
        std::filesystem::copy_file(made, copy, std::filesystem::copy_options::overwrite_existing);
        return copy;
    }
    static std::string large_video(int frames) {
        return made_with_ffmpeg("-f lavfi -i testsrc=s=1936x1088:r=24 -frames:v " + std::to_string(frames) +
                                    " -c:v libx264 -preset ultrafast -pix_fmt yuv420p",
                                "large_" + std::to_string(frames) + ".mp4");
    }
};

TEST_F(ProxyTest, ALargeVideoGetsA960PixelProxyWithFrequentKeyFramesFoundAgainUntilItChanges) {
    const auto src = source(large_video(20), "clip.mp4");
    worker.handle({src, MediaId{3}, 1936, 1088});
    ASSERT_EQ(bound.size(), 1u) << log.text();
    EXPECT_EQ(bound[0].media_id, MediaId{3});
    EXPECT_EQ(bound[0].source, src);
    EXPECT_EQ(bound[0].proxy.parent_path(), folder());
    EXPECT_EQ(log.count("proxy generation started media_id=3"), 1u);
    EXPECT_EQ(log.count("proxy generated media_id=3 frames=19 "), 1u);

    const auto probe = decoder::probe_media(bound[0].proxy.string());
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->width, 960u);
    EXPECT_EQ(probe->height, 540u);
    EXPECT_FALSE(probe->has_audio);
    const auto keys = key_frames(bound[0].proxy);
    ASSERT_EQ(keys.size(), 19u);
    std::size_t since_key = 0;
    for (const bool key : keys) {
        since_key = key ? 0 : since_key + 1;
        EXPECT_LT(since_key, 15u);
    }
    EXPECT_FALSE(std::filesystem::exists(folder() / partial_proxy_name(bound[0].proxy.filename().string())));

    worker.handle({src, MediaId{3}, 1936, 1088});
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[1].proxy, bound[0].proxy);
    EXPECT_EQ(log.count("proxy already on disk media_id=3"), 1u);
    EXPECT_EQ(log.count("proxy generation started"), 1u);

    const ::utimbuf later{1'800'000'000, 1'800'000'000};
    ASSERT_EQ(::utime(src.c_str(), &later), 0);
    worker.handle({src, MediaId{3}, 1936, 1088});
    ASSERT_EQ(bound.size(), 3u);
    EXPECT_NE(bound[2].proxy, bound[0].proxy);
    EXPECT_TRUE(std::filesystem::exists(bound[0].proxy));  // older proxies stay in the cache
    EXPECT_TRUE(std::filesystem::exists(bound[2].proxy));
}

TEST_F(ProxyTest, SmallMediaStillsAndUnreadableSourcesGetNone) {
    worker.handle({large_video(2), MediaId{1}, 1920, 1080});  // the pool's size decides
    EXPECT_TRUE(log.text().empty());
    worker.handle({root.path() / "absent.mp4", MediaId{2}, 4000, 3000});
    EXPECT_TRUE(log.text().empty());
    worker.handle({still_picture("blue", "2000x100"), MediaId{4}, 2000, 100});
    EXPECT_EQ(log.count("proxy generation failed: still image needs no proxy media_id=4"), 1u);
    EXPECT_TRUE(bound.empty());
}

TEST_F(ProxyTest, ARendererThatCannotBeMadeFailsTheRequestUntilTheNextOne) {
    renderer_failures = 1;
    const auto src = source(large_video(2), "short.mp4");
    worker.handle({src, MediaId{5}, 1936, 1088});
    EXPECT_EQ(log.count("proxy generation failed: unsupported: no device here media_id=5"), 1u);
    EXPECT_TRUE(bound.empty());
    worker.handle({src, MediaId{5}, 1936, 1088});
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(log.count("proxy generated media_id=5 frames=1 "), 1u);  // two frames probed: one-frame proxy
}

TEST_F(ProxyTest, HalfWrittenLeftoversAreSweptOncePerLayoutGeneration) {
    core::testing::write_file(folder() / "old.part.mp4", "x");
    core::testing::write_file(folder() / "kept.mp4", "x");
    const auto still = still_picture("blue", "2000x100");
    worker.handle({still, MediaId{1}, 2000, 100});
    EXPECT_FALSE(std::filesystem::exists(folder() / "old.part.mp4"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "kept.mp4"));

    core::testing::write_file(folder() / "later.part.mp4", "x");
    worker.handle({still, MediaId{1}, 2000, 100});
    EXPECT_TRUE(std::filesystem::exists(folder() / "later.part.mp4"));
    layout.write()->generation += 1;
    worker.handle({still, MediaId{1}, 2000, 100});
    EXPECT_FALSE(std::filesystem::exists(folder() / "later.part.mp4"));
}

TEST_F(ProxyTest, NothingIsRenderedWhilePlayingOrWithinHalfASecondOfASeek) {
    const auto src = source(large_video(2), "held.mp4");
    activity->set_playing(true);
    std::thread running([&] { worker.handle({src, MediaId{6}, 1936, 1088}); });
    while (activity->elapsed_ms() < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard lock(bound_mutex);
        EXPECT_TRUE(bound.empty());
    }
    activity->stamp_seek();
    const std::uint64_t seek = activity->last_seek_ms();
    activity->set_playing(false);
    running.join();
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_GE(activity->elapsed_ms(), seek + 500);
}

TEST(ProxySlotTest, AProxyFinishedBeforeThePreviewWorkerRunsIsLoggedAndDropped) {
    CapturedLog log("morvane_desktop::wire_engine");
    ProxySlot slot;
    slot.deliver(MediaId{8}, "/a.mp4", "/p.mp4");
    EXPECT_EQ(log.count("proxy finished before the preview worker wired up media_id=8"), 1u);
}

}  // namespace
}  // namespace morvane::desktop
