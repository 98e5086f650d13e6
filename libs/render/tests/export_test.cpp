#include "morvane/render/export.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <mutex>

#include "render_media.hpp"

namespace morvane::render {
namespace {

using namespace testing;
namespace fs = std::filesystem;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// "codec_type,codec_name,…" per stream as ffprobe reports them.
std::string streams(const fs::path& file) {
    return run(
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_type,codec_name,width,height,sample_rate,channels,nb_read_frames -of csv=p=0 '" +
        file.string() + "'");
}
double duration(const fs::path& file) {
    return std::stod(run("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.string() + "'"));
}
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string music() {
    return media_folder().ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -ac 2 -c:a aac",
                                 "music.m4a");
}

// Video A then video B with a cross-fade, a title over both and music: two seconds at 24/1.
struct ThreeClips {
    Board board{CanvasAspect::Auto};
    ThreeClips() {
        const TrackId main = board.lane(TrackKind::Video);
        const MediaId a = board.media(plain_video("red", "64x36"), 64, 36);
        const MediaId b = board.media(plain_video("blue", "64x36"), 64, 36);
        const ClipId left = board.video(main, a, 0, 24).id;
        const ClipId right = board.video(main, b, 24, 24).id;
        board.project.timeline.track(main)->transitions.push_back(Transition::make(left, right, "crossfade", 6));
        board.generated(board.lane(TrackKind::Text), words("Title", 20), 0, 24);
        board.video(board.lane(TrackKind::Audio), board.media(music(), 0, 0, 72, false, true), 0, 48);
    }
};

struct Statuses {
    std::mutex mutex;
    std::vector<ExportStatus> posted;
    std::function<void(ExportStatus)> poster() {
        return [this](ExportStatus s) {
            std::lock_guard lock(mutex);
            posted.push_back(std::move(s));
        };
    }
};

ExportJob job_for(const Project& project, const fs::path& destination, Statuses& statuses, ExportSettings settings) {
    return ExportJob{destination,
                     project,
                     settings,
                     std::make_shared<std::atomic<bool>>(false),
                     std::make_shared<std::atomic<bool>>(true),
                     statuses.poster()};
}

class ExportTest : public ::testing::Test {
protected:
    core::testing::TempDir dir_{"morvane-export-test"};
    fs::path at(const std::string& name) const { return dir_.path() / name; }
    static void write_file(const fs::path& path) { std::ofstream(path, std::ios::binary) << "old bytes"; }
};

TEST(ExportFrames, CountsAndAudioBlocksFollowTheExportRate) {
    struct Case {
        Rational timeline;
        std::int64_t ticks;
        std::int32_t num, den;
        std::uint64_t frames;
    };
    for (const Case c : {Case{{24, 1}, 240, 30, 1, 300}, Case{{24, 1}, 240, 30000, 1001, 300},
                         Case{{24, 1}, 1, 30, 1, 1}, Case{{30, 1}, 3, 24, 1, 2}, Case{{24, 1}, 240, 24, 1, 240},
                         Case{{24, 1}, 240, 0, 1, 0}, Case{{24, 1}, 0, 30, 1, 0}}) {
        Board board;
        board.project.timeline.frame_rate = c.timeline;
        if (c.ticks > 0) {
            const TrackId lane = board.lane(TrackKind::Text);
            auto placed = board.project.timeline.insert_clip(
                lane, Clip::make(next_id<ClipId>().value(), ClipSource{words("x")}, span(0, c.ticks, c.timeline)));
            ASSERT_TRUE(placed) << placed.error().message();
        }
        EXPECT_EQ(export_frame_count(board.project, c.num, c.den), c.frames) << c.ticks << " at " << c.num;
    }
    const std::vector<std::int64_t> ntsc = {1601, 1602, 1601, 1602, 1602, 1601};
    for (std::uint64_t n = 0; n < ntsc.size(); ++n) {
        EXPECT_EQ(audio_block_start(n + 1, 30000, 1001) - audio_block_start(n, 30000, 1001), ntsc[n]) << n;
    }
    // Ten minutes of blocks at 30000/1001 add up to the exact sample count: nothing drifts.
    std::int64_t sum = 0;
    for (std::uint64_t n = 0; n < 17982; ++n)
        sum += audio_block_start(n + 1, 30000, 1001) - audio_block_start(n, 30000, 1001);
    EXPECT_EQ(sum, 17982LL * 1001 * 48000 / 30000);
    EXPECT_EQ(audio_block_start(7, 30, 1), 7 * 1600);
    EXPECT_EQ(audio_block_start(7, 24, 1), 7 * 2000);
    EXPECT_EQ(audio_block_start(7, 0, 1), 0);
}

TEST_F(ExportTest, AThreeClipProjectBecomesOneMp4WithItsMixedSound) {
    ThreeClips three;
    Statuses statuses;
    auto job = job_for(three.board.project, at("three.mp4"), statuses, {161, 91, 24, 1});
    auto running = job.running;
    run_job(std::move(job));
    EXPECT_FALSE(running->load());
    ASSERT_FALSE(statuses.posted.empty());
    const ExportStatus& last = statuses.posted.back();
    EXPECT_EQ(last, (ExportStatus{"Saved 160\u00d790, 48 frames to " + at("three.mp4").string(), 48, 48, false, true,
                                  false}));
    EXPECT_EQ(statuses.posted.front(), (ExportStatus{"", 0, 48, true, false, false}));
    EXPECT_EQ(statuses.posted[statuses.posted.size() - 2], (ExportStatus{"", 48, 48, true, false, false}));

    const std::string found = streams(at("three.mp4"));
    EXPECT_TRUE(found.starts_with("h264,video,160,90,48\naac,audio,48000,2,")) << found;
    EXPECT_NEAR(duration(at("three.mp4")), 2.0, 0.05);
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"three.mp4"});
}

TEST_F(ExportTest, ASilentProjectHasNoAudioStreamAndTheEngineExportsAtTheCanvasSize) {
    Board board{CanvasAspect::Auto};
    board.video(board.lane(TrackKind::Video), board.media(plain_video("green", "64x36"), 64, 36), 0, 12);
    auto frames = renderer().export_project(board.project, at("silent.mp4"));
    ASSERT_TRUE(frames) << frames.error().message();
    EXPECT_EQ(*frames, 12u);
    EXPECT_EQ(streams(at("silent.mp4")), "h264,video,64,36,12\n");
}

// The centre pixel of frame n as red, green and blue.
std::array<int, 3> centre(const fs::path& file, int n) {
    const std::string raw = run("ffmpeg -v error -i '" + file.string() + "' -vf \"select=eq(n\\," + std::to_string(n) +
                                "),crop=2:2\" -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    if (raw.size() < 3) return {-1, -1, -1};
    return {static_cast<unsigned char>(raw[0]), static_cast<unsigned char>(raw[1]), static_cast<unsigned char>(raw[2])};
}

TEST_F(ExportTest, ALongExportKeepsItsFramesInOrder) {
    // Long enough to be rendered on several lanes where the machine has the cores.
    Board board{CanvasAspect::Auto};
    const TrackId main = board.lane(TrackKind::Video);
    const char* colours[] = {"red", "blue", "green", "white"};
    for (int i = 0; i < 4; ++i) {
        board.video(main, board.media(plain_video(colours[i], "64x36"), 64, 36), i * 30, 30);
    }
    struct Count final : ExportProgress {
        std::vector<std::uint64_t> told;
        bool report(std::uint64_t done, std::uint64_t) override {
            told.push_back(done);
            return true;
        }
    } count;
    auto frames = export_project(renderer(), board.project, at("long.mp4"), {64, 36, 24, 1}, count);
    ASSERT_TRUE(frames) << frames.error().message();
    EXPECT_EQ(*frames, 120u);
    ASSERT_EQ(count.told.size(), 121u);
    for (std::uint64_t n = 0; n <= 120; ++n) EXPECT_EQ(count.told[n], n);
    EXPECT_TRUE(streams(at("long.mp4")).starts_with("h264,video,64,36,120\n"));
    const std::array<std::array<int, 3>, 4> expected = {{{255, 0, 0}, {0, 0, 255}, {0, 128, 0}, {255, 255, 255}}};
    for (int i = 0; i < 4; ++i) {
        for (const int n : {i * 30, i * 30 + 29}) {
            const auto got = centre(at("long.mp4"), n);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[i][c], 24) << "frame " << n << " channel " << c;
        }
    }
}

TEST_F(ExportTest, CancellingLeavesNothingBehind) {
    ThreeClips three;
    write_file(at("kept.mp4"));
    struct StopAt final : ExportProgress {
        bool report(std::uint64_t done, std::uint64_t) override { return done < 5; }
    } stop;
    auto result = export_project(renderer(), three.board.project, at("kept.mp4"), {160, 90, 24, 1}, stop);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "export cancelled");
    EXPECT_EQ(read(at("kept.mp4")), "old bytes");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"kept.mp4"});

    Statuses statuses;
    auto job = job_for(three.board.project, at("cancelled.mp4"), statuses, {160, 90, 24, 1});
    job.cancel->store(true);
    run_job(std::move(job));
    EXPECT_EQ(statuses.posted.back(), (ExportStatus{"Export cancelled", 0, 0, false, false, true}));
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"kept.mp4"});
}

TEST_F(ExportTest, FailuresKeepTheOldFileAndLeaveNoStaging) {
    const std::string broken = media_folder().write("broken.m4a", "no sound in here");
    struct Case {
        std::string name;
        std::function<void(Board&)> build;
        std::string text;  // the failure's display text, or its start when `prefix`
        bool prefix = false;
    };
    const std::vector<Case> cases = {
        {"empty timeline", [](Board&) {},
         "Export failed: unsupported: the timeline is empty: there is nothing to export"},
        {"unreadable sound",
         [&](Board& b) {
             b.video(b.lane(TrackKind::Video), b.media(plain_video("red", "64x36"), 64, 36), 0, 12);
             b.video(b.lane(TrackKind::Audio), b.media(broken, 0, 0, 12, false, true), 0, 12);
         },
         "Export failed: decode error: decode failed: open audio source " + broken + ": ", true},
    };
    for (const auto& c : cases) {
        write_file(at("kept.mp4"));
        Board board{CanvasAspect::Auto};
        c.build(board);
        Statuses statuses;
        run_job(job_for(board.project, at("kept.mp4"), statuses, {64, 36, 24, 1}));
        ASSERT_FALSE(statuses.posted.empty());
        const ExportStatus& last = statuses.posted.back();
        if (c.prefix) {
            EXPECT_TRUE(last.message.starts_with(c.text)) << c.name << ": " << last.message;
        } else {
            EXPECT_EQ(last.message, c.text) << c.name;
        }
        EXPECT_TRUE(last.failed);
        EXPECT_EQ(read(at("kept.mp4")), "old bytes") << c.name;
        EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"kept.mp4"}) << c.name;
    }
}

TEST_F(ExportTest, ASoundDeletedMidExportOrADestinationTurnedFolderFails) {
    const std::string doomed = at("doomed.wav").string();
    fs::copy_file(
        media_folder().ffmpeg("-f lavfi -i sine=frequency=300:sample_rate=48000:duration=1 -ac 2", "doomed_source.wav"),
        doomed);
    Board board{CanvasAspect::Auto};
    board.video(board.lane(TrackKind::Video), board.media(plain_video("red", "64x36"), 64, 36), 0, 24);
    board.video(board.lane(TrackKind::Audio), board.media(doomed, 0, 0, 24, false, true), 12, 12);
    write_file(at("kept.mp4"));
    struct DeleteAt final : ExportProgress {
        std::string path;
        bool report(std::uint64_t done, std::uint64_t) override {
            if (done == 6) fs::remove(path);
            return true;
        }
    } deleting;
    deleting.path = doomed;
    auto result = export_project(renderer(), board.project, at("kept.mp4"), {64, 36, 24, 1}, deleting);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message().starts_with("decode error: decode failed: open audio source " + doomed))
        << result.error().message();
    EXPECT_EQ(read(at("kept.mp4")), "old bytes");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"kept.mp4"});

    // The destination becomes a folder while the frames are encoded.
    fs::remove(at("kept.mp4"));
    struct FolderAt final : ExportProgress {
        fs::path path;
        bool report(std::uint64_t done, std::uint64_t) override {
            if (done == 3) fs::create_directory(path);
            return true;
        }
    } folder;
    folder.path = at("late.mp4");
    Board picture{CanvasAspect::Auto};
    picture.video(picture.lane(TrackKind::Video), picture.media(plain_video("red", "64x36"), 64, 36), 0, 12);
    result = export_project(renderer(), picture.project, at("late.mp4"), {64, 36, 24, 1}, folder);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "i/o error: export destination exists but is not a regular file");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"late.mp4"});
    EXPECT_TRUE(fs::is_empty(at("late.mp4")));
}

}  // namespace
}  // namespace morvane::render
