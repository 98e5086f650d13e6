// The UI's records of the project, made from a projection snapshot: one row per clip with every
// value the timeline, the inspectors and the canvas handles show already derived (ids as decimal
// text, frames clamped to 32 bits, durations and speeds formatted), the lanes, markers,
// transitions and the media library. Plain values; the UI adapts them to its list models.
#pragma once

#include "morvane/models/project.hpp"
#include "preview_worker/publish.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::desktop {

struct TimelineKeyframeRow {
    std::int32_t easing = 0;  // linear, ease in, ease out, ease in and out, bezier
    float bezier_x1 = 0, bezier_y1 = 0, bezier_x2 = 0, bezier_y2 = 0;
    std::int32_t frame = 0;
    float value_x = 0;
    float value_y = 0;
    bool operator==(const TimelineKeyframeRow&) const = default;
};

struct TransformRow {
    std::int32_t start = 0;
    std::int32_t rate_num = 0, rate_den = 1;
    float position_x = 0, position_y = 0, anchor_x = 0.5f, anchor_y = 0.5f, scale = 1, rotation = 0, opacity = 1;
};

struct TimelineClipRow {
    std::string id;
    std::string name;
    std::string kind;
    std::string media_id;
    std::string link_id;
    models::ClipCapabilities capability{};
    std::int32_t start = 0;
    std::int32_t duration = 0;
    std::int32_t start_rate_num = 0, start_rate_den = 1;
    std::int32_t duration_rate_num = 0, duration_rate_den = 1;
    std::string duration_label;
    std::int32_t head_room = 0;
    std::int32_t tail_room = 0;
    double source_start_seconds = 0;
    TransformRow transform;
    std::vector<TimelineKeyframeRow> position_keys, anchor_keys, scale_keys, rotation_keys, opacity_keys, volume_keys,
        speed_keys;
    std::vector<float> speed_samples;
    std::int32_t natural_width = 0;
    std::int32_t natural_height = 0;
    std::uint32_t color = 0;  // packed, red in the lowest byte
    float shape_width = 0, shape_height = 0;
    float crop_x = 0, crop_y = 0, crop_w = 1, crop_h = 1;
    bool flip_h = false, flip_v = false;
    float brightness = 0, contrast = 0, saturation = 0, exposure = 0, temperature = 0;
    std::string filter_id, filter_name;
    float filter_strength = 0;
    std::string lut_path, lut_file_name, lut_name;
    float lut_strength = 0;
    std::string anim_in_id, anim_in_name, anim_out_id, anim_out_name, anim_combo_id, anim_combo_name;
    float speed = 1;
    std::string speed_label;
    float speed_area = 1;
    bool has_speed_ramp = false;
    bool reversed = false, preserve_pitch = true, denoise = false, has_audio = false;
    float volume = 1;
    bool volume_keyed = false;
    std::string volume_path;
    float fade_in_seconds = 0, fade_out_seconds = 0;
    std::string text;
};

struct TimelineTransitionRow {
    std::string name;
    std::string clip_id;
    std::string transition_id;
    std::int32_t frame = 0;
    std::int32_t duration = 0;
};

struct TimelineMarkerRow {
    std::string color_name;
    std::string id;
    std::string name;
    std::uint32_t color = 0;  // 0xRRGGBB
    std::int32_t frame = 0;
};

struct TimelineTrackRow {
    std::vector<TimelineClipRow> clips;
    std::vector<TimelineTransitionRow> transitions;
    std::string id;
    std::string name;
    std::uint32_t color = 0;  // 0xRRGGBB
    models::TrackKind kind = models::TrackKind::Video;
    bool enabled = true, muted = false, locked = false, pinned = false, main = false, duck_source = false;
};

struct MediaRow {
    std::string duration_label;
    std::string id;
    std::string name;
    std::string path;
    std::int32_t duration_frames = 0;
    std::int32_t usage_count = 0;
    std::int32_t width = 0, height = 0;
    bool has_audio = false, audio_only = false, is_image = false, missing = false;
};

struct SequenceView {
    std::string id;
    std::string name = "Sequence 1";
    std::int32_t rate_num = 0, rate_den = 1;
    std::vector<TimelineMarkerRow> markers;
    std::vector<TimelineTrackRow> tracks;  // the last lane first
    std::int32_t aspect = 0;
    std::uint32_t background = 0;  // 0xRRGGBB
    float width = 0, height = 0;
};

struct ProjectView {
    std::vector<MediaRow> media;
    std::vector<MediaRow> audio_media;
    std::string rules;
    std::string id;
    std::string name;
    SequenceView sequence;
};

// The main window's project view and properties as a snapshot sets them. UI thread.
struct ProjectionState {
    ProjectView project_view;
    std::int32_t missing_media_count = 0;
    bool can_undo = false;
    bool can_redo = false;
    std::int32_t projection_revision = 0;  // counts applied projections, stops at the int maximum
    bool project_dirty = false;
    bool project_has_file = false;
    std::string project_file_name;
    std::string project_file_path;

    void apply(const ProjectionSnapshot& snapshot);
};

// Builds never fail: unknown ids fall back to ids, out-of-range numbers are clamped. UI thread.
TimelineClipRow build_clip_row(const models::Project& project, const models::Clip& clip, models::TrackKind track_kind,
                               const publish::MeasuredSizes& measured);
ProjectView build_project_view(const models::Project& project, const publish::MeasuredSizes& measured,
                               const publish::MissingMedia& missing);

// The colour a marker row names in lower case ("teal" … "green"); none for any other text.
std::optional<models::MarkerColor> marker_color_named(std::string_view name);

// "12.5s" below a minute, else "5:07" or "1:02:07".
std::string clip_duration_label(std::int64_t ticks, models::Rational rate);
// "", "2x", "~1.25x", "0.5x R", "R".
std::string speed_label(const models::Clip& clip);
// "02:05", "1:02:05"; empty for an unusable rate.
std::string media_duration_label(const models::RationalTime& duration);
std::string lut_display_name(std::string_view stem);
// "5s", "7.3s", "1:05", "1:05.5".
std::string format_seconds_compact(double seconds);
void push_escaped_truncated(std::string& out, std::string_view text, std::size_t budget);

}  // namespace morvane::desktop
