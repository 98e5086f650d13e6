// The export frame format of a project (canvas presets, the automatic canvas from the largest
// picture on the timeline) and the even sizes the encoder needs.
#include "engine_support.hpp"
#include "morvane/engine/export_frame.hpp"

namespace morvane::engine {
namespace {

using namespace testing;
using testing::PrintTo;

struct EvenCase {
    std::string label;
    ExportFrameFormat given;
    ExportFrameFormat expected;
};

class EvenFrameSize : public ::testing::TestWithParam<EvenCase> {};

TEST_P(EvenFrameSize, RoundsOddSidesDownAndNeverBelowTwo) {
    const EvenCase& c = GetParam();
    EXPECT_EQ(even_frame_size(c.given), c.expected);
    EXPECT_EQ(even_frame_size(even_frame_size(c.given)), c.expected);
}

constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Cases, EvenFrameSize,
    ::testing::Values(EvenCase{"even stays", {1920, 1080, {30, 1}}, {1920, 1080, {30, 1}}},
                      EvenCase{"odd rounds down", {1081, 721, {30000, 1001}}, {1080, 720, {30000, 1001}}},
                      EvenCase{"one and zero become two", {1, 0, {24, 1}}, {2, 2, {24, 1}}},
                      EvenCase{"three and five", {3, 5, {24, 1}}, {2, 4, {24, 1}}},
                      EvenCase{"the largest value is not negative", {kMax, 1919, {25, 1}}, {kMax - 1, 1918, {25, 1}}}),
    label_name<EvenCase>);

struct CanvasCase {
    std::string label;
    CanvasAspect aspect;
    std::uint32_t width;
    std::uint32_t height;
};

class ExportFrameFormatPresets : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(ExportFrameFormatPresets, FollowTheCanvasAspect) {
    const CanvasCase& c = GetParam();
    Studio studio;
    studio.project.timeline.canvas.aspect = c.aspect;
    EXPECT_EQ(export_frame_format(studio.project), (ExportFrameFormat{c.width, c.height, k24}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportFrameFormatPresets,
                         ::testing::Values(CanvasCase{"wide", CanvasAspect::Wide16x9, 1920, 1080},
                                           CanvasCase{"tall", CanvasAspect::Tall9x16, 1080, 1920},
                                           CanvasCase{"square", CanvasAspect::Square1x1, 1080, 1080},
                                           CanvasCase{"portrait", CanvasAspect::Portrait4x5, 1080, 1350},
                                           CanvasCase{"cinema", CanvasAspect::Cinema21x9, 2520, 1080}),
                         label_name<CanvasCase>);

MediaSource picture(std::uint32_t width, std::uint32_t height) {
    MediaSource source = Studio::media("/media/p.mp4", 240, width, false);
    source.height = height;
    return source;
}

TEST(ExportFrameFormat, AnAutomaticCanvasTakesTheLargestPictureOnTheTimeline) {
    Project project = Project::make("auto", 30000, 1001).value();
    EXPECT_EQ(export_frame_format(project), (ExportFrameFormat{1920, 1080, {30000, 1001}}));

    const TrackId video = next_id<TrackId>().value();
    const TrackId sound = next_id<TrackId>().value();
    project.timeline.push_track(Track::make(video, TrackKind::Video, "V"));
    project.timeline.push_track(Track::make(sound, TrackKind::Audio, "A"));
    const auto place = [&](TrackId lane, MediaSource source, std::int64_t start) {
        const MediaId id = project.add_media(std::move(source));
        project.add_clip(lane, id, span(0, 24), at(start, {30000, 1001})).value();
    };
    MediaSource huge_still = picture(8000, 8000);
    huge_still.is_image = true;
    place(video, huge_still, 0);
    MediaSource huge_sound = picture(9000, 9000);
    huge_sound.has_audio = true;
    place(sound, huge_sound, 0);
    // Only the still and a clip on the audio lane so far: the default.
    EXPECT_EQ(export_frame_format(project), (ExportFrameFormat{1920, 1080, {30000, 1001}}));

    place(video, picture(641, 481), 100);
    EXPECT_EQ(export_frame_format(project), (ExportFrameFormat{640, 480, {30000, 1001}}));
    place(video, picture(1281, 720), 200);
    place(video, picture(720, 1280), 300);  // the same area does not replace the first
    EXPECT_EQ(export_frame_format(project), (ExportFrameFormat{1280, 720, {30000, 1001}}));
    // Unused pool entries do not count.
    project.add_media(picture(4096, 2160));
    EXPECT_EQ(export_frame_format(project), (ExportFrameFormat{1280, 720, {30000, 1001}}));
}

TEST(ExportFrameFormat, APictureWithoutSizeOrSoundGivesTheSmallestFrame) {
    Project project = Project::make("auto", 24, 1).value();
    const TrackId video = next_id<TrackId>().value();
    project.timeline.push_track(Track::make(video, TrackKind::Video, "V"));
    const MediaId id = project.add_media(picture(0, 0));
    project.add_clip(video, id, span(0, 24), at(0)).value();
    EXPECT_EQ(export_frame_format(project), (ExportFrameFormat{2, 2, k24}));
}

}  // namespace
}  // namespace morvane::engine
