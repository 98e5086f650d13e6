// Test support for the edits made of several steps: a small timeline to edit and the layout of a
// lane as (start, duration) pairs in start order.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine_support.hpp"

namespace morvane::engine::testing {

using Layout = std::vector<std::pair<std::int64_t, std::int64_t>>;

inline Layout layout(const Project& project, TrackId lane) {
    Layout spans;
    for (const Clip* clip : project.timeline.track(lane)->clips_sorted()) {
        spans.emplace_back(clip->timeline.start.value, clip->timeline.duration.value);
    }
    return spans;
}

inline ClipId created_clip(const std::expected<ApplyOutcome, EngineError>& outcome) {
    return std::get<ClipId>(outcome->change()->target);
}

// At 24/1. Video lane "V": x [0, 48), y [48, 96) joined by a crossfade, z [200, 248). Audio lane
// "A": w [48, 96) linked to y. Media: film (2400 frames at 24/1, 1920 wide, with sound), fast
// (600 at 30/1), quick (600 at 48/1).
struct Cut {
    TempDir dir;
    Project project = Project::make("cut", 24, 1).value();
    MediaId film, fast, quick;
    TrackId video, audio;
    ClipId x, y, z, w;

    Cut() {
        film = project.add_media(Studio::media(dir.file("film.mp4"), 2400, 1920, true));
        MediaSource thirty = Studio::media(dir.file("fast.mp4"), 0, 1280, false);
        thirty.frame_rate = {30, 1};
        thirty.duration = at(600, {30, 1});
        fast = project.add_media(thirty);
        MediaSource fortyeight = thirty;
        fortyeight.id = next_id<MediaId>().value();
        fortyeight.path = dir.file("quick.mp4").string();
        fortyeight.frame_rate = {48, 1};
        fortyeight.duration = at(600, {48, 1});
        quick = project.add_media(fortyeight);
        video = add_lane(TrackKind::Video, "V");
        audio = add_lane(TrackKind::Audio, "A");
        x = project.add_clip(video, film, span(0, 48), at(0)).value();
        y = project.add_clip(video, film, span(100, 48), at(48)).value();
        z = project.add_clip(video, film, span(300, 48), at(200)).value();
        w = project.add_clip(audio, film, span(100, 48), at(48)).value();
        project.add_transition(x, "crossfade").value();
        const auto group = next_link_group().value();
        project.timeline.clip(y)->link = group;
        project.timeline.clip(w)->link = group;
    }

    TrackId add_lane(TrackKind kind, std::string name) {
        const TrackId id = next_id<TrackId>().value();
        project.timeline.push_track(Track::make(id, kind, std::move(name)));
        return id;
    }
};

// A command the engine must refuse on the cut, after `command` prepared the project, and the
// beginning of the refusal's text; `exact`, when given, is the whole text naming the cut's ids.
template <class Command>
struct Refusal {
    std::string label;
    std::function<Command(Project&, Cut&)> command;
    std::string message;
    std::function<std::string(const Cut&)> exact = {};
};

// The whole text of an invalid-parameter refusal, made of the cut's ids.
inline std::function<std::string(const Cut&)> invalid(std::function<std::string(const Cut&)> text) {
    return [text = std::move(text)](const Cut& c) { return "invalid parameter: " + text(c); };
}

template <class Command>
void expect_refused_without_trace(const Refusal<Command>& c) {
    Cut cut;
    Project project = cut.project;
    const Command command = c.command(project, cut);
    Rig rig;
    Engine engine = rig.engine(project);
    const Observed before(engine);
    auto outcome = engine.apply(command);
    ASSERT_FALSE(outcome) << to_string(*outcome);
    EXPECT_TRUE(outcome.error().message().starts_with(c.message)) << outcome.error().message();
    if (c.exact) {
        EXPECT_EQ(outcome.error().message(), c.exact(cut));
    }
    EXPECT_EQ(Observed(engine), before);
}

}  // namespace morvane::engine::testing
