#include "morvane/decoder/lottie.hpp"

#include "image_test_media.hpp"
#include "temp_folder.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

using morvane::decoder::DecodeError;
using morvane::decoder::LottieAnimation;
using namespace morvane::decoder::testing;

namespace {

struct Comp {
    double w = 100, h = 50, fr = 60, ip = 0, op = 90;
    double layer_ip = 0, layer_op = 1000;  // when the red rectangle shows
    double opacity = 50;                   // of its fill, in percent
};

// A composition holding one red rectangle over the whole canvas.
std::string lottie_json(const Comp& c) {
    return fmt::format(
        R"({{"v":"5.5.2","fr":{},"ip":{},"op":{},"w":{},"h":{},"layers":[{{"ddd":0,"ind":1,"ty":4,"nm":"box","sr":1,)"
        R"("ks":{{"o":{{"a":0,"k":100}},"r":{{"a":0,"k":0}},"p":{{"a":0,"k":[{},{},0]}},"a":{{"a":0,"k":[0,0,0]}},)"
        R"("s":{{"a":0,"k":[100,100,100]}}}},"ao":0,"shapes":[{{"ty":"gr","it":[)"
        R"({{"ty":"rc","d":1,"s":{{"a":0,"k":[{},{}]}},"p":{{"a":0,"k":[0,0]}},"r":{{"a":0,"k":0}}}},)"
        R"({{"ty":"fl","c":{{"a":0,"k":[1,0,0,1]}},"o":{{"a":0,"k":{}}}}},)"
        R"({{"ty":"tr","p":{{"a":0,"k":[0,0]}},"a":{{"a":0,"k":[0,0]}},"s":{{"a":0,"k":[100,100]}},"r":{{"a":0,"k":0}},"o":{{"a":0,"k":100}}}}]}}],)"
        R"("ip":{},"op":{},"st":0,"bm":0}}]}})",
        c.fr, c.ip, c.op, c.w, c.h, c.w / 2, c.h / 2, c.w, c.h, c.opacity, c.layer_ip, c.layer_op);
}

std::expected<LottieAnimation, DecodeError> load(const std::string& json) {
    return LottieAnimation::from_bytes(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
}

LottieAnimation loaded(const Comp& c) {
    auto a = load(lottie_json(c));
    if (!a) {
        ADD_FAILURE() << a.error().message();
        std::abort();
    }
    return std::move(*a);
}

}  // namespace

TEST(LottieAnimation, RenderSizeIsCappedKeepingTheAspect) {
    struct Case {
        double w, h;
        std::uint32_t rw, rh;
    };
    for (const Case c : {Case{1920, 1080, 512, 288}, Case{1000, 3, 512, 2}, Case{2000, 1, 512, 1},
                         Case{400, 300, 400, 300}, Case{300, 4000, 38, 512}}) {
        const auto a = loaded({.w = c.w, .h = c.h});
        EXPECT_EQ(a.render_width(), c.rw) << c.w << "x" << c.h;
        EXPECT_EQ(a.render_height(), c.rh) << c.w << "x" << c.h;
    }
}

TEST(LottieAnimation, TimebaseIsReducedToTwentyFramesASecond) {
    const auto sixty = loaded({.fr = 60, .ip = 0, .op = 90});
    EXPECT_EQ(sixty.playback_rate(), 20.0);
    EXPECT_DOUBLE_EQ(sixty.duration(), 1.5);
    EXPECT_EQ(sixty.frame_count(), 30u);
    EXPECT_DOUBLE_EQ(sixty.composition_time(29), 87.0);
    EXPECT_DOUBLE_EQ(sixty.composition_time(1000), 87.0);  // past the end: the last frame

    const auto film = loaded({.fr = 24, .ip = 0, .op = 48});
    EXPECT_EQ(film.frame_count(), 40u);
    for (std::uint64_t i : {0u, 1u, 7u, 39u}) {
        EXPECT_NEAR(film.composition_time(i), 1.2 * double(i), 1e-9) << i;
    }

    const auto slow = loaded({.fr = 10, .ip = 5, .op = 25});
    EXPECT_EQ(slow.playback_rate(), 10.0);
    EXPECT_EQ(slow.frame_count(), 20u);
    EXPECT_DOUBLE_EQ(slow.composition_time(3), 8.0);
}

TEST(LottieAnimation, FrameAtLoopsOverTheDuration) {
    const auto a = loaded({.fr = 20, .ip = 0, .op = 40});  // 2 s, 40 frames
    struct Case {
        double t;
        std::uint64_t frame;
    };
    for (const Case c : {Case{0, 0}, Case{0.49, 9}, Case{2.5, 10}, Case{1.999, 39}, Case{-3, 0}, Case{std::nan(""), 0},
                         Case{std::numeric_limits<double>::infinity(), 0}, Case{4.125, 2}}) {
        EXPECT_EQ(a.frame_at(c.t), c.frame) << c.t;
    }
}

TEST(LottieAnimation, OutPointBeforeInPointIsOneFrame) {
    auto a = loaded({.fr = 30, .ip = 20, .op = 10});
    EXPECT_EQ(a.duration(), 0.0);
    EXPECT_EQ(a.frame_count(), 1u);
    EXPECT_EQ(a.frame_at(5.0), 0u);
    EXPECT_EQ(a.composition_time(0), 10.0);
    // A range shorter than a frame still shows its one frame: composition frame 10, the earlier
    // of the two points.
    struct Case {
        double ip, op, layer_ip, layer_op;
        bool visible;
    };
    for (const Case c : {Case{20, 10, 5, 15, true}, Case{20, 10, 18, 25, false}, Case{10, 10, 5, 15, true},
                         Case{10, 10.5, 5, 15, true}, Case{10, 10.5, 11, 15, false}}) {
        auto shortest = loaded({.fr = 30, .ip = c.ip, .op = c.op, .layer_ip = c.layer_ip, .layer_op = c.layer_op});
        EXPECT_EQ(shortest.frame_count(), 1u);
        auto frame = shortest.render_frame(3);
        ASSERT_TRUE(frame.has_value()) << frame.error().message();
        EXPECT_EQ(frame->width, 100u);
        EXPECT_EQ(frame->pixel(50, 25)[3] != 0, c.visible) << c.ip << " to " << c.op << ", layer from " << c.layer_ip;
    }

    const auto empty = loaded({.fr = 30, .ip = 10, .op = 10});
    EXPECT_EQ(empty.frame_count(), 1u);
    EXPECT_EQ(empty.frame_at(1.0), 0u);
}

TEST(LottieAnimation, RendersStraightAlphaAtTheRequestedFrame) {
    // The box shows from composition frame 36 to 60 of a 60 fps composition starting at 10:
    // playback frame i shows composition frame 10 + 3i.
    auto a = loaded({.w = 1920, .h = 1080, .fr = 60, .ip = 10, .op = 100, .layer_ip = 36, .layer_op = 60});
    struct Case {
        std::uint64_t index;
        bool visible;
    };
    for (const Case c :
         {Case{0, false}, Case{8, false}, Case{9, true}, Case{16, true}, Case{17, false}, Case{500, false}}) {
        auto frame = a.render_frame(c.index);
        ASSERT_TRUE(frame.has_value()) << frame.error().message();
        ASSERT_EQ(frame->width, 512u);
        ASSERT_EQ(frame->height, 288u);
        const auto p = frame->pixel(256, 144);
        if (c.visible) {
            // Half-opaque red, premultiplied by the player, comes back straight.
            EXPECT_EQ(p[0], 255) << c.index;
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[2], 0);
            EXPECT_NEAR(p[3], 128, 1);
        } else {
            EXPECT_EQ(p, (std::array<std::uint8_t, 4>{0, 0, 0, 0})) << c.index;
        }
    }
}

TEST(LottieAnimation, BadDocumentsFailWithTheirTexts) {
    std::string deep(100000, '[');
    struct Case {
        const char* name;
        std::string json;
        DecodeError error;
    };
    const Case cases[] = {
        {"frame rate 0", lottie_json({.fr = 0}), DecodeError::decode("lottie: composition has a degenerate timebase")},
        {"negative frame rate", lottie_json({.fr = -24}),
         DecodeError::decode("lottie: composition has a degenerate timebase")},
        {"endless frames", lottie_json({.ip = -1e308, .op = 1e308}),
         DecodeError::decode("lottie: composition has a degenerate timebase")},
        {"zero width", lottie_json({.w = 0}), DecodeError::decode("lottie: composition has zero dimensions")},
        {"not an object", "[1, 2]", DecodeError::open("lottie: invalid Lottie document")},
        {"width as text", R"({"w":"10","h":10,"fr":30,"ip":0,"op":10,"layers":[]})",
         DecodeError::open("lottie: invalid Lottie document")},
        {"layers not objects", R"({"w":10,"h":10,"fr":30,"ip":0,"op":10,"layers":[1,2,3]})",
         DecodeError::open("lottie: invalid Lottie document")},
        {"nothing to draw", R"({"w":10,"h":10,"fr":30,"ip":0,"op":10,"layers":[]})",
         DecodeError::open("lottie: invalid Lottie document")},
        {"unknown layer kind", R"({"w":10,"h":10,"fr":30,"ip":0,"op":10,"layers":[{"ty":"bogus"}]})",
         DecodeError::open("lottie: invalid Lottie document")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = load(c.json);
        ASSERT_FALSE(a.has_value());
        EXPECT_EQ(a.error(), c.error);
    }
    for (const std::string& json : {std::string(R"({"w":10,)"), deep, std::string("\xff\xfe")}) {
        auto a = load(json);
        ASSERT_FALSE(a.has_value());
        EXPECT_EQ(a.error().kind(), DecodeError::Kind::Open);
        EXPECT_TRUE(a.error().detail().starts_with("lottie: ")) << a.error().detail();
        EXPECT_NE(a.error().detail(), "lottie: invalid Lottie document");
    }
}

TEST(LottieAnimation, OpensFiles) {
    TempFolder dir;
    const std::string json = lottie_json({.w = 64, .h = 64});
    const auto path = dir.write("sticker.json", Bytes(json.begin(), json.end()));
    auto a = LottieAnimation::open(path);
    ASSERT_TRUE(a.has_value()) << a.error().message();
    EXPECT_EQ(a->render_width(), 64u);

    const auto missing = dir.path("gone.json");
    auto gone = LottieAnimation::open(missing);
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error(), DecodeError::io("lottie " + missing + ": No such file or directory"));
}

namespace {

// Runs the scope in another working folder and comes back at its end.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : back_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    ~InFolder() {
        std::error_code ignored;
        std::filesystem::current_path(back_, ignored);
    }

private:
    std::filesystem::path back_;
};

}  // namespace

// A document may hold "assets" twice. The last array needs no change here (it is empty) while the
// first names a picture on the local disk: the player must never see that first array. The player
// looks for such a picture at " " + folder + name from the working folder, so the test works in a
// folder of its own where that name exists, and watches the file for any opening.
TEST(LottieAnimation, LocalPicturesNamedInAnyAssetsArrayAreNeverRead) {
    TempFolder dir;
    Bytes green;
    for (int i = 0; i < 16 * 16; ++i) green.insert(green.end(), {0, 255, 0, 255});
    const std::string picture = dir.write(" green.png", rgba_png(16, 16, green));
    const std::string image_layer =
        R"({"ddd":0,"ind":1,"ty":2,"refId":"local","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},)"
        R"("p":{"a":0,"k":[0,0,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},)"
        R"("ao":0,"ip":0,"op":30,"st":0,"bm":0})";
    const std::string json = R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":16,"h":16,)"
                             R"("assets":[{"id":"local","w":16,"h":16,"u":"","p":"green.png","e":0}],)"
                             R"("layers":[)" +
                             image_layer + R"(],"assets":[]})";

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, picture.c_str(), IN_OPEN | IN_ACCESS), 0);
    std::optional<std::expected<morvane::core::RgbaImage, DecodeError>> frame;
    {
        InFolder inside(dir.path(""));
        auto a = load(json);
        ASSERT_TRUE(a.has_value()) << a.error().message();
        frame = a->render_frame(0);
    }
    ASSERT_TRUE(frame->has_value()) << frame->error().message();
    EXPECT_EQ((**frame).pixel(8, 8), (std::array<std::uint8_t, 4>{0, 0, 0, 0})) << "the local picture was drawn";
    inotify_event events[4];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the local picture was opened";
    ::close(watch);
}
