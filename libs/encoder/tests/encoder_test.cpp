#include "morvane/core/testing/temp_home.hpp"
#include "morvane/decoder/probe.hpp"
#include "morvane/decoder/video_decoder.hpp"
#include "morvane/encoder/encoder.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

using morvane::decoder::PixelFormat;
using morvane::decoder::Plane;
using morvane::decoder::Rational;
using morvane::decoder::RationalTime;
using morvane::decoder::VideoFrame;
using morvane::encoder::AudioConfig;
using morvane::encoder::EncodeError;
using morvane::encoder::EncoderConfig;
using morvane::encoder::open_encoder;

namespace {

class TempFolder {
public:
    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

private:
    morvane::core::testing::TempDir dir_{"morvane-encoder"};
};

// A moving gradient, tightly packed RGBA.
VideoFrame rgba_frame(std::uint32_t w, std::uint32_t h, std::int64_t index, Rational rate) {
    std::vector<std::uint8_t> data(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* px = &data[(std::size_t{y} * w + x) * 4];
            px[0] = static_cast<std::uint8_t>(x + index * 4);
            px[1] = static_cast<std::uint8_t>(y);
            px[2] = static_cast<std::uint8_t>((x + y) / 8);
            px[3] = 255;
        }
    }
    VideoFrame frame;
    frame.pixels = std::vector<Plane>{Plane{std::move(data), std::uint64_t{w} * 4, h}};
    frame.timestamp = RationalTime{index, rate};
    frame.width = w;
    frame.height = h;
    frame.format = PixelFormat::Rgba8;
    return frame;
}

// What the written file holds, read back with the media library.
struct Written {
    int video_codec = 0, audio_codec = 0;
    int channels = 0;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    std::vector<bool> key_frames;
};

Written inspect(const std::string& path) {
    Written w;
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    EXPECT_GE(opened, 0);
    if (opened < 0) return w;
    EXPECT_GE(avformat_find_stream_info(format, nullptr), 0);
    EXPECT_STREQ(format->iformat->name, "mov,mp4,m4a,3gp,3g2,mj2");
    int video = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            video = static_cast<int>(i);
            w.video_codec = p->codec_id;
            w.primaries = p->color_primaries;
            w.matrix = p->color_space;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            w.audio_codec = p->codec_id;
            w.channels = p->ch_layout.nb_channels;
        }
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video) w.key_frames.push_back(packet->flags & AV_PKT_FLAG_KEY);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return w;
}

TEST(EncoderConfigChecks, RefusedBeforeAnythingIsCreated) {
    TempFolder folder;
    struct Case {
        EncoderConfig config;
        EncodeError expected;
    };
    const Case cases[] = {
        {{.width = 1920, .height = 1081}, EncodeError::unsupported("H.264 output size must be even, got 1920x1081")},
        {{.width = 0, .height = 1080}, EncodeError::unsupported("zero output dimensions")},
        {{.width = 1920, .height = 1080, .frame_rate = {30, 0}}, EncodeError::unsupported("invalid frame rate")},
        {{.audio = AudioConfig{48000, 0}, .width = 64, .height = 64}, EncodeError::unsupported("invalid audio config")},
    };
    for (const auto& c : cases) {
        auto encoder = open_encoder(folder.path("out.mp4"), c.config);
        ASSERT_FALSE(encoder);
        EXPECT_EQ(encoder.error(), c.expected) << encoder.error().message();
        EXPECT_FALSE(std::filesystem::exists(folder.path("out.mp4")));
    }
    EXPECT_EQ(EncodeError::unsupported("zero output dimensions").message(), "unsupported: zero output dimensions");
}

TEST(EncoderPaths, APathIsOnlyEverALocalFileName) {
    TempFolder folder;
    const EncoderConfig config{.width = 64, .height = 48};
    // Files named like a protocol are written under that very name, not to a pipe or a list.
    for (const std::string name : {"concat:out.mp4", "pipe:1"}) {
        const std::string path = folder.path(name);
        auto encoder = open_encoder(path, config);
        ASSERT_TRUE(encoder) << encoder.error().message();
        ASSERT_TRUE((*encoder)->write_frame(rgba_frame(64, 48, 0, config.frame_rate)));
        ASSERT_TRUE((*encoder)->finish());
        EXPECT_GT(std::filesystem::file_size(path), 0u) << name;
    }
    // Through the library's protocols these would reach the network; as local names they lie in
    // folders that do not exist.
    for (const std::string path : {"http://127.0.0.1:9/out.mp4", "tcp://127.0.0.1:9/out.mp4"}) {
        auto refused = open_encoder(path, config);
        ASSERT_FALSE(refused) << path;
        EXPECT_EQ(refused.error().kind(), EncodeError::Kind::Start) << path;
        EXPECT_NE(refused.error().detail().find("No such file or directory"), std::string::npos)
            << refused.error().message();
    }
}

TEST(EncoderRules, BitRateFloorAndCap) {
    struct Case {
        std::uint32_t w, h;
        Rational rate;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {1920, 1080, {30, 1}, 6'220'800},  {1920, 1080, {30000, 1001}, 6'214'585}, {1280, 720, {30, 1}, 2'764'800},
        {960, 540, {24, 1}, 1'244'160},    {640, 360, {30, 1}, 1'000'000},         {3840, 2160, {60, 1}, 49'766'400},
        {7680, 4320, {60, 1}, 60'000'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(morvane::encoder::video_bitrate(c.w, c.h, c.rate), c.expected) << c.w << "x" << c.h;
    }
}

TEST(EncoderRules, FloatSamplesToPcm16) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, std::int16_t> cases[] = {{1.5f, 32767}, {-1.0f, -32767}, {0.5f, 16383},
                                                    {nan, 0},      {-7.0f, -32767}, {0.0f, 0}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(morvane::encoder::pcm16_sample(in), out) << in;
    }
}

TEST(Encoder, TwoSecondsOfFullHdWithStereoSoundDecodeBack) {
    TempFolder folder;
    const Rational rate{30, 1};
    // A staged file has no extension; it is MP4 all the same.
    const std::string path = folder.path("staged");
    std::ofstream(path) << "an older file that the new one replaces";
    auto encoder =
        open_encoder(path, {.audio = AudioConfig{48000, 2}, .width = 1920, .height = 1080, .frame_rate = rate});
    ASSERT_TRUE(encoder) << encoder.error().message();
    for (std::int64_t i = 0; i < 60; ++i) {
        ASSERT_TRUE((*encoder)->write_frame(rgba_frame(1920, 1080, i, rate)));
        const std::int64_t from = i * 48000 / 30, to = (i + 1) * 48000 / 30;
        std::vector<float> block(static_cast<std::size_t>(to - from) * 2);
        for (std::size_t s = 0; s < block.size(); ++s) {
            block[s] = 0.5f * std::sin(6.283185f * 440.0f * float(from + std::int64_t(s / 2)) / 48000.0f);
        }
        ASSERT_TRUE((*encoder)->write_audio(block, RationalTime{from, {48000, 1}}));
    }
    ASSERT_TRUE((*encoder)->finish());
    ASSERT_TRUE((*encoder)->finish());  // a second call does nothing

    const Written written = inspect(path);
    EXPECT_EQ(written.video_codec, AV_CODEC_ID_H264);
    EXPECT_EQ(written.audio_codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(written.channels, 2);
    EXPECT_EQ(written.primaries, AVCOL_PRI_BT709);
    EXPECT_EQ(written.matrix, AVCOL_SPC_BT709);

    auto probe = morvane::decoder::probe_media(path);
    ASSERT_TRUE(probe) << probe.error().message();
    EXPECT_EQ(probe->frame_rate, rate);
    EXPECT_EQ(probe->duration, 60);
    EXPECT_EQ(probe->width, 1920u);
    EXPECT_EQ(probe->height, 1080u);
    EXPECT_TRUE(probe->has_audio);

    auto decoder = morvane::decoder::VideoDecoder::open(path, morvane::decoder::OutputMode::Cpu);
    ASSERT_TRUE(decoder) << decoder.error().message();
    int frames = 0;
    std::int64_t last = -1;
    while (true) {
        auto frame = decoder->next_frame();
        ASSERT_TRUE(frame) << frame.error().message();
        if (!*frame) break;
        EXPECT_NEAR(double((*frame)->timestamp.value), frames * 1e7 / 30.0, 1.0);
        last = (*frame)->timestamp.value;
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    EXPECT_GT(last, 19'000'000);
}

TEST(Encoder, KeyFrameIntervalAndBt601Tags) {
    TempFolder folder;
    const Rational rate{25, 1};
    struct Case {
        std::optional<std::uint32_t> interval;
        std::size_t longest_gap;
    };
    for (const Case c : {Case{0u, 1}, Case{5u, 5}}) {
        const std::string path = folder.path("keys.mp4");
        auto encoder = open_encoder(path, {.max_keyframe_interval = c.interval,
                                           .matrix = morvane::decoder::YuvMatrix::Bt601,
                                           .width = 64,
                                           .height = 48,
                                           .frame_rate = rate});
        ASSERT_TRUE(encoder) << encoder.error().message();
        for (std::int64_t i = 0; i < 20; ++i) ASSERT_TRUE((*encoder)->write_frame(rgba_frame(64, 48, i, rate)));
        ASSERT_TRUE((*encoder)->finish());
        const Written written = inspect(path);
        EXPECT_EQ(written.primaries, AVCOL_PRI_SMPTE170M);
        EXPECT_EQ(written.matrix, AVCOL_SPC_SMPTE170M);
        ASSERT_EQ(written.key_frames.size(), 20u);
        std::size_t gap = 0, longest = 0;
        for (bool key : written.key_frames) {
            gap = key ? 1 : gap + 1;
            longest = std::max(longest, gap);
        }
        EXPECT_LE(longest, c.longest_gap) << c.interval.value_or(99);
    }
}

TEST(Encoder, BadFramesAndBlocksAreRefusedAndTheEncoderGoesOn) {
    TempFolder folder;
    const Rational rate{30, 1};
    auto encoder = open_encoder(folder.path("bad.mp4"),
                                {.audio = AudioConfig{48000, 2}, .width = 64, .height = 48, .frame_rate = rate});
    ASSERT_TRUE(encoder) << encoder.error().message();
    auto& e = **encoder;

    VideoFrame small = rgba_frame(32, 24, 0, rate);
    VideoFrame bgra = rgba_frame(64, 48, 0, rate);
    bgra.format = PixelFormat::Bgra8;
    VideoFrame surface = rgba_frame(64, 48, 0, rate);
    surface.pixels = morvane::decoder::GpuSurface{};
    VideoFrame no_plane = rgba_frame(64, 48, 0, rate);
    no_plane.pixels = std::vector<Plane>{};
    VideoFrame narrow = rgba_frame(64, 48, 0, rate);  // rows claimed shorter than 64 pixels
    std::get<std::vector<Plane>>(narrow.pixels)[0].stride = 64 * 4 - 4;
    VideoFrame short_plane = rgba_frame(64, 48, 0, rate);
    std::get<std::vector<Plane>>(short_plane.pixels)[0].data.resize(64 * 4 * 47);

    struct Case {
        const VideoFrame* frame;
        EncodeError expected;
    };
    const Case cases[] = {
        {&small, EncodeError::encode("frame 32x24 does not match output 64x48")},
        {&bgra, EncodeError::unsupported("encoder expects Rgba8 frames, got Bgra8")},
        {&surface, EncodeError::unsupported("encoder needs CPU frames")},
        {&no_plane, EncodeError::encode("frame has no plane")},
        {&narrow, EncodeError::encode("frame plane stride is smaller than a row of pixels")},
        {&short_plane, EncodeError::encode("frame plane is too small")},
    };
    for (const auto& c : cases) {
        auto written = e.write_frame(*c.frame);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), c.expected) << written.error().message();
    }
    const std::vector<float> three(3, 0.1f);
    EXPECT_EQ(e.write_audio(three, RationalTime{0, {48000, 1}}).error(),
              EncodeError::encode("audio block length is not a frame multiple"));
    EXPECT_TRUE(e.write_audio({}, RationalTime{0, {48000, 1}}));
    EXPECT_TRUE(e.write_frame(rgba_frame(64, 48, 0, rate)));
    EXPECT_TRUE(e.finish());

    auto silent = open_encoder(folder.path("silent.mp4"), {.width = 64, .height = 48, .frame_rate = rate});
    ASSERT_TRUE(silent);
    EXPECT_EQ((*silent)->write_audio({}, RationalTime{0, {48000, 1}}).error(),
              EncodeError::unsupported("this encoder has no audio track"));
}

}  // namespace
