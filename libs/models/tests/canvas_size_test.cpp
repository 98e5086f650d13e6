// The canvas size of a project: the presets and the automatic canvas from the media on the
// timeline.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "morvane/models/project.hpp"

namespace morvane::models {
namespace {

using namespace testing;

struct Lanes {
    Project project = Project::make("canvas", 24, 1).value();

    TrackId lane(TrackKind kind) {
        const TrackId id = next_id<TrackId>().value();
        project.timeline.push_track(Track::make(id, kind, "lane"));
        return id;
    }
    // A clip of a new media entry of that size on the lane.
    void show(TrackId lane, std::uint32_t width, std::uint32_t height, bool image = false, bool audio = false) {
        MediaSource source;
        source.id = next_id<MediaId>().value();
        source.path = "/media/m" + std::to_string(source.id.value);
        source.width = width;
        source.height = height;
        source.is_image = image;
        source.has_audio = audio;
        source.duration = at(1000);
        const MediaId media = project.add_media(source);
        const auto start = static_cast<std::int64_t>(project.timeline.track(lane)->end_tick());
        const ClipId id = next_id<ClipId>().value();
        project.timeline
            .insert_clip(lane, Clip::make(id, ClipSource{ClipSource::Media{media, span(0, 10)}}, span(start, 10)))
            .value();
    }
};

TEST(CanvasSize, PresetsKeepTheShortSideAt1080) {
    Project project = Project::make("p", 24, 1).value();
    const std::pair<CanvasAspect, CanvasSize> cases[] = {
        {CanvasAspect::Wide16x9, {1920, 1080}},   {CanvasAspect::Tall9x16, {1080, 1920}},
        {CanvasAspect::Square1x1, {1080, 1080}},  {CanvasAspect::Portrait4x5, {1080, 1350}},
        {CanvasAspect::Cinema21x9, {2520, 1080}}, {CanvasAspect::Auto, {1920, 1080}},
    };
    for (const auto& [aspect, size] : cases) {
        project.timeline.canvas.aspect = aspect;
        EXPECT_EQ(project.canvas_size(), size) << to_string(aspect);
    }
}

TEST(CanvasSize, AutomaticTakesTheLargestVideoWithEvenSides) {
    Lanes odd;
    odd.show(odd.lane(TrackKind::Video), 1919, 1079);
    EXPECT_EQ(odd.project.canvas_size(), (CanvasSize{1918, 1078}));

    Lanes tiny;
    tiny.show(tiny.lane(TrackKind::Video), 1, 1);
    EXPECT_EQ(tiny.project.canvas_size(), (CanvasSize{2, 2}));

    Lanes two;
    const TrackId first = two.lane(TrackKind::Video);
    two.show(first, 1280, 720);
    two.show(two.lane(TrackKind::Video), 3840, 2160);
    EXPECT_EQ(two.project.canvas_size(), (CanvasSize{3840, 2160}));
}

TEST(CanvasSize, EqualAreasKeepTheFirstInLaneOrderAndHiddenLanesCount) {
    Lanes lanes;
    const TrackId lower = lanes.lane(TrackKind::Video);
    const TrackId upper = lanes.lane(TrackKind::Video);
    lanes.show(lower, 1080, 1920);
    lanes.show(upper, 1920, 1080);
    EXPECT_EQ(lanes.project.canvas_size(), (CanvasSize{1080, 1920}));

    lanes.project.timeline.track(lower)->enabled = false;
    EXPECT_EQ(lanes.project.canvas_size(), (CanvasSize{1080, 1920}));
}

TEST(CanvasSize, StillsSoundAndAudioLanesDoNotCount) {
    Lanes lanes;
    const TrackId video = lanes.lane(TrackKind::Video);
    lanes.show(video, 4000, 3000, /*image=*/true);
    lanes.show(video, 0, 0, false, /*audio=*/true);
    lanes.show(lanes.lane(TrackKind::Audio), 3840, 2160, false, true);
    EXPECT_EQ(lanes.project.canvas_size(), (CanvasSize{1920, 1080}));
}

}  // namespace
}  // namespace morvane::models
