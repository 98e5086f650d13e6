#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "morvane/models/looks.hpp"

namespace morvane::models {
namespace {

using namespace testing;

constexpr const char* kAudioLane = "track TrackId#102 (Audio) cannot hold this clip";

// Film 1, still 2 and freeze frame 6 on the video lane; text 3, shape 4 and song 5 on their lanes.
struct LookTest : ::testing::Test {
    Project project = edit_project();

    void SetUp() override {
        place_media(project, kVideo, 1, 0, 48);
        place_media(project, kVideo, 2, 48, 48, 0, kStill);
        place(project, kText, generated_clip(3, text(), 0, 30));
        place(project, kSticker, generated_clip(4, shape(), 0, 30));
        place_media(project, kAudio, 5, 0, 48, 0, kSong);
        place_media(project, kVideo, 6, 100, 10).freeze_frame = true;
    }
    const Clip& clip(std::uint64_t id) const { return *project.clip(ClipId{id}); }
};

Edit crop(std::uint64_t id, CropRect rect) {
    return [=](Project& p) { return p.set_clip_crop(ClipId{id}, rect, true, false); };
}

TEST_F(LookTest, LookRefusals) {
    const char* unknown = "unknown clip: ClipId#99";
    expect_refusals(
        project,
        {
            {"bad crop wins over the audio lane", crop(5, {0, 0, 0.001f, 1}),
             "invalid parameter: crop: kept region must be at least 0.01 per axis"},
            {"crop on the audio lane", crop(5, {}), kAudioLane},
            {"crop on an unknown clip", crop(99, {}), unknown},
            {"mask value first",
             [](Project& p) {
                 return p.set_clip_mask(ClipId{99}, Mask{MaskKind::Circle, 2.0f, false});
             },
             "invalid parameter: mask feather = 2 out of range [0, 1]"},
            {"mask on text", [](Project& p) { return p.set_clip_mask(ClipId{3}, Mask{}); },
             "invalid parameter: a mask requires a media-backed clip"},
            {"mask on the audio lane", [](Project& p) { return p.set_clip_mask(ClipId{5}, std::nullopt); }, kAudioLane},
            {"chroma key on a shape", [](Project& p) { return p.set_clip_chroma(ClipId{4}, ChromaKey{}); },
             "invalid parameter: chroma key requires a media-backed clip"},
            {"stabilising text", [](Project& p) { return p.set_clip_stabilize(ClipId{3}, StabilizeLevel::Smooth); },
             "invalid parameter: stabilization requires a media-backed clip"},
            {"clearing the stabilisation of a still",
             [](Project& p) { return p.set_clip_stabilize(ClipId{2}, std::nullopt); },
             "invalid parameter: stabilization requires video (stills have no motion)"},
            {"unknown filter",
             [](Project& p) {
                 return p.set_clip_filter(ClipId{5}, Filter{"sepia", 0.5f});
             },
             "invalid parameter: unknown filter 'sepia'"},
            {"filter on the audio lane",
             [](Project& p) {
                 return p.set_clip_filter(ClipId{5}, Filter{"warm", 0.5f});
             },
             kAudioLane},
            {"empty LUT path",
             [](Project& p) {
                 return p.set_clip_lut(ClipId{1}, Lut{" ", 0.5f});
             },
             "invalid parameter: empty LUT path"},
            {"clearing a LUT on the audio lane", [](Project& p) { return p.set_clip_lut(ClipId{5}, std::nullopt); },
             kAudioLane},
            {"adjustment range", [](Project& p) { return p.set_clip_adjustments(ClipId{1}, ColorAdjustments{2.0f}); },
             "invalid parameter: brightness = 2 out of range [-1, 1]"},
            {"adjustments on an unknown clip", [](Project& p) { return p.set_clip_adjustments(ClipId{99}, {}); },
             unknown},
            {"animation lane before its id",
             [](Project& p) { return p.set_clip_animation(ClipId{5}, AnimationSlot::In, AnimationRef{"wiggle"}); },
             kAudioLane},
            {"unknown animation",
             [](Project& p) { return p.set_clip_animation(ClipId{1}, AnimationSlot::In, AnimationRef{"wiggle"}); },
             "invalid parameter: unknown animation 'wiggle'"},
            {"animation in the wrong slot",
             [](Project& p) { return p.set_clip_animation(ClipId{1}, AnimationSlot::Out, AnimationRef{"fade_in"}); },
             "invalid parameter: animation 'fade_in' does not fit that slot"},
            {"text preset on video",
             [](Project& p) {
                 return p.set_clip_animation(ClipId{1}, AnimationSlot::Combo, AnimationRef{"typewriter"});
             },
             "invalid parameter: animation 'typewriter' is a text preset"},
            {"animation on an unknown clip",
             [](Project& p) { return p.set_clip_animation(ClipId{99}, AnimationSlot::In, std::nullopt); }, unknown},
        });
}

TEST_F(LookTest, LooksOnGeneratedAndMediaClips) {
    for (const std::uint64_t id : {1u, 3u, 4u}) {
        ASSERT_TRUE(project.set_clip_crop(ClipId{id}, CropRect{0.1f, 0.1f, 0.5f, 0.5f}, true, true)) << id;
        ASSERT_TRUE(project.set_clip_filter(ClipId{id}, Filter{"warm", 0.3f})) << id;
        ASSERT_TRUE(project.set_clip_lut(ClipId{id}, Lut{"/luts/a.cube", 1.0f})) << id;
        ASSERT_TRUE(project.set_clip_adjustments(ClipId{id}, ColorAdjustments{0.1f, 0.2f, 0.3f, 0.4f, -1.0f})) << id;
        ASSERT_TRUE(project.set_clip_animation(ClipId{id}, AnimationSlot::In, AnimationRef{"zoom_in"})) << id;
        const Clip& c = clip(id);
        EXPECT_EQ(c.crop, (CropRect{0.1f, 0.1f, 0.5f, 0.5f}));
        EXPECT_TRUE(c.flip_h && c.flip_v);
        EXPECT_EQ(c.filter, (Filter{"warm", 0.3f}));
        EXPECT_EQ(c.lut->path, "/luts/a.cube");
        EXPECT_EQ(c.adjust.temperature, -1.0f);
        EXPECT_EQ(c.animation_in, AnimationRef{"zoom_in"});
    }
    ASSERT_TRUE(project.set_clip_mask(ClipId{1}, Mask{MaskKind::Heart, 0.5f, true}));
    ASSERT_TRUE(project.set_clip_chroma(ClipId{1}, ChromaKey{{0, 255, 0}, 0.6f, 0.1f}));
    ASSERT_TRUE(project.set_clip_stabilize(ClipId{1}, StabilizeLevel::MaxSmooth));
    EXPECT_EQ(clip(1).mask->kind, MaskKind::Heart);
    EXPECT_EQ(clip(1).chroma_key->strength, 0.6f);
    EXPECT_EQ(clip(1).stabilize, StabilizeLevel::MaxSmooth);
    ASSERT_TRUE(project.set_clip_mask(ClipId{1}, std::nullopt));
    ASSERT_TRUE(project.set_clip_stabilize(ClipId{6}, StabilizeLevel::Smooth));  // a freeze frame of a video
    EXPECT_FALSE(clip(1).mask);
    ASSERT_TRUE(project.set_clip_filter(ClipId{1}, std::nullopt));
    EXPECT_FALSE(clip(1).filter);
}

TEST_F(LookTest, ComboAnimationsExcludeEntranceAndExit) {
    const struct {
        AnimationSlot slot;
        std::optional<const char*> id;
        const char* in;
        const char* out;
        const char* combo;
    } steps[] = {
        {AnimationSlot::In, "fade_in", "fade_in", nullptr, nullptr},
        {AnimationSlot::Out, "fade_out", "fade_in", "fade_out", nullptr},
        {AnimationSlot::Combo, "pulse", nullptr, nullptr, "pulse"},
        {AnimationSlot::In, "slide_up", "slide_up", nullptr, nullptr},
        {AnimationSlot::Combo, "rock", nullptr, nullptr, "rock"},
        {AnimationSlot::In, std::nullopt, nullptr, nullptr, "rock"},  // clearing touches no other slot
        {AnimationSlot::Combo, std::nullopt, nullptr, nullptr, nullptr},
    };
    const auto ref = [](const char* id) { return id ? std::optional(AnimationRef{id}) : std::nullopt; };
    for (const auto& step : steps) {
        ASSERT_TRUE(project.set_clip_animation(ClipId{1}, step.slot, step.id ? ref(*step.id) : std::nullopt));
        EXPECT_EQ(clip(1).animation_in, ref(step.in));
        EXPECT_EQ(clip(1).animation_out, ref(step.out));
        EXPECT_EQ(clip(1).animation_combo, ref(step.combo));
    }
    ASSERT_TRUE(project.set_clip_animation(ClipId{3}, AnimationSlot::Combo, AnimationRef{"typewriter"}));
    EXPECT_EQ(clip(3).animation_combo, AnimationRef{"typewriter"});
}

TEST_F(LookTest, ContentAndSlotRefusals) {
    Generator sparkle = text();
    sparkle.get_if<Generator::Text>()->style.effect_preset = "sparkle";
    const auto replace = [](std::uint64_t id, MediaId media, TimeRange source) {
        return [=](Project& p) { return p.replace_clip_media(ClipId{id}, media, source); };
    };
    const auto slot = [](std::uint64_t id, SlotMedia accepts) {
        return [=](Project& p) { return p.set_clip_replaceable(ClipId{id}, Replaceable{1, accepts, "Hero"}); };
    };
    expect_refusals(
        project,
        {
            {"generator on a media clip", [](Project& p) { return p.set_generator(ClipId{1}, text()); },
             "track TrackId#101 (Video) cannot hold this clip"},
            {"generator on an unknown clip", [](Project& p) { return p.set_generator(ClipId{99}, text()); },
             "unknown clip: ClipId#99"},
            {"unknown text effect", [&](Project& p) { return p.set_generator(ClipId{3}, sparkle); },
             "invalid parameter: unknown text effect 'sparkle'"},
            {"invalid generator",
             [](Project& p) { return p.set_generator(ClipId{4}, shape(ShapeKind{ShapeKind::Star{30}})); },
             "invalid parameter: star points must be in 3..=20"},
            {"text onto a sticker lane", [](Project& p) { return p.set_generator(ClipId{4}, text()); },
             "track TrackId#104 (Sticker) cannot hold this clip"},
            {"media of a freeze frame", replace(6, MediaId{77}, span(0, 1)),
             "invalid parameter: cannot replace the media of a freeze-frame clip"},
            {"unknown media", replace(1, MediaId{77}, span(0, 1)), "unknown media: MediaId#77"},
            {"rate before bounds", replace(1, kFilm, span(5000, 10, {25, 1})),
             "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 25, den: 1 }"},
            {"empty range", replace(1, kFilm, span(0, 0)),
             "invalid time range (negative or zero duration where positive required)"},
            {"out of bounds", replace(1, kFilm, span(999, 2)), "source range is outside the media bounds"},
            {"negative start into a still", replace(2, kStill, span(-1, 2, {1000, 1})),
             "source range is outside the media bounds"},
            {"media onto a text lane", replace(3, kFilm, span(0, 10)),
             "track TrackId#103 (Text) cannot hold this clip"},
            {"slot on text", slot(3, SlotMedia::Any), "invalid parameter: replaceable slots apply only to media clips"},
            {"audio slot on video", slot(1, SlotMedia::AudioOnly),
             "invalid parameter: a AudioOnly slot cannot sit on a Video track"},
            {"video slot on audio", slot(5, SlotMedia::VideoOnly),
             "invalid parameter: a VideoOnly slot cannot sit on a Audio track"},
            {"image slot on audio", slot(5, SlotMedia::ImageOnly),
             "invalid parameter: a ImageOnly slot cannot sit on a Audio track"},
            {"any slot on audio", slot(5, SlotMedia::Any), "invalid parameter: a Any slot cannot sit on a Audio track"},
            {"clearing a slot of an unknown clip",
             [](Project& p) { return p.set_clip_replaceable(ClipId{99}, std::nullopt); }, "unknown clip: ClipId#99"},
            {"editable shape", [](Project& p) { return p.set_clip_text_editable(ClipId{4}, true); },
             "invalid parameter: text editability applies only to text generator clips"},
        });
}

TEST_F(LookTest, ContentAndSlots) {
    Generator neon = text("Glow");
    neon.get_if<Generator::Text>()->style.effect_preset = "neon";
    neon.get_if<Generator::Text>()->style.background = TextBackground{{0, 0, 0, 255}, 0.2f};
    const Clip before = clip(3);
    ASSERT_TRUE(project.set_generator(ClipId{3}, neon));
    const TextStyle& style = clip(3).content.generated()->get_if<Generator::Text>()->style;
    EXPECT_EQ(style.shadow, TextEffectPreset::find("neon")->shadow);
    EXPECT_EQ(style.stroke, TextEffectPreset::find("neon")->stroke);
    EXPECT_FALSE(style.background);
    EXPECT_EQ(clip(3).timeline, before.timeline);

    ASSERT_TRUE(project.set_generator(ClipId{4}, Generator{Generator::SolidColor{{1, 2, 3, 4}}}));
    ASSERT_TRUE(project.set_generator(ClipId{4}, shape(ShapeKind{ShapeKind::Ellipse{}})));
    EXPECT_TRUE(clip(4).content.generated()->get_if<Generator::Shape>());

    Clip expected = clip(1);
    project.timeline.clip(ClipId{1})->speed = Rational{2, 1};
    expected.speed = Rational{2, 1};
    ASSERT_TRUE(project.replace_clip_media(ClipId{1}, kStill, span(0, 900000, {1000, 1})));
    expected.content = ClipSource{ClipSource::Media{kStill, span(0, 900000, {1000, 1})}};
    EXPECT_EQ(clip(1), expected);  // placement and speed stay; the range is not re-timed

    ASSERT_TRUE(project.set_clip_replaceable(ClipId{1}, Replaceable{3, SlotMedia::ImageOnly, std::nullopt}));
    ASSERT_TRUE(project.set_clip_replaceable(ClipId{5}, Replaceable{0, SlotMedia::AudioOnly, "Music"}));
    EXPECT_EQ(clip(5).replaceable, (Replaceable{0, SlotMedia::AudioOnly, "Music"}));
    ASSERT_TRUE(project.set_clip_replaceable(ClipId{3}, std::nullopt));  // clearing needs no media

    place_raw(project, kVideo, generated_clip(7, text(), 500, 10));  // only a file puts text on a video lane
    ASSERT_TRUE(project.set_clip_text_editable(ClipId{7}, true));
    ASSERT_TRUE(project.set_clip_text_editable(ClipId{3}, true));
    EXPECT_TRUE(clip(7).text_editable && clip(3).text_editable);
}

}  // namespace
}  // namespace morvane::models
