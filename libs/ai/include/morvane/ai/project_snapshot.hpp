// What the model knows of the project: plain values collected from a project (nothing in them
// refers back to it) and written as one compact JSON document with sorted keys. Times are in
// seconds, the unit of the edit tools; placements and markers also in ticks.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "morvane/models/project.hpp"

namespace morvane::ai {

using SnapshotJson = nlohmann::json;

// The length of one tick (den / num, 0 when num is 0) times the tick count, in that order, so the
// last digit matches what the model was shown elsewhere.
double seconds_per_tick(core::Rational rate) noexcept;
double tick_seconds(std::int64_t ticks, core::Rational rate) noexcept;
// num / den, 0 when den is 0.
double frames_per_second(core::Rational rate) noexcept;

// The final component of a path, "/" and "\" both separating and trailing separators ignored;
// the whole path when it ends in a root, a drive or "..". Invalid UTF-8 becomes U+FFFD.
std::string media_file_label(std::string_view path);

// One item of a crop edit's summary: "left 10%".
std::string crop_side_item(std::string_view side, double value);

struct ClipContentSnapshot {
    struct Media {
        models::MediaId media;
        std::string file;
        double source_start_seconds = 0.0;
        double source_duration_seconds = 0.0;
    };
    struct Text {
        std::string text;
    };
    struct Solid {
        std::array<std::uint8_t, 4> rgba{};
    };
    struct Shape {
        std::string shape;
        std::array<std::uint8_t, 4> rgba{};
        double width = 0.0;
        double height = 0.0;
    };
    struct Other {
        std::string kind;
    };
    std::variant<Media, Text, Solid, Shape, Other> value;

    static ClipContentSnapshot from_source(const models::Project& project, const models::ClipSource& source);
    void write_fields(SnapshotJson& object) const;
};

struct EffectSnapshot {
    std::string effect;
    std::map<std::string, double> params;

    static EffectSnapshot build(const models::EffectInstance& instance);
    SnapshotJson to_json() const;
};

struct ClipSnapshot {
    models::ClipId id;
    double start_seconds = 0.0;
    double duration_seconds = 0.0;
    std::int64_t start_frames = 0;
    std::int64_t duration_frames = 0;
    ClipContentSnapshot content;
    std::optional<std::uint64_t> link;
    std::optional<double> speed;
    bool reversed = false;
    bool speed_ramp = false;
    bool pitch_follows_speed = false;
    std::optional<double> volume;
    std::optional<double> fade_in;
    std::optional<double> fade_out;
    std::optional<std::array<double, 4>> crop;
    bool flip_h = false;
    bool flip_v = false;
    std::vector<EffectSnapshot> effects;
    std::optional<std::string> transition;
    std::optional<std::string> mask;
    std::optional<std::string> filter;
    std::optional<std::string> animation_in;
    std::optional<std::string> animation_out;
    std::optional<std::string> animation_combo;
    std::optional<std::string> audio_role;

    SnapshotJson to_json() const;
};

// One entry per clip, in input order (the track's clips by timeline start).
std::vector<ClipSnapshot> clip_snapshots(std::span<const models::Clip* const> clips, core::Rational rate,
                                         const models::Project& project, const models::Track& track);

struct TrackSnapshot {
    models::TrackId id;
    std::string kind;
    std::string name;
    bool enabled = true;
    bool muted = false;
    bool locked = false;
    bool main = false;
    std::vector<ClipSnapshot> clips;

    static TrackSnapshot build(const models::Project& project, const models::Track& track);
    SnapshotJson to_json() const;
};

struct MarkerSnapshot {
    models::MarkerId id;
    double at_seconds = 0.0;
    std::int64_t at_frames = 0;
    std::string name;
    std::string color;

    SnapshotJson to_json() const;
};

struct MediaSnapshot {
    models::MediaId id;
    std::string file;
    double duration_seconds = 0.0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double fps = 0.0;
    bool has_audio = false;

    static MediaSnapshot build(const models::MediaSource& source);
    SnapshotJson to_json() const;
};

struct CanvasSnapshot {
    std::string aspect;
    std::array<std::uint8_t, 3> background{};

    SnapshotJson to_json() const;
};

struct ProjectSnapshot {
    std::string name;
    double frame_rate_fps = 0.0;
    double duration_seconds = 0.0;
    std::vector<TrackSnapshot> tracks;
    std::vector<MarkerSnapshot> markers;
    std::optional<CanvasSnapshot> canvas;
    std::vector<MediaSnapshot> media;

    static ProjectSnapshot build(const models::Project& project);
    SnapshotJson to_json() const;
};

// The user's selection and playhead when the prompt was sent.
struct EditorContext {
    std::vector<models::ClipId> selected_clips;
    double playhead_seconds = 0.0;
    std::optional<double> in_point_seconds;
    std::optional<double> out_point_seconds;

    SnapshotJson to_json() const;
};

// {"editor":…,"project":…} as compact text; a stray byte in a name is replaced, never thrown on.
std::string snapshot_document(const ProjectSnapshot& project, const EditorContext& editor);
// Compact text of any snapshot value, with the same replacing of invalid UTF-8.
std::string dump_compact(const SnapshotJson& value);

}  // namespace morvane::ai
