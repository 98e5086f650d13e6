#include "morvane/core/log.hpp"
#include "morvane/decoder/video_decoder.hpp"
#include "video_media.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <cmath>

using morvane::decoder::ColorInfo;
using morvane::decoder::ColorPrimaries;
using morvane::decoder::DecodeError;
using morvane::decoder::kHundredNanos;
using morvane::decoder::OutputMode;
using morvane::decoder::PixelFormat;
using morvane::decoder::Plane;
using morvane::decoder::RationalTime;
using morvane::decoder::Rotation;
using morvane::decoder::TransferFunction;
using morvane::decoder::VideoDecoder;
using morvane::decoder::VideoFrame;
using morvane::decoder::VisibleRect;
using morvane::decoder::YuvMatrix;
using morvane::decoder::testing::cached;
using morvane::decoder::testing::picture;
using morvane::decoder::testing::shell_quoted;
using morvane::decoder::testing::TempFolder;
using morvane::decoder::testing::tone;

namespace {

struct Clip {
    std::string path;
    std::string reference;  // the command line's own decode of it, as raw NV12 frames
    std::uint32_t width;
    std::uint32_t height;
};

class VideoDecoding : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder();
        auto make = [](const std::string& args, const std::string& name, std::uint32_t w, std::uint32_t h,
                       const std::string& range = "") {
            Clip clip{cached(args, name), {}, w, h};
            clip.reference = cached("-i " + shell_quoted(clip.path) + " -vf scale=flags=bilinear+accurate_rnd" + range +
                                        " -f rawvideo -pix_fmt nv12",
                                    name + ".nv12");
            return clip;
        };
        hd_ = make(picture("1920x1080", "30", 2) + tone(2) +
                       "-c:v libx264 -preset ultrafast -g 15 -pix_fmt yuv420p -colorspace smpte170m "
                       "-color_primaries smpte170m -color_trc bt709 -c:a aac -ac 2 -shortest",
                   "hd.mp4", 1920, 1080);
        deep_ = make(picture("320x240", "25", 1) +
                         "-c:v libx264 -preset ultrafast -pix_fmt yuv422p10le -color_range pc -colorspace bt2020nc "
                         "-color_primaries bt2020 -color_trc smpte2084",
                     "deep.mp4", 320, 240, ":in_range=full:out_range=full");
        odd_ = make(picture("1920x1080", "30", 0.1) + "-vf scale=1920:1081 -c:v ffv1 -pix_fmt yuv420p", "odd.mkv", 1920,
                    1081);
        const std::string landscape =
            cached(picture("640x360", "30", 1) + "-c:v libx264 -preset ultrafast", "landscape.mp4");
        portrait_ = cached("-i " + shell_quoted(landscape) + " -c copy -metadata:s:v:0 rotate=90", "portrait.mp4");
        sound_ = cached(tone(1) + "-c:a aac", "sound.m4a");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static VideoDecoder open(const std::string& path, OutputMode mode = OutputMode::Cpu) {
        auto decoder = VideoDecoder::open(path, mode);
        EXPECT_TRUE(decoder) << decoder.error().message();
        return std::move(*decoder);
    }

    static std::vector<VideoFrame> decode_all(VideoDecoder& decoder) {
        std::vector<VideoFrame> frames;
        while (true) {
            auto frame = decoder.next_frame();
            EXPECT_TRUE(frame) << frame.error().message();
            if (!frame || !*frame) break;
            frames.push_back(std::move(**frame));
        }
        return frames;
    }

    // Largest and mean absolute difference between a frame's visible samples and frame `index`
    // of the command line's decode.
    static std::pair<int, double> difference(const VideoFrame& frame, const Clip& clip, std::size_t index) {
        const auto reference = TempFolder::read(clip.reference);
        const std::size_t w = clip.width, h = clip.height, chroma_rows = h - h / 2, chroma_row = (w + 1) & ~1u;
        const std::size_t frame_size = w * h + chroma_row * chroma_rows;
        EXPECT_GE(reference.size(), (index + 1) * frame_size);
        const auto& planes = std::get<std::vector<Plane>>(frame.pixels);
        int largest = 0;
        double sum = 0;
        std::size_t count = 0;
        const std::uint8_t* ref = reference.data() + index * frame_size;
        for (int p = 0; p < 2; ++p) {
            const std::size_t rows = p == 0 ? h : chroma_rows, row = p == 0 ? w : chroma_row;
            for (std::size_t r = 0; r < rows; ++r) {
                for (std::size_t x = 0; x < row; ++x) {
                    const int d = std::abs(int(planes[p].data[r * planes[p].stride + x]) - int(ref[r * row + x]));
                    largest = std::max(largest, d);
                    sum += d;
                    ++count;
                }
            }
            ref += rows * row;
        }
        return {largest, sum / static_cast<double>(count)};
    }

    static TempFolder* folder_;
    static Clip hd_, deep_, odd_;
    static std::string portrait_, sound_;
};

TempFolder* VideoDecoding::folder_ = nullptr;
Clip VideoDecoding::hd_, VideoDecoding::deep_, VideoDecoding::odd_;
std::string VideoDecoding::portrait_, VideoDecoding::sound_;

TEST_F(VideoDecoding, FullHdDecodesEveryFrameToTheSameNv12AsTheCommandLine) {
    auto decoder = open(hd_.path);
    const auto& info = decoder.info();
    EXPECT_EQ(info.coded_width, 1920u);
    EXPECT_EQ(info.coded_height, 1080u);
    EXPECT_EQ(info.display_height, 1080u);
    EXPECT_EQ(info.frame_rate, (morvane::decoder::Rational{30, 1}));
    EXPECT_EQ(info.time_base, kHundredNanos);
    ASSERT_TRUE(info.duration);
    EXPECT_NEAR(double(info.duration->value), 20'000'000.0, 300'000.0);
    EXPECT_EQ(info.color, (ColorInfo{false, TransferFunction::Bt709, YuvMatrix::Bt601, ColorPrimaries::Smpte170m}));

    const auto frames = decode_all(decoder);
    ASSERT_EQ(frames.size(), 60u);  // the frames still inside the codec at the end are drained
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const VideoFrame& f = frames[i];
        EXPECT_EQ(f.format, PixelFormat::Nv12);
        EXPECT_EQ(f.timestamp.rate, kHundredNanos);
        EXPECT_NEAR(double(f.timestamp.value), double(i) * 1e7 / 30.0, 1.0) << i;
        EXPECT_EQ(f.width, 1920u);
        EXPECT_EQ(f.height, 1080u);
        EXPECT_EQ(f.crop, (VisibleRect{0, 0, 1920, 1080}));
        const auto& planes = std::get<std::vector<Plane>>(f.pixels);
        ASSERT_EQ(planes.size(), 2u);
        EXPECT_EQ(planes[0].rows, 1080u);
        EXPECT_EQ(planes[1].rows, 540u);
        EXPECT_EQ(planes[0].stride, planes[1].stride);
        EXPECT_GE(planes[0].stride, 1920u);
        EXPECT_EQ(planes[0].data.size(), planes[0].stride * planes[0].rows);
    }
    for (std::size_t i : {std::size_t{0}, std::size_t{31}, std::size_t{59}}) {
        EXPECT_EQ(difference(frames[i], hd_, i).first, 0) << "frame " << i;
    }
    EXPECT_FALSE(*decoder.next_frame());  // ended stays ended
}

TEST_F(VideoDecoding, OtherLayoutsBecomeEightBitNv12) {
    struct Case {
        const Clip* clip;
        std::size_t frames;
        ColorInfo color;
        int largest_difference;
    };
    const Case cases[] = {
        // 10-bit 4:2:2 in full range, described as BT.2020 with PQ: samples stay in their range.
        {&deep_, 25, ColorInfo{true, TransferFunction::Pq, YuvMatrix::Bt2020, ColorPrimaries::Bt2020}, 2},
        // An odd height: the chroma plane holds ceil(1081 / 2) rows.
        {&odd_, 3, ColorInfo{}, 0},
    };
    for (const auto& c : cases) {
        auto decoder = open(c.clip->path);
        const auto frames = decode_all(decoder);
        ASSERT_EQ(frames.size(), c.frames) << c.clip->path;
        const auto& planes = std::get<std::vector<Plane>>(frames[0].pixels);
        EXPECT_EQ(frames[0].format, PixelFormat::Nv12);
        EXPECT_EQ(planes[0].rows, c.clip->height);
        EXPECT_EQ(planes[1].rows, c.clip->height - c.clip->height / 2);
        EXPECT_EQ(frames[0].color, c.color) << c.clip->path;
        const auto [largest, mean] = difference(frames[0], *c.clip, 0);
        EXPECT_LE(largest, c.largest_difference) << c.clip->path;
        EXPECT_LT(mean, 0.5) << c.clip->path;
    }
}

TEST_F(VideoDecoding, RotationComesFromTheDisplayMatrix) {
    // The file's matrix turns the picture a quarter counter-clockwise: three clockwise quarters.
    auto decoder = open(portrait_);
    EXPECT_EQ(decoder.info().rotation, Rotation::Deg270);
    EXPECT_EQ(decoder.info().display_width, 640u);
    auto frame = decoder.next_frame();
    ASSERT_TRUE(frame && *frame);
    EXPECT_EQ((*frame)->rotation, Rotation::Deg270);

    struct Case {
        std::int64_t degrees;
        Rotation expected;
    };
    for (const Case c : {Case{0, Rotation::Deg0}, Case{90, Rotation::Deg90}, Case{450, Rotation::Deg90},
                         Case{-90, Rotation::Deg270}, Case{180, Rotation::Deg180}, Case{45, Rotation::Deg0}}) {
        EXPECT_EQ(morvane::decoder::rotation_from_degrees(c.degrees), c.expected) << c.degrees;
    }
}

TEST_F(VideoDecoding, SeekLandsOnTheKeyFrameAtOrBeforeTheTarget) {
    auto decoder = open(hd_.path);
    ASSERT_TRUE(decoder.seek(RationalTime{33, {30, 1}}));  // 1.1 s; key frames every 0.5 s
    auto frame = decoder.next_frame();
    ASSERT_TRUE(frame && *frame);
    EXPECT_NEAR(double((*frame)->timestamp.value), 10'000'000.0, 1.0);

    // Read to the end, then back to the start: the first frame comes again.
    while (true) {
        auto next = decoder.next_frame();
        ASSERT_TRUE(next);
        if (!*next) break;
    }
    ASSERT_TRUE(decoder.seek(RationalTime{0, {30, 1}}));
    auto first = decoder.next_frame();
    ASSERT_TRUE(first && *first);
    EXPECT_EQ((*first)->timestamp.value, 0);
}

TEST_F(VideoDecoding, GpuModeDeliversPlanesAndSaysSoOnce) {
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    auto logger = morvane::core::logger("morvane_decoder::wmf");
    logger->sinks().push_back(sink);
    auto decoder = open(portrait_, OutputMode::Gpu);
    for (int i = 0; i < 5; ++i) {
        auto frame = decoder.next_frame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_TRUE(std::holds_alternative<std::vector<Plane>>((*frame)->pixels));
    }
    logger->sinks().pop_back();
    int unavailable = 0;
    for (const auto& line : sink->last_formatted()) {
        if (line.find("zero-copy GPU output unavailable; delivering CPU planes") != std::string::npos) {
            ++unavailable;
            EXPECT_NE(line.find("unsupported: decoder is on the software path"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(unavailable, 1);
}

TEST_F(VideoDecoding, FilesWithoutPicturesAreRefused) {
    struct Case {
        std::string path;
        DecodeError::Kind kind;
    };
    const Case cases[] = {
        {sound_, DecodeError::Kind::Open},
        {folder_->write("noise.mp4", TempFolder::random_bytes(100'000, 3)), DecodeError::Kind::Unsupported},
        {folder_->path("missing.mp4"), DecodeError::Kind::Open},
        {std::string("/tmp/\x80.mp4"), DecodeError::Kind::Open},
    };
    for (const auto& c : cases) {
        auto decoder = VideoDecoder::open(c.path, OutputMode::Cpu);
        ASSERT_FALSE(decoder) << c.path;
        EXPECT_EQ(decoder.error().kind(), c.kind) << decoder.error().message();
    }
}

TEST_F(VideoDecoding, TheContainersStartTimeIsTimeZero) {
    // A transport stream starts its clock well after zero.
    const std::string ts =
        cached(picture("160x120", "30", 1) + "-c:v libx264 -preset ultrafast -g 15 -f mpegts", "clip.ts");
    auto decoder = open(ts);
    const auto frames = decode_all(decoder);
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_NEAR(double(frames.front().timestamp.value), 0.0, 1.0);
    EXPECT_NEAR(double(frames.back().timestamp.value), 29 * 1e7 / 30.0, 2.0);
    auto near_half = decoder.frame_at(RationalTime{15, {30, 1}});
    ASSERT_TRUE(near_half && *near_half) << (near_half ? "none" : near_half.error().message());
    EXPECT_NEAR(double((*near_half)->timestamp.value), 5'000'000.0, 2.0);
}

TEST_F(VideoDecoding, ATruncatedFileDecodesUpToTheCut) {
    const std::string whole = cached(picture("160x120", "30", 2) + "-c:v libx264 -movflags +faststart", "fast.mp4");
    const std::string cut = folder_->truncated_copy(whole, "fast-cut.mp4", TempFolder::read(whole).size() * 2 / 3);
    auto decoder = open(cut);
    std::size_t frames = 0;
    while (true) {
        auto frame = decoder.next_frame();
        if (!frame || !*frame) break;
        ++frames;
    }
    EXPECT_GT(frames, 0u);
    EXPECT_LT(frames, 60u);
}

}  // namespace
