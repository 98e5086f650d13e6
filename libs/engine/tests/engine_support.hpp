// Test support: a renderer that records what the engine asks of it (the scene renderer is not
// built yet) and a small studio project whose media files exist in a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include "morvane/core/testing/log_capture.hpp"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/core/log.hpp"
#include "morvane/core/testing/temp_home.hpp"

#include "morvane/engine/engine.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/project.hpp"

namespace morvane::engine {

// How a failed check shows the result of an undo, a redo or a group rollback.
inline void PrintTo(const std::expected<HistoryStep, HistoryFailure>& step, std::ostream* out) {
    if (step) {
        *out << *step;
    } else {
        *out << "failure: " << step.error();
    }
}
inline void PrintTo(const std::expected<void, HistoryFailure>& rollback, std::ostream* out) {
    if (rollback) {
        *out << "rolled back";
    } else {
        *out << "failure: " << rollback.error();
    }
}

}  // namespace morvane::engine

namespace morvane::engine::testing {

using namespace models;

inline constexpr Rational k24{24, 1};

inline RationalTime at(std::int64_t tick, Rational rate = k24) { return RationalTime{tick, rate}; }
inline TimeRange span(std::int64_t start, std::int64_t duration, Rational rate = k24) {
    return TimeRange{at(start, rate), at(duration, rate)};
}

// Every call as a line ("reset_caches", "proxies off", "export /out.mp4", ...).
struct RendererLog {
    std::vector<std::string> calls;
    std::optional<RenderError> export_failure;
    std::uint64_t frames = 48;
};

class RecordingRenderer final : public Renderer {
public:
    explicit RecordingRenderer(std::shared_ptr<RendererLog> log) : log_(std::move(log)) {}
    void reset_caches() override { log_->calls.emplace_back("reset_caches"); }
    void forget_media(MediaId media) override { log_->calls.push_back("forget " + to_string(media)); }
    void set_use_proxies(bool use) override { log_->calls.emplace_back(use ? "proxies on" : "proxies off"); }
    void bind_proxy(MediaId media, const std::filesystem::path& proxy) override {
        log_->calls.push_back("bind " + to_string(media) + " " + proxy.string());
    }
    void unbind_proxy(MediaId media) override { log_->calls.push_back("unbind " + to_string(media)); }
    std::expected<std::uint64_t, RenderError> export_project(const Project&,
                                                             const std::filesystem::path& path) override {
        log_->calls.push_back("export " + path.string());
        if (log_->export_failure) {
            return std::unexpected(*log_->export_failure);
        }
        return log_->frames;
    }

private:
    std::shared_ptr<RendererLog> log_;
};

// A private temporary folder (unique even across test processes running at once), removed
// with the object.
struct TempDir {
    core::testing::TempDir owner{"morvane-engine"};
    std::filesystem::path path = owner.path();

    std::filesystem::path file(const std::string& name) const {
        const auto file_path = path / name;
        std::ofstream(file_path) << "media";
        return file_path;
    }
};

// Video lane "Main": a [0, 48) and b [48, 96) joined by a crossfade, c [200, 248) with two
// effects and an opacity keyframe. Lane "Overlay": o [0, 24). Text lane: t [0, 48). Audio lane:
// m [0, 96) with beats, linked to a. An empty audio lane "Voice" after it. One marker at 10; one media entry no clip
// uses.
struct Studio {
    TempDir dir;
    Project project;
    TrackId video, overlay, text, audio, voice;
    MediaId film, song, unused;
    ClipId a, b, c, o, t, m;
    MarkerId marker;

    Studio() {
        // Ids below 100 never name anything here, so ClipId#7 and its kind are always unknown.
        for (const auto kind :
             {IdCounterKind::Clip, IdCounterKind::Track, IdCounterKind::Media, IdCounterKind::Marker}) {
            raise_id_counter(kind, 100);
        }
        project = Project::make("studio", 24, 1).value();
        film = project.add_media(media(dir.file("film.mp4"), 2400, 1920, true));
        song = project.add_media(media(dir.file("song.m4a"), 4800, 0, true));
        unused = project.add_media(media(dir.file("spare.mp4"), 240, 1280, false));
        video = lane(TrackKind::Video, "Main");
        overlay = lane(TrackKind::Video, "Overlay");
        text = lane(TrackKind::Text, "Titles");
        audio = lane(TrackKind::Audio, "Music");
        voice = lane(TrackKind::Audio, "Voice");
        a = project.add_clip(video, film, span(0, 48), at(0)).value();
        b = project.add_clip(video, film, span(48, 48), at(48)).value();
        c = project.add_clip(video, film, span(200, 48), at(200)).value();
        o = project.add_clip(overlay, film, span(600, 24), at(0)).value();
        t = project.add_generated_clip(text, Generator{Generator::Text{"Hello", {}}}, span(0, 48)).value();
        m = project.add_clip(audio, song, span(0, 96), at(0)).value();
        project.add_transition(a, "crossfade").value();
        const auto group = next_link_group().value();
        project.timeline.clip(a)->link = group;
        project.timeline.clip(m)->link = group;
        project.add_effect(c, EffectDef::catalog()[0].id).value();
        project.add_effect(c, EffectDef::catalog()[1].id).value();
        project.set_param_keyframe(c, ParamTarget{ParamTarget::Opacity{}}, at(220), ParamValue{0.25f}, Easing::linear())
            .value();
        project.set_clip_beats(m, {10, 20, 30}).value();
        marker = project.timeline.add_marker(Marker{next_id<MarkerId>().value(), at(10), "Intro", MarkerColor::Teal})
                     .value();
    }

    static MediaSource media(const std::filesystem::path& path, std::int64_t frames, std::uint32_t width, bool audio) {
        MediaSource source;
        source.id = next_id<MediaId>().value();
        source.path = path.string();
        source.width = width;
        source.height = width == 0 ? 0 : width * 9 / 16;
        source.frame_rate = k24;
        source.duration = at(frames);
        source.has_audio = audio;
        return source;
    }

    TrackId lane(TrackKind kind, std::string name) {
        const TrackId id = next_id<TrackId>().value();
        project.timeline.push_track(Track::make(id, kind, std::move(name)));
        return id;
    }
};

// An engine over a copy of a project, with its renderer's log.
struct Rig {
    std::shared_ptr<RendererLog> renderer = std::make_shared<RendererLog>();

    RendererFactory factory() const {
        return [log = renderer]() -> std::expected<std::unique_ptr<Renderer>, RenderError> {
            return std::make_unique<RecordingRenderer>(log);
        };
    }

    Engine engine(Project project, std::size_t depth = 100) const {
        return Engine::with_project(depth, std::move(project), factory()).value();
    }
};

// A studio project open in an engine: the fixture of the suites that edit it.
struct StudioEngine : ::testing::Test {
    Studio studio;
    Rig rig;
    Engine engine = rig.engine(studio.project);

    // Applies a command that must succeed; its outcome (Saved when it failed).
    ApplyOutcome apply(EditCommand command) {
        auto outcome = engine.apply(std::move(command));
        EXPECT_TRUE(outcome) << outcome.error().message();
        return outcome.value_or(ApplyOutcome{ApplyOutcome::Saved{}});
    }
    // A path in the studio's private folder.
    std::filesystem::path file(const std::string& name) const { return studio.dir.path / name; }
};

// The history as the names of its steps, oldest first.
inline std::vector<std::string> undo_names(const Engine& engine) {
    std::vector<std::string> names;
    for (const auto& step : engine.history().undo_steps()) {
        names.push_back(step->describe());
    }
    return names;
}
inline std::vector<std::string> redo_names(const Engine& engine) {
    std::vector<std::string> names;
    for (const auto& step : engine.history().redo_steps()) {
        names.push_back(step->describe());
    }
    return names;
}

// What a refused command must leave alone.
struct Observed {
    Project project;
    std::vector<std::string> undo;
    std::vector<std::string> redo;
    std::uint64_t revision;
    std::uint64_t saved_revision;
    std::optional<std::filesystem::path> path;

    explicit Observed(const Engine& engine)
        : project(engine.project()),
          undo(undo_names(engine)),
          redo(redo_names(engine)),
          revision(engine.revision()),
          saved_revision(engine.saved_revision()),
          path(engine.project_path()) {}

    bool operator==(const Observed&) const = default;
};

using core::testing::LogCapture;

// A case prints as its label (CTest shows the printed case in the test's name), not as its bytes.
// Files whose cases live in their own namespace bring it in with `using testing::PrintTo;`.
template <class Case>
requires requires(const Case& c) { std::string_view(c.label); }
void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

// A test name made of a case label.
template <class Case>
std::string label_name(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char ch : info.param.label) {
        name += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
    }
    return name;
}

}  // namespace morvane::engine::testing
