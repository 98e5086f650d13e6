#include <gtest/gtest.h>

#include <limits>

#include "fixtures.hpp"
#include "morvane/models/looks.hpp"

namespace morvane::models {
namespace {

using namespace testing;

constexpr const char* kRange = "invalid time range (negative or zero duration where positive required)";
constexpr const char* kBounds = "source range is outside the media bounds";
constexpr const char* kOverlapVideo = "clip overlaps an existing clip on TrackId#101";
constexpr std::int64_t kMaxTick = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinTick = std::numeric_limits<std::int64_t>::min();

// Video lane: clip 1 at [0, 48) showing film [100, 148), clip 2 at [48, 72).
struct PlacementTest : ::testing::Test {
    Project project = edit_project();

    void SetUp() override {
        place_media(project, kVideo, 1, 0, 48, 100);
        place_media(project, kVideo, 2, 48, 24, 300);
    }
    const Clip& clip(std::uint64_t id) const { return *project.clip(ClipId{id}); }
};

TEST_F(PlacementTest, AddClipRefusals) {
    EXPECT_EQ(mismatch({24, 1}, {25, 1}),
              "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 25, den: 1 }");
    expect_refusals(
        project,
        {
            {"unknown media wins",
             [](Project& p) {
                 return outcome(p.add_clip(kText, MediaId{77}, span(0, 0, {25, 1}), at(0, {30, 1})));
             },
             "unknown media: MediaId#77"},
            {"source rate before start rate",
             [](Project& p) {
                 return outcome(p.add_clip(kVideo, kFilm, span(0, 0, {25, 1}), at(0, {30, 1})));
             },
             mismatch({24, 1}, {25, 1})},
            {"start rate before empty range",
             [](Project& p) {
                 return outcome(p.add_clip(kVideo, kSong, span(0, 0, {48, 1}), at(0, {30, 1})));
             },
             mismatch({24, 1}, {30, 1})},
            {"empty source", [](Project& p) { return outcome(p.add_clip(kVideo, kFilm, span(0, 0), at(500))); },
             kRange},
            {"negative source start",
             [](Project& p) { return outcome(p.add_clip(kVideo, kFilm, span(-1, 10), at(500))); }, kBounds},
            {"past the media end",
             [](Project& p) { return outcome(p.add_clip(kVideo, kFilm, span(990, 11), at(500))); }, kBounds},
            {"negative start into a still",
             [](Project& p) {
                 return outcome(p.add_clip(kVideo, kStill, span(-1, 10, {1000, 1}), at(500)));
             },
             kBounds},
            {"media on a text lane", [](Project& p) { return outcome(p.add_clip(kText, kFilm, span(0, 10), at(500))); },
             "track TrackId#103 (Text) cannot hold this clip"},
            {"unknown lane", [](Project& p) { return outcome(p.add_clip(TrackId{9}, kFilm, span(0, 10), at(500))); },
             "unknown track: TrackId#9"},
            {"overlap", [](Project& p) { return outcome(p.add_clip(kVideo, kFilm, span(0, 10), at(70))); },
             kOverlapVideo},
        });
}

TEST_F(PlacementTest, AddClipLengthAtTimelineRate) {
    project.add_media(MediaSource{MediaId{4}, "/media/sixty.mp4", 64, 64, {60, 1}, at(600, {60, 1}), false, false});
    const struct {
        TrackId lane;
        MediaId media;
        TimeRange source;
        std::int64_t start;
        std::int64_t length;
    } cases[] = {
        {kVideo, kFilm, span(990, 10), 72, 10},
        {kVideo, kFilm, span(0, 1000), 100, 1000},
        {kVideo, kStill, span(0, 100000, {1000, 1}), 2000, 2400},  // a still is not bounded by its duration
        {kAudio, kSong, span(0, 3, {48, 1}), 0, 2},                // 1.5 rounds up
        {kAudio, MediaId{4}, span(0, 1, {60, 1}), 10, 1},          // 0.4 is raised to one tick
        {kVideo, kFilm, span(0, 5), -20, 5},                       // the start's sign is not checked
    };
    for (const auto& c : cases) {
        const ClipId id = project.add_clip(c.lane, c.media, c.source, at(c.start)).value();
        EXPECT_GE(id.value, 1000u);
        EXPECT_EQ(*project.clip(id),
                  Clip::make(id, ClipSource{ClipSource::Media{c.media, c.source}}, span(c.start, c.length)))
            << c.length;
        EXPECT_EQ(project.timeline.track_of_clip(id), c.lane);
    }
}

TEST_F(PlacementTest, AddGeneratedClip) {
    Generator sparkle = text();
    sparkle.get_if<Generator::Text>()->style.effect_preset = "sparkle";
    expect_refusals(
        project,
        {
            {"rate",
             [](Project& p) {
                 return outcome(p.add_generated_clip(kText, text(), span(0, 0, {30, 1})));
             },
             mismatch({24, 1}, {30, 1})},
            {"empty", [](Project& p) { return outcome(p.add_generated_clip(kText, text(), span(0, 0))); }, kRange},
            {"unknown text effect",
             [&](Project& p) { return outcome(p.add_generated_clip(kText, sparkle, span(0, 10))); },
             "invalid parameter: unknown text effect 'sparkle'"},
            {"invalid generator",
             [](Project& p) {
                 return outcome(p.add_generated_clip(kSticker, shape(ShapeKind{ShapeKind::Polygon{2}}), span(0, 10)));
             },
             "invalid parameter: polygon sides must be in 3..=20"},
            {"text on a sticker lane",
             [](Project& p) { return outcome(p.add_generated_clip(kSticker, text(), span(0, 10))); },
             "track TrackId#104 (Sticker) cannot hold this clip"},
            {"colour on a video lane",
             [](Project& p) {
                 return outcome(p.add_generated_clip(kVideo, Generator{Generator::SolidColor{}}, span(100, 10)));
             },
             "track TrackId#101 (Video) cannot hold this clip"},
        });

    Generator neon = text("Glow");
    auto& style = neon.get_if<Generator::Text>()->style;
    style.effect_preset = "neon";
    style.background = TextBackground{{1, 2, 3, 4}, 0.5f};
    const ClipId id = project.add_generated_clip(kText, neon, span(-5, 30)).value();
    const Clip& made = *project.clip(id);
    EXPECT_EQ(made.timeline, span(-5, 30));
    const TextStyle& stored = made.content.generated()->get_if<Generator::Text>()->style;
    EXPECT_EQ(stored.shadow, TextEffectPreset::find("neon")->shadow);
    EXPECT_EQ(stored.stroke, TextEffectPreset::find("neon")->stroke);
    EXPECT_FALSE(stored.background);
    EXPECT_EQ(project.add_generated_clip(kText, text(), span(20, 10)).error().message(),
              "clip overlaps an existing clip on TrackId#103");
}

TEST_F(PlacementTest, MoveClip) {
    project.timeline.push_track(Track::make(TrackId{120}, TrackKind::Video, "B"));
    project.timeline.clip(ClipId{2})->link = 7;
    expect_refusals(
        project, {
                     {"rate",
                      [](Project& p) {
                          return p.move_clip(ClipId{99}, kVideo, at(-1, {30, 1}));
                      },
                      mismatch({24, 1}, {30, 1})},
                     {"negative start", [](Project& p) { return p.move_clip(ClipId{99}, kVideo, at(-1)); }, kRange},
                     {"unknown clip", [](Project& p) { return p.move_clip(ClipId{99}, TrackId{9}, at(0)); },
                      "unknown clip: ClipId#99"},
                     {"unknown lane", [](Project& p) { return p.move_clip(ClipId{1}, TrackId{9}, at(0)); },
                      "unknown track: TrackId#9"},
                     {"lane kind", [](Project& p) { return p.move_clip(ClipId{1}, kText, at(0)); },
                      "track TrackId#103 (Text) cannot hold this clip"},
                     {"one tick into the next clip", [](Project& p) { return p.move_clip(ClipId{1}, kVideo, at(1)); },
                      kOverlapVideo},
                 });

    // Overlapping only its own old place, and ending exactly where the next clip starts.
    ASSERT_TRUE(project.move_clip(ClipId{2}, kVideo, at(60)));
    EXPECT_EQ(clip(2).timeline, span(60, 24));
    ASSERT_TRUE(project.move_clip(ClipId{1}, kVideo, at(12)));
    EXPECT_EQ(clip(1).timeline, span(12, 48));

    const Clip before = clip(2);
    ASSERT_TRUE(project.move_clip(ClipId{2}, TrackId{120}, at(5)));
    EXPECT_EQ(project.timeline.track_of_clip(ClipId{2}), TrackId{120});
    Clip expected = before;
    expected.timeline = span(5, 24);
    EXPECT_EQ(clip(2), expected);
    EXPECT_EQ(project.timeline.track(kVideo)->clips.size(), 1u);
}

TEST_F(PlacementTest, TrimClipRefusals) {
    Clip& orphan = place_media(project, kVideo, 5, 900, 10);
    std::get<ClipSource::Media>(orphan.content.value).media = MediaId{55};
    expect_refusals(
        project,
        {
            {"empty range first",
             [](Project& p) {
                 return p.trim_clip(ClipId{99}, span(0, 0, {30, 1}));
             },
             kRange},
            {"unknown clip",
             [](Project& p) {
                 return p.trim_clip(ClipId{99}, span(0, 5, {30, 1}));
             },
             "unknown clip: ClipId#99"},
            {"rate",
             [](Project& p) {
                 return p.trim_clip(ClipId{1}, span(0, 5, {30, 1}));
             },
             mismatch({24, 1}, {30, 1})},
            {"overlap", [](Project& p) { return p.trim_clip(ClipId{1}, span(0, 49)); }, kOverlapVideo},
            {"before the media start", [](Project& p) { return p.trim_clip(ClipId{1}, span(-101, 149)); }, kBounds},
            {"past the media end", [](Project& p) { return p.trim_clip(ClipId{2}, span(48, 701)); }, kBounds},
            {"missing media", [](Project& p) { return p.trim_clip(ClipId{5}, span(900, 5)); },
             "unknown media: MediaId#55"},
        });
}

TEST_F(PlacementTest, TrimClipMovesTheMediaRangeWithTheEdges) {
    const struct {
        const char* name;
        Rational speed;
        bool reversed;
        bool freeze;
        MediaId media;
        TimeRange trimmed;
        TimeRange source;  // expected afterwards
    } cases[] = {
        {"left edge in", {1, 1}, false, false, kFilm, span(510, 38), span(110, 38)},
        {"reversed left edge in", {1, 1}, true, false, kFilm, span(510, 38), span(100, 38)},
        {"reversed right edge in", {1, 1}, true, false, kFilm, span(500, 38), span(110, 38)},
        {"double speed", {2, 1}, false, false, kFilm, span(505, 20), span(110, 40)},
        {"freeze frame", {1, 1}, false, true, kFilm, span(400, 90), span(100, 1)},
        {"still before its start", {1, 1}, false, false, kStill, span(300, 500), span(0, 20833, {1000, 1})},
    };
    for (const auto& c : cases) {
        Project p = project;
        Clip& subject = place_media(p, kVideo, 7, 500, 48, 100, c.media);
        subject.speed = c.speed;
        subject.reversed = c.reversed;
        subject.freeze_frame = c.freeze;
        if (c.media == kStill) {
            subject.content.media()->source = span(100, 2000, {1000, 1});
        }
        ASSERT_TRUE(p.trim_clip(ClipId{7}, c.trimmed)) << c.name;
        EXPECT_EQ(p.clip(ClipId{7})->timeline, c.trimmed) << c.name;
        EXPECT_EQ(p.clip(ClipId{7})->content.media()->source, c.source) << c.name;
    }

    const ClipId title = project.add_generated_clip(kText, text(), span(0, 10)).value();
    ASSERT_TRUE(project.trim_clip(title, span(-3, 40)));
    EXPECT_EQ(project.clip(title)->timeline, span(-3, 40));
}

TEST_F(PlacementTest, DuplicateClip) {
    project.timeline.clip(ClipId{1})->link = 7;
    project.timeline.clip(ClipId{1})->effects.push_back(EffectInstance{"vignette", {}});
    expect_refusals(
        project,
        {
            {"rate",
             [](Project& p) {
                 return outcome(p.duplicate_clip(ClipId{99}, kVideo, at(-1, {30, 1})));
             },
             mismatch({24, 1}, {30, 1})},
            {"negative start", [](Project& p) { return outcome(p.duplicate_clip(ClipId{99}, kVideo, at(-1))); },
             kRange},
            {"unknown clip", [](Project& p) { return outcome(p.duplicate_clip(ClipId{99}, TrackId{9}, at(0))); },
             "unknown clip: ClipId#99"},
            {"unknown lane", [](Project& p) { return outcome(p.duplicate_clip(ClipId{1}, TrackId{9}, at(0))); },
             "unknown track: TrackId#9"},
            {"lane kind", [](Project& p) { return outcome(p.duplicate_clip(ClipId{1}, kText, at(0))); },
             "track TrackId#103 (Text) cannot hold this clip"},
            {"onto its own place", [](Project& p) { return outcome(p.duplicate_clip(ClipId{2}, kVideo, at(60))); },
             kOverlapVideo},
        });

    const ClipId copy = project.duplicate_clip(ClipId{1}, kAudio, at(10)).value();
    Clip expected = clip(1);
    expected.id = copy;
    expected.timeline.start = at(10);
    expected.link.reset();
    EXPECT_EQ(clip(copy.value), expected);
    EXPECT_EQ(project.timeline.track_of_clip(copy), kAudio);
    EXPECT_EQ(clip(1).link, 7u);
}

TEST_F(PlacementTest, RemoveClip) {
    const Clip before = clip(2);
    EXPECT_EQ(project.remove_clip(ClipId{2}), before);
    EXPECT_FALSE(project.clip(ClipId{2}));
    EXPECT_FALSE(project.timeline.track_of_clip(ClipId{2}));
    EXPECT_FALSE(project.remove_clip(ClipId{2}));
}

// Video lane after SetUp plus clip 3 at [100, 110): shifting from 48 moves clips 2 and 3.
TEST_F(PlacementTest, ShiftClipsRefusalsChangeNothing) {
    place_media(project, kVideo, 3, 100, 10);
    Project damaged_rate = project;
    place_raw(damaged_rate, kVideo, media_clip(900, 200, 10, {25, 1}));
    Project near_end = project;
    place_raw(near_end, kVideo, media_clip(901, kMaxTick - 20, 10));
    const struct {
        const char* name;
        const Project& fixture;
        TrackId lane;
        RationalTime from;
        RationalTime delta;
        std::string message;
    } cases[] = {
        {"from rate", project, TrackId{9}, at(48, {30, 1}), at(0, {25, 1}), mismatch({24, 1}, {30, 1})},
        {"delta rate", project, TrackId{9}, at(48), at(0, {25, 1}), mismatch({24, 1}, {25, 1})},
        {"zero delta", project, TrackId{9}, at(48), at(0), kRange},
        {"unknown lane", project, TrackId{9}, at(48), at(5), "unknown track: TrackId#9"},
        {"before the timeline start", project, kVideo, at(1), at(-49), kRange},
        {"onto an earlier clip", project, kVideo, at(48), at(-1), kOverlapVideo},
        {"a moving clip at another rate", damaged_rate, kVideo, at(48), at(5), mismatch({24, 1}, {25, 1})},
        {"a moving clip past the last tick", near_end, kVideo, at(48), at(30), "time arithmetic overflow"},
    };
    for (const auto& c : cases) {
        Project p = c.fixture;
        const auto result = p.shift_clips(c.lane, c.from, c.delta);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message(), c.message) << c.name;
        EXPECT_EQ(p, c.fixture) << c.name;
    }
}

TEST_F(PlacementTest, ShiftClips) {
    place_media(project, kVideo, 3, 100, 10);
    const Project before = project;
    EXPECT_EQ(project.shift_clips(kAudio, at(0), at(5)).value(), std::nullopt);
    EXPECT_EQ(project.shift_clips(kVideo, at(101), at(5)).value(), std::nullopt);
    EXPECT_EQ(project, before);

    EXPECT_EQ(project.shift_clips(kVideo, at(48), at(10)).value(), at(58));
    EXPECT_EQ(clip(1).timeline, span(0, 48));
    EXPECT_EQ(clip(2).timeline, span(58, 24));
    EXPECT_EQ(clip(3).timeline, span(110, 10));
    // Pulling back exactly onto the end of the earlier clip touches it without overlapping.
    EXPECT_EQ(project.shift_clips(kVideo, at(50), at(-10)).value(), at(48));
    EXPECT_EQ(clip(2).timeline, span(48, 24));
    EXPECT_EQ(clip(3).timeline, span(100, 10));
}

TEST_F(PlacementTest, RippleDelete) {
    place_media(project, kVideo, 3, 72, 10);
    Project damaged_rate = project;
    place_raw(damaged_rate, kVideo, media_clip(900, 200, 10, {25, 1}));
    Project near_start = project;
    place_raw(near_start, kVideo, media_clip(901, kMinTick, 10));
    place_raw(near_start, kVideo, media_clip(902, kMinTick + 5, 10));
    const struct {
        const char* name;
        const Project& fixture;
        ClipId clip;
        std::string message;
    } cases[] = {
        {"unknown clip", project, ClipId{99}, "unknown clip: ClipId#99"},
        {"a later clip at another rate", damaged_rate, ClipId{1}, mismatch({24, 1}, {25, 1})},
        {"a later clip past the first tick", near_start, ClipId{901}, "time arithmetic overflow"},
    };
    for (const auto& c : cases) {
        Project p = c.fixture;
        const auto result = p.ripple_delete(c.clip);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message(), c.message) << c.name;
        EXPECT_EQ(p, c.fixture) << c.name;
    }

    const Clip first = clip(1);
    EXPECT_EQ(project.ripple_delete(ClipId{1}).value(), first);
    EXPECT_FALSE(project.clip(ClipId{1}));
    EXPECT_EQ(clip(2).timeline, span(0, 24));
    EXPECT_EQ(clip(3).timeline, span(24, 10));
}

}  // namespace
}  // namespace morvane::models
