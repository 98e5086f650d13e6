// Extract audio: which lane receives the sound, the link that ties it to the picture, every
// refusal, and undo and redo of the whole step, a lane made for it included.
#include "composite_test_support.hpp"

namespace morvane::engine {
namespace {

using namespace testing;
using testing::PrintTo;

struct ExtractTest : ::testing::Test {
    Cut cut;
    Rig rig;

    // Extracts and checks the step: the sound sits under the picture on `lane` (a new lane when
    // none is given), both share a new link group, undo gives back `project`, redo the state after.
    ClipId extract(const Project& project, ClipId picture, std::optional<TrackId> named, std::optional<TrackId> lane) {
        Engine engine = rig.engine(project);
        auto outcome = engine.apply(cmd::ExtractAudio{picture, named});
        EXPECT_TRUE(outcome) << outcome.error().message();
        if (!outcome) {
            return ClipId{};
        }
        const ClipId sound = created_clip(outcome);
        const Project after = engine.project();
        const Clip& video = *after.clip(picture);
        const Clip& audio = *after.clip(sound);
        const TrackId holder = after.timeline.track_of_clip(sound).value();
        if (lane) {
            EXPECT_EQ(holder, *lane);
        } else {
            EXPECT_EQ(project.timeline.track(holder), nullptr);
        }
        EXPECT_EQ(audio.content, video.content);
        EXPECT_EQ(audio.timeline, video.timeline);
        EXPECT_EQ(audio.speed, video.speed);
        EXPECT_EQ(audio.reversed, video.reversed);
        EXPECT_EQ(audio.audio_role, AudioRole::Extracted);
        EXPECT_TRUE(video.link.has_value());
        EXPECT_EQ(audio.link, video.link);
        EXPECT_NE(video.link, project.clip(picture)->link);
        Clip unchanged = video;
        unchanged.link = project.clip(picture)->link;
        EXPECT_EQ(unchanged, *project.clip(picture));

        EXPECT_EQ(engine.history().undo_steps().size(), 1u);
        EXPECT_EQ(engine.undo(), HistoryStep::Applied);
        EXPECT_EQ(engine.project(), project);
        EXPECT_EQ(engine.redo(), HistoryStep::Applied);
        EXPECT_EQ(engine.project(), after);
        EXPECT_EQ(engine.undo(), HistoryStep::Applied);
        EXPECT_EQ(engine.project(), project);
        last = after;
        return sound;
    }

    std::vector<std::string> lane_names(const Project& project) const {
        std::vector<std::string> names;
        for (const TrackId id : project.timeline.order) {
            names.push_back(project.timeline.track(id)->name);
        }
        return names;
    }

    Project last;
};

TEST_F(ExtractTest, TheFirstFreeAudioLaneTakesTheSound) {
    extract(cut.project, cut.x, std::nullopt, cut.audio);
    extract(cut.project, cut.z, std::nullopt, cut.audio);
}

TEST_F(ExtractTest, ABusyFirstLaneIsPassedOver) {
    Project project = cut.project;
    const TrackId second = cut.add_lane(TrackKind::Audio, "Second");
    project.timeline.push_track(Track::make(second, TrackKind::Audio, "Second"));
    const auto names = lane_names(project);
    extract(project, cut.x, std::nullopt, cut.audio);
    project.timeline.clip(cut.w)->timeline.start = at(0);
    extract(project, cut.x, std::nullopt, second);
    EXPECT_EQ(lane_names(last), names);
}

TEST_F(ExtractTest, ANewLaneIsMadeWhenNoAudioLaneIsFree) {
    Project project = cut.project;
    project.timeline.track(cut.audio)->locked = true;
    const TrackId busy = cut.add_lane(TrackKind::Audio, "Busy");
    project.timeline.push_track(Track::make(busy, TrackKind::Audio, "Busy"));
    const MediaId film = cut.film;
    project.add_clip(busy, film, span(0, 300), at(0)).value();
    const ClipId sound = extract(project, cut.x, std::nullopt, std::nullopt);
    const Track& lane = *last.timeline.track(last.timeline.track_of_clip(sound).value());
    EXPECT_EQ(lane.name, "A3");
    EXPECT_EQ(lane.kind, TrackKind::Audio);
    EXPECT_FALSE(lane.locked || lane.muted || lane.main);
    EXPECT_EQ(last.timeline.order.size(), project.timeline.order.size() + 1);
}

TEST_F(ExtractTest, WithoutAudioLanesTheFirstIsA1) {
    Project project = cut.project;
    project.remove_clip(cut.w);
    project.timeline.remove_track(cut.audio);
    project.timeline.clip(cut.y)->link.reset();
    Engine engine = rig.engine(project);
    auto outcome = engine.apply(cmd::ExtractAudio{cut.x, std::nullopt});
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(engine.project().timeline.tracks.size(), 2u);
    const Timeline& timeline = engine.project().timeline;
    EXPECT_EQ(timeline.track(timeline.track_of_clip(created_clip(outcome)).value())->name, "A1");
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project(), project);
}

TEST_F(ExtractTest, ANamedLaneIsUsedAsItIs) {
    Project project = cut.project;
    const TrackId named = cut.add_lane(TrackKind::Audio, "Named");
    project.timeline.push_track(Track::make(named, TrackKind::Audio, "Named"));
    extract(project, cut.x, named, named);
}

TEST_F(ExtractTest, AClipAloneInItsGroupJoinsANewOne) {
    Project project = cut.project;
    project.timeline.clip(cut.x)->link = next_link_group().value();
    extract(project, cut.x, std::nullopt, cut.audio);
}

TEST_F(ExtractTest, RetimedClipsKeepTheirRetimingInTheSound) {
    Project project = cut.project;
    project.set_clip_speed(cut.z, {2, 1}, true).value();
    const ClipId sound = extract(project, cut.z, std::nullopt, cut.audio);
    EXPECT_EQ(last.clip(sound)->speed, (Rational{2, 1}));
    EXPECT_TRUE(last.clip(sound)->reversed);
}

TEST_F(ExtractTest, ExtractingTwiceIsRefused) {
    Engine engine = rig.engine(cut.project);
    ASSERT_TRUE(engine.apply(cmd::ExtractAudio{cut.x, std::nullopt}));
    auto again = engine.apply(cmd::ExtractAudio{cut.x, std::nullopt});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "invalid parameter: clip " + to_string(cut.x) + " already has extracted audio");
}

using ExtractRefusal = Refusal<cmd::ExtractAudio>;

class ExtractAudioRefusals : public ::testing::TestWithParam<ExtractRefusal> {};

TEST_P(ExtractAudioRefusals, ChangeNothing) { expect_refused_without_trace(GetParam()); }

cmd::ExtractAudio of_x(const Cut& c) { return cmd::ExtractAudio{c.x, std::nullopt}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractAudioRefusals,
    ::
        testing::
            Values(
                ExtractRefusal{"unknown clip",
                               [](Project&, Cut&) {
                                   return cmd::ExtractAudio{ClipId{7}, std::nullopt};
                               },
                               "unknown clip: ClipId#7"},
                ExtractRefusal{
                    "generated clip",
                    [](Project& p, Cut& c) {
                        const TrackId titles = c.add_lane(TrackKind::Text, "T");
                        p.timeline.push_track(Track::make(titles, TrackKind::Text, "T"));
                        const ClipId title =
                            p.add_generated_clip(titles, Generator{Generator::Text{"x", {}}}, span(0, 24)).value();
                        return cmd::ExtractAudio{title, std::nullopt};
                    },
                    "invalid parameter: extract audio requires a media-backed clip"},
                ExtractRefusal{"a clip on an audio lane",
                               [](Project&, Cut& c) {
                                   return cmd::ExtractAudio{c.w, std::nullopt};
                               },
                               "invalid parameter: extract audio requires a clip on a video track (clip ClipId#",
                               invalid([](const Cut& c) {
                                   return "extract audio requires a clip on a video track (clip " + to_string(c.w) +
                                          " is on " + to_string(c.audio) + ")";
                               })},
                ExtractRefusal{"locked source lane",
                               [](Project& p, Cut& c) {
                                   p.timeline.track(c.video)->locked = true;
                                   return of_x(c);
                               },
                               "invalid parameter: source video track TrackId#", invalid([](const Cut& c) {
                                   return "source video track " + to_string(c.video) + " is locked";
                               })},
                ExtractRefusal{"media missing from the pool",
                               [](Project& p, Cut& c) {
                                   p.media_pool.erase(c.film);
                                   return of_x(c);
                               },
                               "unknown media: MediaId#",
                               [](const Cut& c) { return "unknown media: " + to_string(c.film); }},
                ExtractRefusal{"still image",
                               [](Project& p, Cut& c) {
                                   p.media_pool.at(c.film).is_image = true;
                                   return of_x(c);
                               },
                               "invalid parameter: clip ClipId#", invalid([](const Cut& c) {
                                   return "clip " + to_string(c.x) + " does not reference video media";
                               })},
                ExtractRefusal{"sound-only media",
                               [](Project& p, Cut& c) {
                                   p.media_pool.at(c.film).width = 0;
                                   return of_x(c);
                               },
                               "invalid parameter: clip ClipId#", invalid([](const Cut& c) {
                                   return "clip " + to_string(c.x) + " does not reference video media";
                               })},
                ExtractRefusal{"silent video",
                               [](Project& p, Cut& c) {
                                   p.media_pool.at(c.film).has_audio = false;
                                   return of_x(c);
                               },
                               "invalid parameter: clip ClipId#", invalid([](const Cut& c) {
                                   return "clip " + to_string(c.x) + " has no audio stream to extract";
                               })},
                ExtractRefusal{"already extracted",
                               [](Project&, Cut& c) {
                                   return cmd::ExtractAudio{c.y, std::nullopt};
                               },
                               "invalid parameter: clip ClipId#", invalid([](const Cut& c) {
                                   return "clip " + to_string(c.y) + " already has extracted audio";
                               })},
                ExtractRefusal{"linked to another picture",
                               [](Project& p, Cut& c) {
                                   const auto group = next_link_group().value();
                                   p.timeline.clip(c.x)->link = group;
                                   p.timeline.clip(c.z)->link = group;
                                   return of_x(c);
                               },
                               "invalid parameter: clip ClipId#", invalid([](const Cut& c) {
                                   return "clip " + to_string(c.x) + " is linked to " + to_string(c.z) +
                                          "; unlink the group before extracting audio";
                               })},
                ExtractRefusal{"named lane of another kind",
                               [](Project&, Cut& c) {
                                   return cmd::ExtractAudio{c.x, c.video};
                               },
                               "track TrackId#"},
                ExtractRefusal{"named locked lane",
                               [](Project& p, Cut& c) {
                                   p.timeline.track(c.audio)->locked = true;
                                   return cmd::ExtractAudio{c.x, c.audio};
                               },
                               "invalid parameter: target audio track TrackId#", invalid([](const Cut& c) {
                                   return "target audio track " + to_string(c.audio) + " is locked";
                               })},
                ExtractRefusal{
                    "an audio lane whose clip is at another rate",
                    [](Project& p, Cut& c) {
                        p.timeline.clip(c.w)->timeline.start = at(48, {30, 1});
                        return of_x(c);
                    },
                    "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
                ExtractRefusal{"named lane with the range taken",
                               [](Project& p, Cut& c) {
                                   p.timeline.clip(c.y)->link.reset();
                                   p.timeline.clip(c.w)->link.reset();
                                   return cmd::ExtractAudio{c.y, c.audio};
                               },
                               "clip overlaps an existing clip on TrackId#",
                               [](const Cut& c) { return "clip overlaps an existing clip on " + to_string(c.audio); }},
                ExtractRefusal{"unknown named lane",
                               [](Project&, Cut& c) { return cmd::ExtractAudio{c.x, TrackId{7}}; },
                               "unknown track: TrackId#7"},
                ExtractRefusal{
                    "a still segment",
                    [](Project& p, Cut& c) {
                        p.timeline.clip(c.x)->freeze_frame = true;
                        return of_x(c);
                    },
                    "invalid parameter: freeze-frame clips are silent"}),
    label_name<ExtractRefusal>);

}  // namespace
}  // namespace morvane::engine
