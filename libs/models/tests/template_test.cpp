#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "template_test_support.hpp"

namespace morvane::models {
namespace {

using namespace testing;

constexpr TrackId kSecondLane{203};
constexpr Rational k30{30, 1};

MediaSource video(std::uint64_t id, Rational rate = k30, std::int64_t duration = 1000) {
    return MediaSource{MediaId{id}, "/picked/video.mp4", 1920, 1080, rate, RationalTime{duration, rate}, true, false};
}
MediaSource image(std::uint64_t id) {
    return MediaSource{MediaId{id}, "/picked/still.png",           800,   600,
                       {1000, 1},   RationalTime{5000, {1000, 1}}, false, true};
}
MediaSource sound(std::uint64_t id) {
    return MediaSource{MediaId{id}, "/picked/song.m4a", 0, 0, {48, 1}, RationalTime{2000, {48, 1}}, true, false};
}

TemplatePick pick(MediaSource media, std::optional<RationalTime> start = {}) {
    return TemplatePick{start, std::move(media)};
}

std::string outcome(const std::expected<Project, ModelError>& result) {
    return result ? std::string("filled") : result.error().message();
}

class TemplateTest : public ::testing::Test {
protected:
    TemplateTest() { project_.timeline.push_track(Track::make(kSecondLane, TrackKind::Video, "Overlay")); }

    Clip& add(TrackId lane, Clip clip) {
        const ClipId id = project_.timeline.insert_clip(lane, std::move(clip)).value();
        return *project_.timeline.clip(id);
    }

    Template made() { return Template::make(project_, TemplateMeta{.name = "Trip"}).value(); }

    const ClipSource::Media& content_of(const Project& project, std::uint64_t clip) {
        return *project.clip(ClipId{clip})->content.media();
    }

    Project project_ = template_project();
};

TEST_F(TemplateTest, MakeTakesTheNextTemplateIdAndTheTemplateSchema) {
    const std::uint64_t next = id_counter(IdCounterKind::Template).peek();
    const Template first = made();
    const Template second = made();
    EXPECT_EQ(first.id, next);
    EXPECT_EQ(second.id, next + 1);
    EXPECT_EQ(first.schema, (ProjectSchema{2, "morvane.template", {}}));
    EXPECT_EQ(first.project, project_);
}

TEST_F(TemplateTest, FillSlotsAreMarkedClipsOfListedLanesExceptAudioOnlyOnes) {
    EXPECT_EQ(made().slot_count(), 0u);

    add(kMainLane, slot_clip(1, 1, 0, 24, slot(0)));
    add(kSecondLane, slot_clip(2, 1, 0, 24, slot(0, SlotMedia::ImageOnly)));
    add(kSecondLane, slot_clip(3, 1, 24, 24));
    add(kAudioLane, slot_clip(4, 1, 0, 24, slot(0, SlotMedia::AudioOnly)));
    EXPECT_EQ(made().slot_count(), 2u);

    // A lane missing from the lane order is not looked at; an id without a lane is skipped.
    Template unlisted = made();
    std::erase(unlisted.project.timeline.order, kSecondLane);
    unlisted.project.timeline.order.push_back(TrackId{999});
    EXPECT_EQ(unlisted.slot_count(), 1u);
}

TEST_F(TemplateTest, NoPicksGiveACopyUnderANewProjectId) {
    add(kMainLane, slot_clip(1, 1, 0, 24, slot(0)));
    const Template design = made();
    const std::uint64_t next = id_counter(IdCounterKind::Project).peek();

    auto filled = design.instantiate({});
    ASSERT_TRUE(filled.has_value()) << filled.error().message();
    EXPECT_EQ(filled->id, next);
    Project expected = project_;
    expected.id = next;
    EXPECT_EQ(*filled, expected);
}

TEST_F(TemplateTest, MorePicksThanSlotsAreRefusedBeforeAnIdIsTaken) {
    add(kMainLane, slot_clip(1, 1, 0, 24, slot(0)));
    add(kMainLane, slot_clip(2, 1, 24, 24, slot(1)));
    const std::uint64_t next = id_counter(IdCounterKind::Project).peek();
    const std::vector<TemplatePick> picks{pick(video(501)), pick(video(502)), pick(video(503))};
    EXPECT_EQ(outcome(made().instantiate(picks)), "3 picks supplied for a template with 2 fill slots");
    EXPECT_EQ(id_counter(IdCounterKind::Project).peek(), next);
}

TEST_F(TemplateTest, PicksFillSlotsByOrderThenClipIdWhateverTheLanes) {
    add(kMainLane, slot_clip(30, 1, 0, 24, slot(1)));
    add(kSecondLane, slot_clip(20, 1, 0, 24, slot(0)));
    add(kSecondLane, slot_clip(10, 1, 24, 24, slot(1)));
    // The lanes listed the other way round change nothing.
    std::swap(project_.timeline.order[0], project_.timeline.order[1]);
    const Template design = made();

    const std::vector<TemplatePick> picks{pick(video(501)), pick(video(502)), pick(video(503))};
    auto all = design.instantiate(picks);
    ASSERT_TRUE(all.has_value()) << all.error().message();
    EXPECT_EQ(content_of(*all, 20).media, MediaId{501});
    EXPECT_EQ(content_of(*all, 10).media, MediaId{502});
    EXPECT_EQ(content_of(*all, 30).media, MediaId{503});

    auto first_only = design.instantiate(std::span(picks).first(1));
    ASSERT_TRUE(first_only.has_value()) << first_only.error().message();
    EXPECT_EQ(content_of(*first_only, 20).media, MediaId{501});
    EXPECT_EQ(content_of(*first_only, 10), content_of(project_, 10));
    EXPECT_EQ(content_of(*first_only, 30), content_of(project_, 30));
}

TEST_F(TemplateTest, AFilledSlotKeepsItsPlaceAndEverySettingButItsContent) {
    Clip& placed = add(kMainLane, slot_clip(7, 1, 12, 48, Replaceable{3, SlotMedia::Any, "Opening shot"}));
    placed.volume = ScalarParam::constant(0.5f);
    const Template design = made();
    const Template before = design;

    auto filled = design.instantiate(std::vector{pick(video(501, k30, 500), RationalTime{40, k30})});
    ASSERT_TRUE(filled.has_value()) << filled.error().message();
    Clip expected = *project_.clip(ClipId{7});
    expected.content = ClipSource{ClipSource::Media{MediaId{501}, TimeRange{{40, k30}, {60, k30}}}};
    EXPECT_EQ(*filled->clip(ClipId{7}), expected);
    EXPECT_EQ(*filled->media(MediaId{501}), video(501, k30, 500));
    EXPECT_NE(filled->media(MediaId{1}), nullptr);  // the placeholder stays in the pool
    EXPECT_EQ(design, before);
}

TEST_F(TemplateTest, APickMustBeOfAKindTheSlotAccepts) {
    struct Case {
        SlotMedia accepts;
        MediaSource media;
        std::string outcome;
    };
    MediaSource no_picture_no_sound = video(501);
    no_picture_no_sound.width = 0;
    no_picture_no_sound.has_audio = false;
    const Case cases[] = {
        {SlotMedia::Any, video(501), "filled"},
        {SlotMedia::Any, image(501), "filled"},
        {SlotMedia::Any, sound(501), "template slot ClipId#5 accepts Any but Audio media was supplied"},
        {SlotMedia::VideoOnly, video(501), "filled"},
        {SlotMedia::VideoOnly, no_picture_no_sound, "filled"},
        {SlotMedia::VideoOnly, image(501), "template slot ClipId#5 accepts VideoOnly but Image media was supplied"},
        {SlotMedia::ImageOnly, image(501), "filled"},
        {SlotMedia::ImageOnly, video(501), "template slot ClipId#5 accepts ImageOnly but Video media was supplied"},
    };
    for (const Case& c : cases) {
        project_.timeline.unindex_clip(ClipId{5});
        add(kMainLane, slot_clip(5, 1, 0, 24, slot(0, c.accepts)));
        const std::uint64_t next = id_counter(IdCounterKind::Project).peek();
        EXPECT_EQ(outcome(made().instantiate(std::vector{pick(c.media)})), c.outcome) << c.outcome;
        // Past the pick count, every instantiation takes a project id, failed or not.
        EXPECT_EQ(id_counter(IdCounterKind::Project).peek(), next + 1);
    }
}

TEST_F(TemplateTest, RetimedSlotsAreRefusedButAConstantSpeedIsFilled) {
    constexpr std::string_view kRetimed =
        "template slot ClipId#5 is speed-ramped or reversed; filling it is not supported";
    struct Case {
        const char* name;
        void (*retime)(Clip&);
        std::string outcome;
    };
    const Case cases[] = {
        {"reversed", [](Clip& c) { c.reversed = true; }, std::string(kRetimed)},
        {"constant curve 1.5", [](Clip& c) { c.speed_curve = ScalarParam::constant(1.5f); }, std::string(kRetimed)},
        {"NaN curve", [](Clip& c) { c.speed_curve = ScalarParam::constant(std::nanf("")); }, std::string(kRetimed)},
        {"keyframed curve",
         [](Clip& c) {
             c.speed_curve = ScalarParam::keyframed({{0, 1.0f, Easing::linear()}, {1000, 1.0f, Easing::linear()}});
         },
         std::string(kRetimed)},
        {"speed 2/1",
         [](Clip& c) {
             c.speed = Rational{2, 1};
         },
         "filled"},
    };
    for (const Case& c : cases) {
        project_.timeline.unindex_clip(ClipId{5});
        Clip clip = slot_clip(5, 1, 0, 48, slot(0));
        c.retime(clip);
        add(kMainLane, std::move(clip));
        const auto filled = made().instantiate(std::vector{pick(video(501))});
        EXPECT_EQ(outcome(filled), c.outcome) << c.name;
        if (filled) {
            EXPECT_EQ(content_of(*filled, 5).source.duration.value, 120)
                << c.name;  // 48 ticks at 24/1 twice over, at 30/1
        }
    }
}

// The media range a slot consumes: its length through its speed at the media's rate, rounded up,
// from the pick's start converted to that rate; it must lie within the media unless it is a still.
TEST_F(TemplateTest, TheSlotTakesItsLengthFromThePicksStart) {
    constexpr std::string_view kTooShort = "media supplied for template slot ClipId#5 cannot cover its locked duration";
    const Rational ntsc{30000, 1001};
    struct Case {
        const char* name;
        std::int64_t slot_ticks;
        Rational speed;
        TemplatePick pick;
        std::string outcome;  // "start+length" when filled
    };
    const Case cases[] = {
        {"NTSC rounds up", 10, {1, 1}, pick(video(501, ntsc)), "0+13"},
        {"double speed", 48, {2, 1}, pick(video(501, k30)), "0+120"},
        {"half speed", 48, {1, 2}, pick(video(501, k30)), "0+30"},
        {"start in seconds", 48, {1, 1}, pick(video(501, k30), RationalTime{1, {1, 1}}), "30+60"},
        {"start at the media rate", 48, {1, 1}, pick(video(501, k30), RationalTime{7, k30}), "7+60"},
        {"start rounds half away from zero", 48, {1, 1}, pick(video(501, k30), RationalTime{1, {60, 1}}), "1+60"},
        {"start at an unusable rate", 48, {1, 1}, pick(video(501, k30), RationalTime{7, {0, 1}}), "0+60"},
        {"reaches the end exactly", 48, {1, 1}, pick(video(501, k30, 100), RationalTime{40, k30}), "40+60"},
        {"one tick short", 48, {1, 1}, pick(video(501, k30, 99), RationalTime{40, k30}), std::string(kTooShort)},
        {"negative start", 48, {1, 1}, pick(video(501, k30), RationalTime{-1, k30}), std::string(kTooShort)},
        {"a still never runs short", 48, {1, 1}, pick(image(501), RationalTime{99999, {1000, 1}}), "99999+2000"},
        {"an empty slot takes one tick", 0, {1, 1}, pick(video(501, k30)), "0+1"},
        {"unusable media rate",
         48,
         {1, 1},
         pick(video(501, {30, 0})),
         "invalid parameter: template slot ClipId#5 cannot be filled: frame rates and speed must be positive"},
        {"length beyond 64 bits",
         std::numeric_limits<std::int64_t>::max(),
         {std::numeric_limits<std::int32_t>::max(), 1},
         pick(video(501, {std::numeric_limits<std::int32_t>::max(), 1})),
         "time arithmetic overflow"},
    };
    for (const Case& c : cases) {
        project_.timeline.unindex_clip(ClipId{5});
        Clip clip = slot_clip(5, 1, 0, c.slot_ticks, slot(0));
        clip.speed = c.speed;
        project_.timeline.track(kMainLane)->clips.emplace(clip.id, clip);  // also slots no insert accepts
        project_.timeline.clip_index[clip.id] = kMainLane;

        const auto filled = made().instantiate(std::vector{c.pick});
        if (!filled) {
            EXPECT_EQ(filled.error().message(), c.outcome) << c.name;
            continue;
        }
        const TimeRange& range = content_of(*filled, 5).source;
        EXPECT_EQ(std::to_string(range.start.value) + "+" + std::to_string(range.duration.value), c.outcome) << c.name;
        EXPECT_EQ(range.start.rate, c.pick.media.frame_rate) << c.name;
        EXPECT_EQ(range.duration.rate, c.pick.media.frame_rate) << c.name;
    }
}

TEST_F(TemplateTest, TheFirstFailingPickEndsItAndSlotsThePoolCannotPlaceAreRefused) {
    Clip frozen = slot_clip(5, 1, 0, 24, slot(0));
    frozen.freeze_frame = true;
    add(kMainLane, std::move(frozen));
    add(kMainLane, slot_clip(6, 1, 24, 24, slot(1)));
    const Template design = made();
    EXPECT_EQ(outcome(design.instantiate(std::vector{pick(video(501)), pick(sound(502))})),
              "invalid parameter: cannot replace the media of a freeze-frame clip");
    EXPECT_EQ(outcome(design.instantiate(std::vector{pick(sound(501)), pick(video(502))})),
              "template slot ClipId#5 accepts Any but Audio media was supplied");
}

}  // namespace
}  // namespace morvane::models
