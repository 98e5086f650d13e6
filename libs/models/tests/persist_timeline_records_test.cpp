// Stored forms of the timeline, its lanes, markers, transitions, canvas and id maps.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/persist/timeline_records.hpp"
#include "persist_test_support.hpp"

namespace morvane::models {
namespace {

using testing::expect_outcomes;
using testing::read_ok;
using testing::written_compact;

constexpr std::string_view kRate = R"({"num":24,"den":1})";

TEST(PersistTimelineRecords, EnumerationNames) {
    expect_outcomes<TrackKind>({
        {R"("Video")", "read"},
        {R"("Adjustment")", "read"},
        {R"({"Video": null})", "read"},
        {R"("video")",
         "unknown variant `video`, expected one of `Video`, `Audio`, `Text`, `Sticker`, `Effect`, "
         "`Filter`, `Adjustment`"},
        {R"("VIDEO")",
         "unknown variant `VIDEO`, expected one of `Video`, `Audio`, `Text`, `Sticker`, `Effect`, "
         "`Filter`, `Adjustment`"},
        {R"({"Video": 1})", "invalid type: integer `1`, expected unit"},
        {R"({"Video": null, "Audio": null})", "invalid value: map, expected map with a single key"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {"0", "invalid type: integer `0`, expected string or map"},
        {"null", "invalid type: null, expected string or map"},
    });
    expect_outcomes<CanvasAspect>({
        {R"("21:9")", "read"},
        {R"("16:10")", "unknown variant `16:10`, expected one of `auto`, `16:9`, `9:16`, `1:1`, `4:5`, `21:9`"},
    });
    expect_outcomes<MarkerColor>({
        {R"("green")", "read"},
        {R"("Teal")",
         "unknown variant `Teal`, expected one of `teal`, `blue`, `purple`, `pink`, `red`, `orange`, "
         "`yellow`, `green`"},
    });
    EXPECT_EQ(read_ok<TrackKind>(R"("Sticker")"), TrackKind::Sticker);
    EXPECT_EQ(read_ok<CanvasAspect>(R"("4:5")"), CanvasAspect::Portrait4x5);
    EXPECT_EQ(read_ok<MarkerColor>(R"("yellow")"), MarkerColor::Yellow);
    EXPECT_EQ(written_compact(TrackKind::Adjustment), R"("Adjustment")");
    EXPECT_EQ(written_compact(CanvasAspect::Cinema21x9), R"("21:9")");
    EXPECT_EQ(written_compact(MarkerColor::Purple), R"("purple")");
}

TEST(PersistTimelineRecords, CanvasWritesOnlyWhatDiffersFromTheDefault) {
    EXPECT_EQ(written_compact(CanvasSettings{}), "{}");
    EXPECT_EQ(written_compact(CanvasSettings{CanvasAspect::Auto, {0, 0, 9}}), R"({"background":[0,0,9]})");
    EXPECT_EQ(written_compact(CanvasSettings{CanvasAspect::Square1x1, {}}), R"({"aspect":"1:1"})");
    EXPECT_EQ(read_ok<CanvasSettings>("[]"), CanvasSettings{});
    EXPECT_EQ(read_ok<CanvasSettings>(R"(["9:16"])"), (CanvasSettings{CanvasAspect::Tall9x16, {}}));
    EXPECT_EQ(read_ok<CanvasSettings>(R"({"background": [255, 255, 255]})"),
              (CanvasSettings{CanvasAspect::Auto, {255, 255, 255}}));
    expect_outcomes<CanvasSettings>({
        {R"(["auto", [0, 0, 0], 1])", "invalid length 3, expected fewer elements in array"},
        {R"({"background": [256, 0, 0]})", "invalid value: integer `256`, expected u8"},
        {R"({"background": [-1, 0, 0]})", "invalid value: integer `-1`, expected u8"},
        {R"({"background": [1.5, 0, 0]})", "invalid type: floating point `1.5`, expected u8"},
        {R"({"background": [0, 0]})", "invalid length 2, expected an array of length 3"},
        {R"({"background": [0, 0, 0, 0]})", "invalid length 4, expected fewer elements in array"},
        {R"({"background": null})", "invalid type: null, expected an array of length 3"},
        {"7", "invalid type: integer `7`, expected struct CanvasSettings"},
    });
}

TEST(PersistTimelineRecords, MarkersAndTransitions) {
    const Marker marker{MarkerId{3}, {48, {24, 1}}, "", MarkerColor::Red};
    EXPECT_EQ(written_compact(marker),
              R"({"id":3,"tick":{"value":48,"rate":{"num":24,"den":1}},"name":"","color":"red"})");
    testing::expect_round_trip(marker);
    const Transition transition{ClipId{4}, ClipId{5}, "crossfade", 12};
    EXPECT_EQ(written_compact(transition), R"({"left":4,"right":5,"transition_id":"crossfade","duration":12})");
    EXPECT_EQ(read_ok<Transition>(R"([4, 5, "wipe", -5])").duration, -5);
    EXPECT_EQ(read_ok<Transition>(R"([4, 5, "wipe", 0])").duration, 0);
    expect_outcomes<Transition>({
        {R"([4, 5, "crossfade"])", "invalid length 3, expected struct Transition with 4 elements"},
        {R"([4, 5, "crossfade", 1, 2])", "invalid length 5, expected fewer elements in array"},
        {R"({"left": 4, "right": 5, "duration": 1})", "missing field `transition_id`"},
        {R"({"left": "4", "right": 5, "transition_id": "x", "duration": 1})",
         "invalid type: string \"4\", expected u64"},
    });
    expect_outcomes<Marker>({
        {R"([1, [0, [24, 1]], "a"])", "invalid length 3, expected struct Marker with 4 elements"},
        {R"({"id": 1, "tick": [0, [24, 1]], "name": null, "color": "red"})", "invalid type: null, expected a string"},
    });
}

TEST(PersistTimelineRecords, TrackFlagsAreAlwaysWrittenAndDefaultOnlyOnReading) {
    Track track = Track::make(TrackId{7}, TrackKind::Audio, "Music");
    EXPECT_EQ(written_compact(track),
              R"({"id":7,"kind":"Audio","name":"Music","enabled":true,"muted":false,"locked":false,"pinned":false,)"
              R"("main":false,"duck_source":false,"clips":[]})");
    track.transitions.push_back(Transition{ClipId{1}, ClipId{2}, "x", 3});
    testing::expect_round_trip(track);

    const Track array_form = read_ok<Track>(R"([7, "Audio", "Music", false, true, false, true, false, true, []])");
    EXPECT_FALSE(array_form.enabled);
    EXPECT_TRUE(array_form.muted && array_form.pinned && array_form.duck_source);
    EXPECT_FALSE(array_form.locked || array_form.main);
    const Track object_form = read_ok<Track>(R"({"id": 7, "kind": "Text", "name": "", "enabled": false,
                                                 "muted": true, "clips": [], "main": true})");
    EXPECT_FALSE(object_form.enabled);
    EXPECT_TRUE(object_form.muted && object_form.main);
    EXPECT_FALSE(object_form.locked || object_form.pinned || object_form.duck_source);
    expect_outcomes<Track>({
        {R"([7, "Audio", "Music", true])", "invalid length 4, expected struct Track with 11 elements"},
        {R"([7, "Audio", "Music", true, false])", "invalid length 9, expected struct Track with 11 elements"},
        {R"([7, "Audio", "Music", true, false, true, true, true, true])",
         "invalid length 9, expected struct Track with 11 elements"},
        {R"([7, "Audio", "Music", true, false, false, false, false, false, [], [], 1])",
         "invalid length 12, expected fewer elements in array"},
        {R"({"id": 7, "kind": "Audio", "name": "M", "enabled": true, "muted": false})", "missing field `clips`"},
        {R"({"id": 7, "kind": "Audio", "name": "M", "enabled": true, "muted": false, "clips": {}})",
         "invalid type: map, expected a sequence"},
        {R"({"id": 7, "kind": "Audio", "name": "M", "enabled": true, "muted": false, "clips": [],
             "transitions": null})",
         "invalid type: null, expected a sequence"},
        {R"({"id": 7, "kind": "Audio", "name": "M", "enabled": true, "muted": null, "clips": []})",
         "invalid type: null, expected a boolean"},
        {"true", "invalid type: boolean `true`, expected struct Track"},
    });
}

TEST(PersistTimelineRecords, IdMapsArePairsInAscendingIdOrder) {
    Timeline timeline = Timeline::make({24, 1});
    for (std::uint64_t id : {10ull, 2ull, 18446744073709551615ull}) {
        timeline.tracks.emplace(TrackId{id}, Track::make(TrackId{id}, TrackKind::Video, ""));
        timeline.clip_index.emplace(ClipId{id}, TrackId{id});
    }
    const std::string text = written_compact(timeline);
    EXPECT_NE(text.find(R"("clip_index":[[2,2],[10,10],[18446744073709551615,18446744073709551615]])"),
              std::string::npos)
        << text;
    EXPECT_LT(text.find("[2,{"), text.find("[10,{"));
    EXPECT_LT(text.find("[10,{"), text.find("[18446744073709551615,{"));

    const Timeline replaced = read_ok<Timeline>(
        R"([[24, 1], [[5, [5, "Video", "a", true, false, false, false, false, false, []]],
                     [5, [5, "Audio", "b", true, false, false, false, false, false, []]]], [5], []])");
    ASSERT_EQ(replaced.tracks.size(), 1u);
    EXPECT_EQ(replaced.tracks.at(TrackId{5}).kind, TrackKind::Audio);
    const std::string track = R"([1, "Video", "a", true, false, false, false, false, false, []])";
    expect_outcomes<Timeline>({
        {R"([[24, 1], [], [], []])", "read"},
        {R"([[24, 1], [], []])", "invalid length 3, expected struct Timeline with 6 elements"},
        {R"([[24, 1], [], [], [], [], {}, 0])", "invalid length 7, expected fewer elements in array"},
        {R"([[24, 1], [[1]], [], []])", "invalid length 1, expected a tuple of size 2"},
        {R"([[24, 1], [[]], [], []])", "invalid length 0, expected a tuple of size 2"},
        {R"([[24, 1], [7], [], []])", "invalid type: integer `7`, expected a tuple of size 2"},
        {"[[24, 1], [[1, " + track + ", 0]], [], []]", "invalid length 3, expected fewer elements in array"},
        {R"([[24, 1], [], [], [[1, "2"]]])", "invalid type: string \"2\", expected u64"},
        {R"([[24, 1], [], ["1"], []])", "invalid type: string \"1\", expected u64"},
        {R"([[24, 1], [], [], {}])", "invalid type: map, expected a sequence"},
        {R"({"frame_rate": [24, 1], "tracks": [], "order": [], "clip_index": [], "markers": null})",
         "invalid type: null, expected a sequence"},
        {R"({"frame_rate": [24, 1], "tracks": [], "order": [], "clip_index": [], "canvas": null})",
         "invalid type: null, expected struct CanvasSettings"},
        {R"({"frame_rate": [24, 0], "tracks": [], "order": [], "clip_index": []})",
         "invalid value: Rational { num: 24, den: 0 }, expected a positive frame rate"},
        {R"({"frame_rate": [24, 1], "tracks": [], "order": []})", "missing field `clip_index`"},
    });
}

TEST(PersistTimelineRecords, TimelineOmitsEmptyMarkersAndDefaultCanvasAndKeepsMarkerOrder) {
    Timeline timeline = Timeline::make({24, 1});
    EXPECT_EQ(written_compact(timeline), R"({"frame_rate":{"num":24,"den":1},"tracks":[],"order":[],"clip_index":[]})");
    const Timeline read = read_ok<Timeline>(R"({"frame_rate": [24, 1], "tracks": [], "order": [], "clip_index": [],
        "markers": [[2, [50, [24, 1]], "b", "red"], [1, [10, [24, 1]], "a", "teal"]]})");
    ASSERT_EQ(read.markers.size(), 2u);
    EXPECT_EQ(read.markers[0].id, MarkerId{2});
    timeline.markers = read.markers;
    timeline.canvas.aspect = CanvasAspect::Wide16x9;
    testing::expect_round_trip(timeline);
}

TEST(PersistTimelineRecords, ReadingIdsRaisesTheirCounters) {
    const Timeline read =
        read_ok<Timeline>(R"({"frame_rate": [24, 1], "order": [7000001], "clip_index": [[7000002, 7000003]],
        "tracks": [[7000004, [7000005, "Video", "v", true, false, false, false, false, false, [], [[7000006, 7000007, "x", 1]]]]],
        "markers": [[7000008, [0, [24, 1]], "", "teal"]]})");
    EXPECT_GE(id_counter(IdCounterKind::Track).peek(), 7000006u);
    EXPECT_GE(id_counter(IdCounterKind::Clip).peek(), 7000008u);
    EXPECT_GE(id_counter(IdCounterKind::Marker).peek(), 7000009u);
}

}  // namespace
}  // namespace morvane::models
