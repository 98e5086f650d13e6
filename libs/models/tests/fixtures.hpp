// Small builders for the model tests: clips and tracks at 24/1 unless told otherwise, and a
// project with one lane of every kind for the edit tests.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <string>

#include "morvane/models/clip.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/timeline.hpp"

namespace morvane::models::testing {

inline constexpr Rational k24{24, 1};

inline TimeRange span(std::int64_t start, std::int64_t duration, Rational rate = k24) {
    return TimeRange{{start, rate}, {duration, rate}};
}

inline RationalTime at(std::int64_t ticks, Rational rate = k24) { return RationalTime{ticks, rate}; }

inline Clip media_clip(std::uint64_t id, std::int64_t start, std::int64_t duration, Rational rate = k24) {
    return Clip::make(ClipId{id}, ClipSource{ClipSource::Media{MediaId{1}, span(0, duration, rate)}},
                      span(start, duration, rate));
}

inline Clip generated_clip(std::uint64_t id, Generator generator, std::int64_t start, std::int64_t duration) {
    return Clip::make(ClipId{id}, ClipSource{std::move(generator)}, span(start, duration));
}

inline Generator shape(ShapeKind kind = ShapeKind{ShapeKind::Rectangle{}}) {
    return Generator{Generator::Shape{std::move(kind)}};
}

inline Generator text(std::string content = "Hello") { return Generator{Generator::Text{std::move(content), {}}}; }

// The lanes and media of edit_project().
inline constexpr TrackId kVideo{101};
inline constexpr TrackId kAudio{102};
inline constexpr TrackId kText{103};
inline constexpr TrackId kSticker{104};
inline constexpr TrackId kEffect{105};
inline constexpr TrackId kFilter{106};
inline constexpr TrackId kAdjust{107};
inline constexpr MediaId kFilm{1};   // 24/1, 1000 ticks, 1920x1080 with sound
inline constexpr MediaId kStill{2};  // a still image at 1000/1, 5000 ticks
inline constexpr MediaId kSong{3};   // sound only at 48/1, 2000 ticks

// An empty project at 24/1 with a lane of every kind and the three media entries. Clip ids below
// 1000 are free for fixtures: the clip counter issues ids above them.
inline Project edit_project() {
    Project project = Project::make("edits", 24, 1).value();
    const std::pair<TrackId, TrackKind> lanes[] = {
        {kVideo, TrackKind::Video},       {kAudio, TrackKind::Audio},   {kText, TrackKind::Text},
        {kSticker, TrackKind::Sticker},   {kEffect, TrackKind::Effect}, {kFilter, TrackKind::Filter},
        {kAdjust, TrackKind::Adjustment},
    };
    for (const auto& [id, kind] : lanes) {
        project.timeline.push_track(Track::make(id, kind, std::string(to_string(kind))));
    }
    project.add_media(MediaSource{kFilm, "/media/film.mp4", 1920, 1080, k24, at(1000), true, false});
    project.add_media(MediaSource{kStill, "/media/still.png", 800, 600, {1000, 1}, at(5000, {1000, 1}), false, true});
    project.add_media(MediaSource{kSong, "/media/song.m4a", 0, 0, {48, 1}, at(2000, {48, 1}), true, false});
    raise_id_counter(ClipId{999});
    return project;
}

// Puts a clip straight onto the lane through the timeline's own insertion.
inline Clip& place(Project& project, TrackId lane, Clip clip) {
    const ClipId id = project.timeline.insert_clip(lane, std::move(clip)).value();
    return *project.timeline.clip(id);
}

// A clip of `media` showing [source_start, source_start + duration) at `start`.
inline Clip& place_media(Project& project, TrackId lane, std::uint64_t id, std::int64_t start, std::int64_t duration,
                         std::int64_t source_start = 0, MediaId media = kFilm) {
    const Rational rate = project.media(media)->frame_rate;
    return place(project, lane,
                 Clip::make(ClipId{id}, ClipSource{ClipSource::Media{media, span(source_start, duration, rate)}},
                            span(start, duration)));
}

// Puts a clip onto the lane past every check, as only a damaged file could.
inline void place_raw(Project& project, TrackId lane, Clip clip) {
    const ClipId id = clip.id;
    project.timeline.track(lane)->clips.emplace(id, std::move(clip));
    project.timeline.clip_index.emplace(id, lane);
}

// The text of a rate mismatch.
inline std::string mismatch(Rational expected, Rational got) {
    return ModelError(ModelError::RateMismatch{expected, got}).message();
}

using EditResult = std::expected<void, ModelError>;
using Edit = std::function<EditResult(Project&)>;

// An edit's outcome without its value.
template <class T>
EditResult outcome(const std::expected<T, ModelError>& result) {
    if (!result) {
        return std::unexpected(result.error());
    }
    return {};
}
inline EditResult outcome(const EditResult& result) { return result; }

// A refused edit: its text, and the project unchanged.
struct Refusal {
    const char* name;
    Edit edit;
    std::string message;
};

inline void expect_refusals(const Project& fixture, std::initializer_list<Refusal> cases) {
    for (const Refusal& c : cases) {
        Project project = fixture;
        const EditResult result = c.edit(project);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message(), c.message) << c.name;
        EXPECT_EQ(project, fixture) << c.name;
    }
}

}  // namespace morvane::models::testing
