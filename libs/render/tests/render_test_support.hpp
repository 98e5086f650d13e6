// Small builders for the renderer tests: a project at 24/1 whose lanes and clips are put in place
// through the timeline itself, test media made with the ffmpeg command line in a private folder,
// one renderer per test binary, and pixel checks with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "morvane/core/image.hpp"
#include "morvane/core/testing/temp_home.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/project.hpp"
#include "morvane/render/renderer.hpp"
#include "morvane/render/resolve.hpp"

namespace morvane::render::testing {

using namespace models;

inline constexpr Rational k24{24, 1};

inline TimeRange span(std::int64_t start, std::int64_t duration, Rational rate = k24) {
    return TimeRange{{start, rate}, {duration, rate}};
}
inline RationalTime at(std::int64_t tick, Rational rate = k24) { return RationalTime{tick, rate}; }

// A project at 24/1 whose edits bypass the edit checks the model tests already cover.
struct Board {
    Project project = Project::make("render", 24, 1).value();

    explicit Board(CanvasAspect aspect = CanvasAspect::Wide16x9) { project.timeline.canvas.aspect = aspect; }

    TrackId lane(TrackKind kind) {
        const TrackId id = next_id<TrackId>().value();
        project.timeline.push_track(Track::make(id, kind, "lane"));
        return id;
    }
    MediaId media(std::string path, std::uint32_t width, std::uint32_t height, std::int64_t frames = 240,
                  bool image = false, bool audio = false, Rational rate = k24) {
        MediaSource source;
        source.id = next_id<MediaId>().value();
        source.path = std::move(path);
        source.width = width;
        source.height = height;
        source.frame_rate = rate;
        source.duration = at(frames, rate);
        source.is_image = image;
        source.has_audio = audio;
        return project.add_media(source);
    }
    Clip& put(TrackId lane, ClipSource content, std::int64_t start, std::int64_t duration) {
        const ClipId id = next_id<ClipId>().value();
        const ClipId placed =
            project.timeline.insert_clip(lane, Clip::make(id, std::move(content), span(start, duration))).value();
        return *project.timeline.clip(placed);
    }
    Clip& video(TrackId lane, MediaId media, std::int64_t start, std::int64_t duration, std::int64_t from = 0) {
        const MediaSource& source = *project.media(media);
        return put(lane, ClipSource{ClipSource::Media{media, span(from, duration, source.frame_rate)}}, start,
                   duration);
    }
    Clip& generated(TrackId lane, Generator generator, std::int64_t start, std::int64_t duration) {
        return put(lane, ClipSource{std::move(generator)}, start, duration);
    }
};

inline Generator solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return Generator{Generator::SolidColor{Rgba{r, g, b, a}}};
}
inline Generator words(std::string text, float size = 90.0f) {
    Generator::Text t{std::move(text), {}};
    t.style.size = size;
    return Generator{std::move(t)};
}
inline Generator box(ShapeKind kind, float width, float height) {
    Generator::Shape shape{std::move(kind)};
    shape.width = ScalarParam::constant(width);
    shape.height = ScalarParam::constant(height);
    return Generator{std::move(shape)};
}

// Red from 0 to 100, blue from 100 to 200 on one sticker lane, with a cross-fade at tick 100.
struct TransitionBoard {
    Board board;
    TrackId lane = board.lane(TrackKind::Sticker);
    ClipId left = board.generated(lane, solid(255, 0, 0), 0, 100).id;
    ClipId right = board.generated(lane, solid(0, 0, 255), 100, 100).id;

    explicit TransitionBoard(std::int64_t duration) {
        board.project.timeline.track(lane)->transitions.push_back(Transition::make(left, right, "crossfade", duration));
    }
    Scene at_tick(std::int64_t tick) { return resolve_scene(board.project, at(tick)).value(); }
};

// Files made for one test binary, in a folder removed at exit.
class MediaFolder {
public:
    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

    // `ffmpeg <arguments> <folder>/<name>`, made once per binary; empty (and a test failure) when
    // ffmpeg fails.
    std::string ffmpeg(const std::string& arguments, const std::string& name) const {
        const std::string out = path(name);
        if (std::filesystem::exists(out)) return out;
        const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + out + "'";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "ffmpeg failed: " << command;
            return {};
        }
        return out;
    }
    std::string write(const std::string& name, const std::string& text) const {
        const std::string out = path(name);
        std::ofstream(out, std::ios::binary) << text;
        return out;
    }

private:
    core::testing::TempDir dir_{"morvane-render-test"};
};

inline MediaFolder& media_folder() {
    static MediaFolder folder;
    return folder;
}

// The renderer of the test binary, built once on the device Vulkan finds (lavapipe here).
inline Renderer& renderer() {
    static std::unique_ptr<Renderer> shared = [] {
        auto made = Renderer::create();
        if (!made) {
            ADD_FAILURE() << made.error().message();
            std::abort();
        }
        return std::move(*made);
    }();
    return *shared;
}

inline ::testing::AssertionResult pixel_near(const core::RgbaImage& image, std::uint32_t x, std::uint32_t y,
                                             std::array<int, 4> expected, int tolerance = 1) {
    if (x >= image.width || y >= image.height) {
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") outside " << image.width << "x" << image.height;
    }
    const auto got = image.pixel(x, y);
    for (std::size_t c = 0; c < 4; ++c) {
        if (std::abs(int(got[c]) - expected[c]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "(" << x << ", " << y << ") is (" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2])
                   << ", " << int(got[3]) << "), expected (" << expected[0] << ", " << expected[1] << ", "
                   << expected[2] << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace morvane::render::testing
