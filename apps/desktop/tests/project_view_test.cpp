#include "preview_worker/project_view.hpp"

#include <gtest/gtest.h>

namespace {

using namespace morvane;
using namespace morvane::desktop;
using namespace morvane::models;

Clip media_clip(std::uint64_t id, std::uint64_t media, std::int64_t start, std::int64_t duration, Rational rate,
                Rational source_rate, std::int64_t source_start = 0) {
    return Clip::make(
        ClipId{id},
        ClipSource{ClipSource::Media{MediaId{media}, {{source_start, source_rate}, {duration, source_rate}}}},
        {{start, rate}, {duration, rate}});
}

TEST(ClipRowLabels, DurationAndSpeedTexts) {
    const Rational r30{30, 1};
    EXPECT_EQ(clip_duration_label(90, r30), "3.0s");
    EXPECT_EQ(clip_duration_label(375, r30), "12.5s");
    EXPECT_EQ(clip_duration_label(1800, r30), "1:00");
    EXPECT_EQ(clip_duration_label(108000, r30), "1:00:00");
    EXPECT_EQ(clip_duration_label(90, Rational{0, 1}), "0.0s");

    Clip clip = media_clip(1, 1, 0, 10, r30, r30);
    EXPECT_EQ(speed_label(clip), "");
    clip.speed = {2, 1};
    EXPECT_EQ(speed_label(clip), "2x");
    clip.speed = {1, 2};
    clip.reversed = true;
    EXPECT_EQ(speed_label(clip), "0.5x R");
    clip.speed = {1, 1};
    EXPECT_EQ(speed_label(clip), "R");
    clip.reversed = false;
    clip.speed_curve = ScalarParam::keyframed({{0, 1.25f, {}}, {1000, 1.25f, {}}});
    EXPECT_EQ(speed_label(clip), "~1.25x");

    EXPECT_EQ(lut_display_name("morvane-warm_film"), "warm film");
    EXPECT_EQ(lut_display_name("morvane"), "morvane");
}

TEST(ClipRow, MediaClipFieldsRoomAndKeyframes) {
    auto project = *Project::make("p", 24, 1);
    const Rational r24{24, 1};
    MediaSource video;
    video.id = MediaId{1};
    video.path = "/media/holiday.mp4";
    video.width = 1920;
    video.height = 1080;
    video.frame_rate = {30, 1};
    video.duration = {300, {30, 1}};
    video.has_audio = true;
    project.add_media(video);
    MediaSource still = video;
    still.id = MediaId{2};
    still.is_image = true;
    project.add_media(still);

    Clip clip = media_clip(7, 1, 100, 24, r24, {30, 1}, 1);
    clip.transform.position = Vec2Param::keyframed({{10, {0.25f, -0.5f}, Easing::bezier(0.1f, 0.2f, 0.3f, 0.4f)}});
    const TimelineClipRow row = build_clip_row(project, clip, TrackKind::Video, {});
    EXPECT_EQ(row.id, "7");
    EXPECT_EQ(row.name, "holiday");
    EXPECT_EQ(row.media_id, "1");
    EXPECT_EQ(row.head_room, 0) << "one source frame less a frame of margin";
    EXPECT_EQ(row.natural_width, 1920);
    EXPECT_TRUE(row.has_audio);
    ASSERT_EQ(row.position_keys.size(), 1u);
    EXPECT_EQ(row.position_keys[0], (TimelineKeyframeRow{4, 0.1f, 0.2f, 0.3f, 0.4f, 110, 0.25f, -0.5f}));
    EXPECT_TRUE(row.volume_keys.empty());
    EXPECT_EQ(row.volume_path, "");
    EXPECT_FALSE(row.volume_keyed);

    const TimelineClipRow image = build_clip_row(project, media_clip(8, 2, 0, 24, r24, {30, 1}), TrackKind::Video, {});
    EXPECT_EQ(image.head_room, 536870911);
    EXPECT_EQ(image.tail_room, 536870911);

    const TimelineClipRow orphan = build_clip_row(project, media_clip(9, 77, 0, 24, r24, r24), TrackKind::Video, {});
    EXPECT_EQ(orphan.name, "Clip 9");
    EXPECT_EQ(orphan.media_id, "77");
    EXPECT_FALSE(orphan.has_audio);
    EXPECT_EQ(orphan.natural_width, 0);
    EXPECT_EQ(orphan.head_room, 0);
}

TEST(ProjectViewRows, LanesNewestFirstWithoutFilterLanesAndMediaRows) {
    auto project = *Project::make("p", 30, 1);
    Timeline& timeline = project.timeline;
    const TrackId a = timeline.push_track(Track::make(TrackId{1}, TrackKind::Video, "A"));
    timeline.push_track(Track::make(TrackId{2}, TrackKind::Filter, "F"));
    const TrackId c = timeline.push_track(Track::make(TrackId{3}, TrackKind::Audio, "C"));
    const Rational r30{30, 1};
    const struct {
        std::uint64_t id;
        TrackId track;
        std::uint64_t media;
        std::int64_t start;
    } clips[] = {{1, a, 1, 0}, {2, a, 1, 10}, {3, c, 1, 0}, {4, c, 3, 20}};
    for (const auto& placed : clips) {
        ASSERT_TRUE(
            timeline.insert_clip(placed.track, media_clip(placed.id, placed.media, placed.start, 10, r30, r30)));
    }
    MediaSource video;
    video.id = MediaId{1};
    video.path = "/v.mp4";
    video.width = 640;
    video.has_audio = true;
    video.duration = {125 * 25, {25, 1}};
    project.add_media(video);
    MediaSource song = video;
    song.id = MediaId{2};
    song.width = 0;
    song.duration = {3725, {1, 1}};
    project.add_media(song);
    MediaSource odd = video;
    odd.id = MediaId{3};
    odd.duration = {100, {25, 1}};
    project.add_media(odd);
    MediaSource no_rate = video;
    no_rate.id = MediaId{4};
    no_rate.duration = {100, {0, 1}};
    project.add_media(no_rate);

    const ProjectView view = build_project_view(project, {}, {MediaId{2}});
    std::vector<std::string> expected;  // the lane order backwards, the filter lane left out
    for (auto lane = timeline.order.rbegin(); lane != timeline.order.rend(); ++lane) {
        if (lane->value != 2) {
            expected.push_back(std::to_string(lane->value));
        }
    }
    ASSERT_EQ(view.sequence.tracks.size(), 2u);
    EXPECT_EQ(view.sequence.tracks[0].id, expected[0]);
    EXPECT_EQ(view.sequence.tracks[1].id, expected[1]);
    for (const TimelineTrackRow& row : view.sequence.tracks) {
        EXPECT_EQ(row.color, row.id == "1" ? 0x4A6FA5u : 0xC99846u);
    }
    ASSERT_EQ(view.media.size(), 4u);
    EXPECT_EQ(view.media[0].usage_count, 3);
    EXPECT_EQ(view.media[1].usage_count, 0);
    EXPECT_EQ(view.media[0].duration_label, "02:05");
    EXPECT_EQ(view.media[1].duration_label, "1:02:05");
    EXPECT_EQ(view.media[3].duration_label, "");
    EXPECT_EQ(view.media[2].duration_frames, 120) << "100 frames at 25/1 on a 30/1 timeline";
    EXPECT_EQ(view.media[3].duration_frames, 0);
    EXPECT_TRUE(view.media[1].missing);
    ASSERT_EQ(view.audio_media.size(), 1u);
    EXPECT_EQ(view.audio_media[0].id, "2");
    EXPECT_EQ(view.sequence.name, "Sequence 1");
}

TEST(AssistantText, CompactSecondsAndEscapedTruncation) {
    EXPECT_EQ(format_seconds_compact(59.996), "60s");
    EXPECT_EQ(format_seconds_compact(5), "5s");
    EXPECT_EQ(format_seconds_compact(7.3), "7.3s");
    EXPECT_EQ(format_seconds_compact(65), "1:05");
    EXPECT_EQ(format_seconds_compact(65.5), "1:05.5");

    std::string out;
    push_escaped_truncated(out, "ab\ncd", 3);
    EXPECT_EQ(out, "ab");
    out.clear();
    push_escaped_truncated(out, "a\tb\x01\xC2\x85z", 10);
    EXPECT_EQ(out, "a\\tb??z");
}

}  // namespace
