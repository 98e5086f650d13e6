// The renderer's media cache on real files: decoders per (media, occurrence), stills, sticker
// animations, Lottie frames within their budget, LUTs and their failures logged once, proxies,
// and the eviction of media a long project no longer shows.
#include "morvane/render/media_cache.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

#include "morvane/core/log.hpp"
#include "render_media.hpp"

namespace morvane::render {
namespace {

using namespace testing;

// Warnings of the media cache's log target while it lives.
class CapturedWarnings {
public:
    CapturedWarnings() : logger_(core::logger("morvane_render::render::media_cache")) {
        sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(text_);
        sink_->set_pattern("%v");
        logger_->sinks().push_back(sink_);
    }
    ~CapturedWarnings() { std::erase(logger_->sinks(), sink_); }

    std::size_t count(const std::string& needle) const {
        const std::string all = text_.str();
        std::size_t n = 0;
        for (auto at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
        return n;
    }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

TEST(MediaCache, KeepsOneDecoderPerMediaAndOccurrence) {
    Board board;
    const MediaId film = board.media(plain_video("white"), 64, 36, 48);
    const MediaId other = board.media(plain_video("black"), 64, 36, 48);
    MediaCache cache;
    cache.begin_pass();
    ASSERT_TRUE(cache.video_frame(board.project, film, 0, at(3), false).has_value());
    ASSERT_TRUE(cache.video_frame(board.project, film, 1, at(3), false).has_value());
    ASSERT_TRUE(cache.video_frame(board.project, film, 0, at(4), true).has_value());
    ASSERT_TRUE(cache.video_frame(board.project, other, 0, at(4), false).has_value());
    EXPECT_EQ(cache.decoder_count(film), 2u);
    EXPECT_EQ(cache.decoder_count(), 3u);

    cache.invalidate_media(film);
    EXPECT_EQ(cache.decoder_count(film), 0u);
    EXPECT_EQ(cache.decoder_count(other), 1u);
    cache.reset();
    EXPECT_EQ(cache.decoder_count(), 0u);
}

TEST(MediaCache, MissingMediaAndUnreadableFilesAreErrorsThatAreNotKept) {
    Board board;
    MediaCache cache;
    const auto missing = cache.video_frame(board.project, MediaId{7}, 0, at(0), false);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "media MediaId(7) is not in the project media pool");
    EXPECT_EQ(cache.still_image(board.project, MediaId{7}).error().message(),
              "media MediaId(7) is not in the project media pool");

    // A file that is not a video yet: the error is returned and the next frame opens it again.
    const std::string path = media_folder().write("later.mp4", "not a video at all");
    const MediaId later = board.media(path, 64, 36, 48);
    const auto refused = cache.video_frame(board.project, later, 0, at(0), false);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message().starts_with("decode error: ")) << refused.error().message();
    EXPECT_EQ(cache.decoder_count(), 0u);
    std::filesystem::copy_file(plain_video("white"), path, std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(cache.video_frame(board.project, later, 0, at(0), false).has_value());
}

TEST(MediaCache, NoFrameFromBothReadsFailsAndKeepsTheDecoder) {
    Board board;
    const MediaId film = board.media(plain_video("white"), 64, 36, 48);
    MediaCache cache;
    const auto near_end = cache.video_frame(board.project, film, 0, at(49), false);
    ASSERT_TRUE(near_end.has_value()) << (near_end ? "" : near_end.error().message());
    EXPECT_EQ(near_end->width, 64u);

    const auto far = cache.video_frame(board.project, film, 0, at(400), false);
    ASSERT_FALSE(far.has_value());
    EXPECT_EQ(far.error().message(), "no frame available for media MediaId(" + std::to_string(film.value) +
                                         ") at RationalTime { value: 400, rate: Rational { num: 24, den: 1 } }");
    EXPECT_EQ(cache.decoder_count(film), 1u);
    EXPECT_TRUE(cache.video_frame(board.project, film, 0, at(2), false).has_value());
}

TEST(MediaCache, StillsAndStickersAreDecodedOnce) {
    Board board;
    const std::string png = media_folder().ffmpeg("-f lavfi -i color=c=red:s=8x6 -frames:v 1", "red.png");
    const MediaId still = board.media(png, 8, 6, 0, true);
    MediaCache cache;
    ASSERT_TRUE(cache.still_image(board.project, still).has_value());
    ASSERT_TRUE(cache.still_image(board.project, still).has_value());
    EXPECT_EQ(cache.still_count(), 1u);
    EXPECT_GE(cache.still(still)->pixels().pixel(2, 2)[0], 250);
    EXPECT_EQ(cache.still(still)->pixels().pixel(2, 2)[3], 255);

    const StickerAsset& spin = *stickers::builtin("star_spin");
    ASSERT_TRUE(cache.sticker(spin).has_value());
    const StickerAnimation* animation = cache.sticker_animation("star_spin");
    ASSERT_NE(animation, nullptr);
    EXPECT_GT(animation->frames.size(), 1u);
    std::uint64_t total = 0;
    for (const std::uint32_t d : animation->delays_ms) total += d;
    EXPECT_EQ(animation->total_ms, total);
    ASSERT_TRUE(cache.sticker(*stickers::builtin("heart")).has_value());
    EXPECT_EQ(cache.sticker_animation("heart")->frames.size(), 1u);

    cache.reset();  // stickers are kept by name across projects
    EXPECT_NE(cache.sticker_animation("star_spin"), nullptr);
    EXPECT_EQ(cache.still_count(), 0u);
}

TEST(MediaCache, LottieFramesStayWithinTheirBudgetExceptThoseOfThePass) {
    // 512 x 512 frames are 1 MiB each: 32 fit the budget.
    const std::string path = lottie_square(512, 60, "budget.json");
    MediaCache cache;
    for (int i = 0; i < 40; ++i) {
        cache.begin_pass();
        ASSERT_EQ(cache.lottie_frame(path, i / 20.0), std::uint64_t(i));
    }
    EXPECT_EQ(cache.lottie_frame_count(path), 32u);
    EXPECT_NE(cache.lottie_image(path, 39), nullptr);
    EXPECT_EQ(cache.lottie_image(path, 0), nullptr);

    MediaCache busy;
    busy.begin_pass();
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(busy.lottie_frame(path, i / 20.0).has_value());
    }
    EXPECT_EQ(busy.lottie_frame_count(path), 40u);
    busy.begin_pass();
    ASSERT_EQ(busy.lottie_frame(path, 45 / 20.0), 45u);
    EXPECT_EQ(busy.lottie_frame_count(path), 32u);
    EXPECT_NE(busy.lottie_image(path, 45), nullptr);
}

TEST(MediaCache, AFailedLottieOrLutIsLoggedOnceAndNeverRetried) {
    CapturedWarnings warnings;
    MediaCache cache;
    const std::string bad_lottie = media_folder().write("bad.json", "{ not lottie");
    EXPECT_FALSE(cache.lottie_frame(bad_lottie, 0.0).has_value());
    EXPECT_FALSE(cache.lottie_frame(bad_lottie, 1.0).has_value());
    EXPECT_EQ(warnings.count("lottie '" + bad_lottie + "' failed to load: "), 1u) << warnings.text();

    const std::string nowhere = media_folder().path("missing.cube");
    EXPECT_EQ(cache.lut_table(nowhere), nullptr);
    EXPECT_EQ(cache.lut_table(nowhere), nullptr);
    EXPECT_EQ(warnings.count("LUT '" + nowhere + "' failed to read: "), 1u) << warnings.text();

    const std::string flat = media_folder().write("flat.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    EXPECT_EQ(cache.lut_table(flat), nullptr);
    EXPECT_EQ(cache.lut_table(flat), nullptr);
    EXPECT_EQ(warnings.count("LUT '" + flat + "' failed to parse: "), 1u) << warnings.text();

    const auto good = cache.lut_table(inverting_cube());
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->cube.size(), 2u);
    EXPECT_EQ(cache.lut_table(inverting_cube()), good);
}

TEST(MediaCache, ProxiesReplaceTheFileWhileTheyAreInUse) {
    Board board;
    const MediaId film = board.media(plain_video("white", "64x36"), 64, 36, 48);
    const MediaId other = board.media(plain_video("black"), 64, 36, 48);
    MediaCache cache;
    cache.bind_proxy(film, plain_video("white", "32x18"));
    EXPECT_EQ(cache.video_frame(board.project, film, 0, at(0), false)->width, 32u);
    ASSERT_TRUE(cache.video_frame(board.project, other, 0, at(0), false).has_value());

    cache.set_use_proxies(true);  // no change: nothing closes
    EXPECT_EQ(cache.decoder_count(), 2u);
    cache.set_use_proxies(false);  // only the decoder of the bound media closes
    EXPECT_EQ(cache.decoder_count(film), 0u);
    EXPECT_EQ(cache.decoder_count(other), 1u);
    EXPECT_EQ(cache.video_frame(board.project, film, 0, at(0), false)->width, 64u);

    cache.set_use_proxies(true);
    EXPECT_EQ(cache.video_frame(board.project, film, 0, at(0), false)->width, 32u);
    cache.unbind_proxy(film);
    EXPECT_EQ(cache.decoder_count(film), 0u);
    EXPECT_EQ(cache.video_frame(board.project, film, 0, at(0), false)->width, 64u);
}

TEST(MediaCache, DecodersAndStillsIdleForManyPassesAreClosed) {
    Board board;
    const MediaId early = board.media(plain_video("white"), 64, 36, 48);
    const MediaId late = board.media(plain_video("black"), 64, 36, 48);
    const MediaId still =
        board.media(media_folder().ffmpeg("-f lavfi -i color=c=red:s=8x6 -frames:v 1", "red.png"), 8, 6, 0, true);
    MediaCache cache;
    cache.begin_pass();
    ASSERT_TRUE(cache.video_frame(board.project, early, 0, at(0), false).has_value());
    ASSERT_TRUE(cache.still_image(board.project, still).has_value());
    for (std::uint64_t pass = 0; pass < kIdlePassesBeforeEviction; ++pass) {
        cache.begin_pass();
        ASSERT_TRUE(cache.video_frame(board.project, late, 0, at(0), false).has_value());
    }
    EXPECT_EQ(cache.decoder_count(early), 1u);
    EXPECT_EQ(cache.still_count(), 1u);
    cache.begin_pass();
    EXPECT_EQ(cache.decoder_count(early), 0u);
    EXPECT_EQ(cache.still_count(), 0u);
    EXPECT_EQ(cache.decoder_count(late), 1u);
}

}  // namespace
}  // namespace morvane::render
