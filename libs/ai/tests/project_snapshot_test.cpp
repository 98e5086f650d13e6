// The snapshot the model reads, written out as the exact compact text it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/ai/project_snapshot.hpp"
#include "morvane/models/id_counters.hpp"

namespace morvane::ai {
namespace {

using models::ClipId;
using models::MediaId;
using models::Rational;
using models::TrackId;

models::TimeRange span(std::int64_t start, std::int64_t duration, Rational rate) {
    return {{start, rate}, {duration, rate}};
}

models::Project demo_project() {
    models::Project project = models::Project::make("Demo", 30, 1).value();
    models::Track main = models::Track::make(TrackId{2}, models::TrackKind::Video, "Main");
    main.main = true;
    project.timeline.push_track(std::move(main));
    project.add_media({MediaId{1}, "C:\\clips\\beach.mp4", 1920, 1080, {30, 1}, {300, {30, 1}}, true, false});
    auto clip =
        models::Clip::make(ClipId{5}, models::ClipSource{models::ClipSource::Media{MediaId{1}, span(30, 90, {30, 1})}},
                           span(0, 90, {30, 1}));
    project.timeline.insert_clip(TrackId{2}, std::move(clip)).value();
    project.timeline.add_marker({models::MarkerId{7}, {45, {30, 1}}, "", models::MarkerColor::Red}).value();
    return project;
}

TEST(ProjectSnapshot, WorkedExampleIsOneCompactSortedLine) {
    const auto project = demo_project();
    const EditorContext editor{.selected_clips = {ClipId{5}}, .playhead_seconds = 1.5};
    EXPECT_EQ(
        snapshot_document(ProjectSnapshot::build(project), editor),
        R"({"editor":{"playhead_seconds":1.5,"selected_clips":[5]},"project":{"duration_seconds":3.0,)"
        R"("frame_rate_fps":30.0,"markers":[{"at_frames":45,"at_seconds":1.5,"color":"red","id":7}],)"
        R"("media":[{"duration_seconds":10.0,"file":"beach.mp4","fps":30.0,"has_audio":true,"height":1080,"id":1,)"
        R"("width":1920}],"name":"Demo","tracks":[{"clips":[{"content":"media","duration_frames":90,)"
        R"("duration_seconds":3.0,"file":"beach.mp4","id":5,"media":1,"source_duration_seconds":3.0,)"
        R"("source_start_seconds":1.0,"start_frames":0,"start_seconds":0.0}],"enabled":true,"id":2,)"
        R"("kind":"video","locked":false,"main":true,"muted":false,"name":"Main"}]}})");
}

TEST(ProjectSnapshot, LoopRangeCanvasAndInvalidBytesAreWrittenWithoutThrowing) {
    auto project = demo_project();
    project.name = std::string("Bad\xff name");
    project.timeline.canvas = {models::CanvasAspect::Tall9x16, {10, 20, 30}};
    const EditorContext editor{.playhead_seconds = 0.0, .in_point_seconds = 1.0, .out_point_seconds = 2.5};
    const auto text = snapshot_document(ProjectSnapshot::build(project), editor);
    EXPECT_NE(text.find(R"("in_point_seconds":1.0,"out_point_seconds":2.5,"playhead_seconds":0.0,"selected_clips":[])"),
              std::string::npos);
    EXPECT_NE(text.find(R"("canvas":{"aspect":"9:16","background":[10,20,30]})"), std::string::npos);
    EXPECT_NE(text.find("\"name\":\"Bad\xef\xbf\xbd name\""), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(ProjectSnapshot, SecondsUseTheTickLengthFirst) {
    struct Case {
        std::int64_t ticks;
        Rational rate;
        std::string written;
    };
    const std::vector<Case> cases = {
        {7, {30000, 1001}, "0.2335666666666667"},
        {7, {24, 1}, "0.29166666666666663"},
        {1, {25, 1}, "0.04"},
        {9, {0, 1}, "0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(dump_compact(tick_seconds(c.ticks, c.rate)), c.written) << c.ticks;
    EXPECT_EQ(frames_per_second({30, 0}), 0.0);
}

TEST(ProjectSnapshot, MediaFileLabelsFollowBothSeparators) {
    struct Case {
        std::string path;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"C:\\clips\\beach.mp4", "beach.mp4"},
        {"/media/footage.mp4", "footage.mp4"},
        {"/media/clips/", "clips"},
        {"C:\\clips\\\\", "clips"},
        {"/", "/"},
        {"C:\\", "C:\\"},
        {"C:", "C:"},
        {"C:beach.mp4", "beach.mp4"},
        {"/media/..", "/media/.."},
        {"beach.mp4", "beach.mp4"},
        {"/media/b\xffy.mp4", "b\xef\xbf\xbdy.mp4"},
        {"/\xff/..", "/\xef\xbf\xbd/.."},
    };
    for (const auto& c : cases) EXPECT_EQ(media_file_label(c.path), c.label) << c.path;
}

TEST(ProjectSnapshot, CropSideItemsAreWholePercentages) {
    EXPECT_EQ(crop_side_item("left", 0.1), "left 10%");
    EXPECT_EQ(crop_side_item("bottom", 0.25), "bottom 25%");
}

// The clip entry of a single clip on a track at `rate`, written out.
std::string clip_entry(models::Project project, models::Clip clip, Rational rate = {24, 1}) {
    project.timeline.frame_rate = rate;
    models::Track track = models::Track::make(TrackId{40}, models::TrackKind::Video, "T");
    const std::vector<const models::Clip*> clips = {&clip};
    return dump_compact(clip_snapshots(clips, rate, project, track).front().to_json());
}

models::Project plain_project() {
    models::Project project = models::Project::make("P", 24, 1).value();
    project.add_media({MediaId{1}, "/m/a.mp4", 640, 360, {24, 1}, {240, {24, 1}}, true, false});
    return project;
}

models::Clip plain_clip() {
    return models::Clip::make(ClipId{3},
                              models::ClipSource{models::ClipSource::Media{MediaId{1}, span(0, 24, {24, 1})}},
                              span(24, 24, {24, 1}));
}

TEST(ProjectSnapshot, ClipEntriesShowOnlyWhatDiffersFromAPlainClip) {
    const std::string placement =
        R"("content":"media","duration_frames":24,"duration_seconds":1.0,"file":"a.mp4","id":3,"media":1,)"
        R"("source_duration_seconds":1.0,"source_start_seconds":0.0,)";
    struct Case {
        std::string what;
        void (*change)(models::Clip&);
        std::string extra;  // what the entry adds beside the placement, in key order
    };
    const std::vector<Case> cases = {
        {"plain", [](models::Clip&) {}, ""},
        {"pitch", [](models::Clip& c) { c.preserve_pitch = false; }, R"("pitch_follows_speed":true,)"},
        {"speed 2/2",
         [](models::Clip& c) {
             c.speed = {2, 2};
         },
         ""},
        {"speed 1/2",
         [](models::Clip& c) {
             c.speed = {1, 2};
         },
         R"("speed":0.5,)"},
        {"speed n/0",
         [](models::Clip& c) {
             c.speed = {3, 0};
         },
         R"("speed":null,)"},
        {"volume 0.8", [](models::Clip& c) { c.volume = models::ScalarParam::constant(0.8f); },
         R"("volume":0.800000011920929,)"},
        {"volume 0", [](models::Clip& c) { c.volume = models::ScalarParam::constant(0.0f); }, R"("volume":0.0,)"},
        {"keyframed volume", [](models::Clip& c) { c.volume.set_keyframe(0, 0.5f, {}); }, ""},
        {"keyframed ramp of 1",
         [](models::Clip& c) {
             c.speed_curve = models::ScalarParam::keyframed({{0, 1.0f, {}}});
         },
         R"("speed_ramp":true,)"},
        {"crop",
         [](models::Clip& c) {
             c.crop = {0.1f, 0.0f, 0.8f, 1.0f};
         },
         R"("crop":[0.10000000149011612,0.0,0.09999996423721313,0.0],)"},
        {"crop quarter",
         [](models::Clip& c) {
             c.crop = {0.25f, 0.0f, 0.5f, 1.0f};
         },
         R"("crop":[0.25,0.0,0.25,0.0],)"},
        {"fades",
         [](models::Clip& c) {
             c.fade_in = 1;
             c.fade_out = 0;
         },
         R"("fade_in":0.041666666666666664,)"},
        {"flags",
         [](models::Clip& c) {
             c.reversed = true;
             c.flip_h = true;
             c.link = 9;
             c.audio_role = models::AudioRole::Voiceover;
             c.mask = models::Mask{.kind = models::MaskKind::Heart};
             c.filter = models::Filter{.id = "warm"};
             c.animation_in = models::AnimationRef{"fade_in"};
         },
         R"("animation_in":"fade_in","audio_role":"voiceover",)"},
    };
    for (const auto& c : cases) {
        auto clip = plain_clip();
        c.change(clip);
        const auto text = clip_entry(plain_project(), clip);
        // Keys come out sorted, so the extra ones before "content" lead and the rest follow.
        SCOPED_TRACE(c.what + ": " + text);
        std::string json = text;
        for (const auto& key : {R"("content")", R"("start_frames":24)", R"("start_seconds":1.0)"})
            EXPECT_NE(json.find(key), std::string::npos);
        if (c.what == "plain") {
            EXPECT_EQ(text, "{" + placement + R"("start_frames":24,"start_seconds":1.0})");
        } else if (!c.extra.empty()) {
            EXPECT_NE(text.find(c.extra.substr(0, c.extra.size() - 1)), std::string::npos);
        } else {
            EXPECT_EQ(text, "{" + placement + R"("start_frames":24,"start_seconds":1.0})");
        }
    }
    auto flagged = plain_clip();
    flagged.reversed = true;
    flagged.flip_h = true;
    flagged.link = 9;
    flagged.mask = models::Mask{.kind = models::MaskKind::Heart};
    flagged.filter = models::Filter{.id = "warm"};
    const auto text = clip_entry(plain_project(), flagged);
    for (const auto& key :
         {R"("flip_h":true)", R"("link":9)", R"("mask":"heart")", R"("filter":"warm")", R"("reversed":true)"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    EXPECT_EQ(text.find("flip_v"), std::string::npos);
}

TEST(ProjectSnapshot, ContentGroupsNameWhatTheClipShows) {
    using G = models::Generator;
    models::ShapeKind polygon{models::ShapeKind::Polygon{6}};
    models::ShapeKind star{models::ShapeKind::Star{}};
    struct Case {
        models::ClipSource source;
        std::string written;
    };
    const std::vector<Case> cases = {
        {models::ClipSource{G{G::Shape{.shape = polygon}}},
         R"x("content":"shape","height":540.0,"rgba":[255,255,255,255],"shape":"polygon(6)","width":960.0)x"},
        {models::ClipSource{G{G::Shape{.shape = star}}},
         R"x("content":"shape","height":540.0,"rgba":[255,255,255,255],"shape":"star(5)","width":960.0)x"},
        {models::ClipSource{G{G::Lottie{.path = "/anims/.."}}}, R"("content":"other","kind":"lottie:animation")"},
        {models::ClipSource{G{G::Lottie{.path = "/anims/wave.v2.json"}}},
         R"("content":"other","kind":"lottie:wave.v2")"},
        {models::ClipSource{G{G::Lottie{.path = "/anims/b\xff.json"}}},
         R"("content":"other","kind":"lottie:animation")"},
        {models::ClipSource{G{G::Sticker{.asset = ""}}}, R"("content":"other","kind":"sticker")"},
        {models::ClipSource{G{G::Sticker{.asset = "star_burst"}}}, R"("content":"other","kind":"sticker:star_burst")"},
        {models::ClipSource{G{G::SolidColor{{1, 2, 3, 4}}}}, R"("content":"solid","rgba":[1,2,3,4])"},
        {models::ClipSource{G{G::Adjustment{}}}, R"("content":"other","kind":"adjustment")"},
        {models::ClipSource{models::ClipSource::Media{MediaId{77}, span(48, 12, {30, 1})}},
         R"("content":"media","file":"<missing>","media":77,"source_duration_seconds":0.5,"source_start_seconds":2.0)"},
    };
    const auto project = plain_project();
    for (const auto& c : cases) {
        SnapshotJson object = SnapshotJson::object();
        ClipContentSnapshot::from_source(project, c.source).write_fields(object);
        EXPECT_EQ(dump_compact(object), "{" + c.written + "}");
    }
}

TEST(ProjectSnapshot, EffectsTransitionsAndTrackKeys) {
    auto project = plain_project();
    models::Track track = models::Track::make(TrackId{4}, models::TrackKind::Video, "V");
    project.timeline.push_track(std::move(track));
    auto first = plain_clip();
    first.effects.push_back({.effect_id = "no_such_effect"});
    project.timeline.insert_clip(TrackId{4}, std::move(first)).value();
    auto* lane = project.timeline.track(TrackId{4});
    lane->main = false;  // the first video lane became the main one
    lane->transitions.push_back({ClipId{3}, ClipId{8}, "crossfade", 24});
    lane->transitions.push_back({ClipId{3}, ClipId{9}, "wipe", 24});
    project.timeline.order.push_back(TrackId{99});  // names no track: skipped
    const auto snapshot = ProjectSnapshot::build(project);
    ASSERT_EQ(snapshot.tracks.size(), 1u);
    const auto text = dump_compact(snapshot.tracks.front().to_json());
    EXPECT_NE(text.find(R"("effects":[{"effect":"no_such_effect"}])"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("transition":"crossfade")"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"main\""), std::string::npos) << text;
    EXPECT_EQ(snapshot.markers.size(), 0u);
    EXPECT_EQ(dump_compact(ProjectSnapshot::build(project).to_json()).find("markers"), std::string::npos);

    const auto& def = models::EffectDef::catalog().front();
    const auto entry = EffectSnapshot::build({.effect_id = std::string(def.id)});
    EXPECT_EQ(entry.params.size(), def.params.size());
    for (const auto& param : def.params)
        EXPECT_EQ(entry.params.at(std::string(param.name)), static_cast<double>(param.default_value));
}

}  // namespace
}  // namespace morvane::ai
