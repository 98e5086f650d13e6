// Test support for the worker's edit handlers: the loop state around a real engine whose project
// has one long media entry (never decoded by these edits), with lanes and clips made through the
// engine's own edits, and the project's file text to compare before and after.
#pragma once

#include "morvane/models/persist/project_file.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "worker_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::desktop::testing {

// Whether a captured line holds the text.
inline bool logged(const LogCapture& log, std::string_view text) {
    const auto lines = log.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class EditHarness : public LoopState {
public:
    static constexpr models::Rational k24{24, 1};
    static constexpr models::MediaId kMedia{1};

    EditHarness() : LoopState(make_project_engine()) {}

    models::TrackId main() const { return *engine.project().timeline.main_track(); }
    models::TrackId lane(models::TrackKind kind = models::TrackKind::Video) {
        auto added = edit_helpers::add_track(engine, kind, 0);
        EXPECT_TRUE(added.has_value()) << added.error();
        return *added;
    }
    // A media clip of `length` ticks at `start`.
    models::ClipId clip(models::TrackId track, std::int64_t start, std::int64_t length) {
        const models::ClipSource content{models::ClipSource::Media{kMedia, {{0, k24}, {length, k24}}}};
        auto added = edit_helpers::add_clip(engine, track, content, length, start);
        EXPECT_TRUE(added.has_value()) << added.error();
        return *added;
    }
    models::ClipId text_clip(models::TrackId track, std::int64_t start, std::int64_t length) {
        models::Generator::Text text;
        text.content = "Title";
        auto added = edit_helpers::add_clip(engine, track, models::ClipSource{models::Generator{text}}, length, start);
        EXPECT_TRUE(added.has_value()) << added.error();
        return *added;
    }
    void link_clips(std::vector<models::ClipId> clips) {
        auto linked = edit_helpers::apply_edit(engine, engine::cmd::LinkClips{std::move(clips)});
        EXPECT_TRUE(linked.has_value()) << linked.error();
    }

    const models::Clip& at(models::ClipId id) const { return *engine.project().timeline.clip(id); }
    std::int64_t start(models::ClipId id) const { return at(id).timeline.start.value; }
    std::optional<models::TrackId> lane_of(models::ClipId id) const {
        return engine.project().timeline.track_of_clip(id);
    }
    // Starts of a lane's clips, earliest first.
    std::vector<std::int64_t> starts(models::TrackId track) const {
        std::vector<std::int64_t> found;
        for (const models::Clip* clip : engine.project().timeline.track(track)->clips_sorted()) {
            found.push_back(clip->timeline.start.value);
        }
        return found;
    }
    std::string text() const {
        auto written = models::persist::project_text(engine.project());
        EXPECT_TRUE(written.has_value());
        return written.value_or("");
    }
    std::size_t published() const { return ui->projections.size(); }
    static std::string id(models::ClipId clip) { return std::to_string(clip.value); }
    static std::string id(models::TrackId track) { return std::to_string(track.value); }

private:
    static engine::Engine make_project_engine() {
        auto project = models::Project::make_default();
        EXPECT_TRUE(project.has_value());
        models::MediaSource media;
        media.id = kMedia;
        media.path = "/nonexistent/long.mp4";
        media.width = 64;
        media.height = 36;
        media.duration = {1'000'000, k24};
        media.has_audio = true;
        project->add_media(media);
        auto made = engine::Engine::with_project(100, std::move(*project), ::morvane::render::Renderer::factory());
        if (!made) {
            ADD_FAILURE() << made.error().message();
            std::abort();
        }
        return std::move(*made);
    }
};

}  // namespace morvane::desktop::testing
