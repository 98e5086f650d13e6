#include "preview_worker/project_view.hpp"

#include "morvane/core/int128.hpp"
#include "morvane/core/rgba.hpp"
#include "morvane/core/utf8.hpp"
#include "morvane/models/looks.hpp"
#include "morvane/models/stickers.hpp"
#include "morvane/models/transitions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

namespace morvane::desktop {
namespace {

using core::Int128;

std::int32_t clamp32(Int128 value) {
    return static_cast<std::int32_t>(
        std::clamp<Int128>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string decimal(std::uint64_t value) { return std::to_string(value); }

std::string stem_of(const std::string& path) {
    const std::filesystem::path p(path);
    return p.has_stem() ? p.stem().string() : path;
}

std::string media_display_name(const models::MediaSource& media) {
    const std::string stem = std::filesystem::path(media.path).stem().string();
    return core::is_valid_utf8(stem) ? stem : "Media " + decimal(media.id.value);
}

std::string clip_name(const models::Project& project, const models::Clip& clip) {
    if (const auto* media = clip.content.media()) {
        const models::MediaSource* source = project.media(media->media);
        return source != nullptr ? media_display_name(*source) : "Clip " + decimal(clip.id.value);
    }
    const models::Generator& generator = *clip.content.generated();
    return std::visit(
        [](const auto& content) -> std::string {
            using G = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<G, models::Generator::Text>) return "Text";
            if constexpr (std::is_same_v<G, models::Generator::SolidColor>) return "Solid";
            if constexpr (std::is_same_v<G, models::Generator::Shape>) return "Shape";
            if constexpr (std::is_same_v<G, models::Generator::Sticker>) {
                const auto* asset = models::stickers::builtin(content.asset);
                return asset != nullptr ? std::string(asset->label) : "Sticker";
            }
            if constexpr (std::is_same_v<G, models::Generator::Lottie>) {
                const std::string stem = std::filesystem::path(content.path).stem().string();
                return core::is_valid_utf8(stem) && !stem.empty() ? stem : "Animation";
            }
            if constexpr (std::is_same_v<G, models::Generator::Effect>) return "Effect";
            if constexpr (std::is_same_v<G, models::Generator::Filter>) return "Filter";
            if constexpr (std::is_same_v<G, models::Generator::Adjustment>) return "Adjustment";
            return "";
        },
        generator.value);
}

std::string clip_kind(const models::Clip& clip) {
    const models::Generator* generator = clip.content.generated();
    if (generator == nullptr) {
        return "";
    }
    if (generator->get_if<models::Generator::Text>()) return "text";
    if (generator->get_if<models::Generator::SolidColor>()) return "solid";
    if (const auto* shape = generator->get_if<models::Generator::Shape>()) {
        return std::holds_alternative<models::ShapeKind::Ellipse>(shape->shape.kind) ? "ellipse" : "rect";
    }
    if (const auto* sticker = generator->get_if<models::Generator::Sticker>()) {
        return models::stickers::builtin(sticker->asset) != nullptr ? "sticker" : "";
    }
    if (generator->get_if<models::Generator::Lottie>()) return "sticker";
    return "";
}

// Source frames converted to timeline frames, never more than are available.
std::int32_t room(std::int64_t available, models::Rational media, models::Rational timeline, bool equal) {
    if (!timeline.is_valid()) {
        return 0;
    }
    if (equal) {
        return clamp32(available);
    }
    const auto convert = [](Int128 value, models::Rational from, models::Rational to) {
        const Int128 divisor = Int128{to.den} * from.num;
        return (value * to.num * from.den + divisor / 2) / divisor;
    };
    Int128 result = convert(available, media, timeline);
    while (result > 0 && convert(result, timeline, media) > available) {
        --result;
    }
    return clamp32(result);
}

void head_tail_room(const models::Project& project, const models::Clip& clip, TimelineClipRow& row) {
    constexpr std::int32_t kUnbounded = 536870911;
    const auto* media = clip.content.media();
    if (media == nullptr) {
        row.head_room = row.tail_room = kUnbounded;
        return;
    }
    const models::MediaSource* source = project.media(media->media);
    if (source == nullptr) {
        return;
    }
    if (source->is_image) {
        row.head_room = row.tail_room = kUnbounded;
        return;
    }
    const models::Rational m = source->frame_rate;
    const models::Rational t = project.timeline.frame_rate;
    if (!m.is_valid()) {
        return;
    }
    const bool equal = m == t;
    const std::int64_t s = media->source.start.value;
    const std::int64_t d = media->source.duration.value;
    std::int64_t before = s;
    std::int64_t after = static_cast<std::int64_t>(std::clamp<Int128>(Int128{source->duration.value} - (Int128{s} + d),
                                                                      std::numeric_limits<std::int64_t>::min(),
                                                                      std::numeric_limits<std::int64_t>::max()));
    const auto margin = [equal](std::int64_t value) -> std::int64_t {
        if (equal) return std::max<std::int64_t>(value, 0);
        return value < 2 ? 0 : value - 1;
    };
    row.head_room = room(margin(before), m, t, equal);
    row.tail_room = room(margin(after), m, t, equal);
}

template <class V>
std::vector<TimelineKeyframeRow> keyframe_rows(const models::Param<V>& param, std::int64_t offset) {
    std::vector<TimelineKeyframeRow> rows;
    for (const auto& key : param.keyframes()) {
        TimelineKeyframeRow row;
        row.easing = static_cast<std::int32_t>(key.easing.kind);
        if (key.easing.kind == models::Easing::Kind::Bezier) {
            row.bezier_x1 = key.easing.points[0];
            row.bezier_y1 = key.easing.points[1];
            row.bezier_x2 = key.easing.points[2];
            row.bezier_y2 = key.easing.points[3];
        }
        row.frame = clamp32(Int128{offset} + key.tick);
        if constexpr (std::is_same_v<V, models::Vec2>) {
            row.value_x = key.value.x;
            row.value_y = key.value.y;
        } else {
            row.value_x = key.value;
        }
        rows.push_back(row);
    }
    return rows;
}

std::string volume_path(const models::Clip& clip) {
    const std::int64_t duration = clip.timeline.duration.value;
    const std::int64_t last = duration < 2 ? 0 : duration - 1;
    std::string path;
    for (int i = 0; i <= 48; ++i) {
        const double tick = std::round(i / 48.0 * static_cast<double>(last));
        const float v = clip.volume.value_at_f32(tick);
        const double x = i / 48.0 * 1000.0;
        const double y = (1.0 - std::min(1.0, std::max(0.0, static_cast<double>(v) * 0.5))) * 1000.0;
        path += i == 0 ? "M " : " L ";
        path += fmt::format("{:.1f} {:.1f}", x, y);
    }
    return path;
}

std::pair<std::string, std::string> animation_label(const std::optional<models::AnimationRef>& ref) {
    if (!ref) {
        return {};
    }
    const auto* preset = models::AnimationPreset::find(ref->id);
    return {ref->id, preset != nullptr ? std::string(preset->label) : ref->id};
}

double ticks_to_seconds(std::int64_t ticks, models::Rational rate) {
    return rate.is_valid() ? static_cast<double>(ticks) * rate.den / rate.num : 0.0;
}

constexpr std::uint32_t kLaneColors[] = {0x4A6FA5, 0xC99846, 0x5E8B7E, 0xBF6F4A, 0x7B68A6, 0x4A8C8C, 0x6C5B7B};
constexpr std::string_view kMarkerNames[] = {"teal", "blue", "purple", "pink", "red", "orange", "yellow", "green"};
constexpr std::uint32_t kMarkerColors[] = {0x00E5C7, 0x4A9EF5, 0xA77BF5, 0xF56FC0,
                                           0xF55A5A, 0xF59A3C, 0xF0D04A, 0x6FD85E};

}  // namespace

std::optional<models::MarkerColor> marker_color_named(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kMarkerNames); ++i) {
        if (kMarkerNames[i] == name) {
            return static_cast<models::MarkerColor>(i);
        }
    }
    return std::nullopt;
}

std::string clip_duration_label(std::int64_t ticks, models::Rational rate) {
    const double seconds = std::max(0.0, ticks_to_seconds(ticks, rate));
    if (seconds < 60.0) {
        return fmt::format("{:.1f}s", seconds);
    }
    const auto whole = static_cast<std::int64_t>(std::round(seconds));
    if (whole < 3600) {
        return fmt::format("{}:{:02}", whole / 60, whole % 60);
    }
    return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string speed_label(const models::Clip& clip) {
    const bool constant_one = !clip.has_speed_curve();
    if (clip.speed.num == clip.speed.den && !clip.reversed && constant_one) {
        return "";
    }
    const float speed =
        clip.speed.num < 1 || clip.speed.den < 1 ? 1.0f : static_cast<float>(clip.speed.num) / clip.speed.den;
    std::vector<std::string> pieces;
    const auto number = [](double value) {
        std::string text = fmt::format("{:.2f}", value);
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    };
    if (constant_one) {
        if (std::abs(speed - 1.0f) > 1.1920929e-7f) {
            pieces.push_back(number(speed) + "x");
        }
    } else {
        pieces.push_back("~" + number(clip.speed_curve_area() * speed) + "x");
    }
    if (clip.reversed) {
        pieces.push_back("R");
    }
    std::string label;
    for (const std::string& piece : pieces) {
        label += label.empty() ? piece : " " + piece;
    }
    return label;
}

std::string media_duration_label(const models::RationalTime& duration) {
    if (!duration.rate.is_valid()) {
        return "";
    }
    const Int128 ticks = std::max<std::int64_t>(duration.value, 0);
    const auto seconds =
        static_cast<std::int64_t>((ticks * duration.rate.den + duration.rate.num / 2) / duration.rate.num);
    if (seconds < 3600) {
        return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
    }
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string lut_display_name(std::string_view stem) {
    std::string name(stem);
    if (name.size() >= 8 && name.starts_with("morvane-")) {
        name.erase(0, 8);
    }
    std::replace(name.begin(), name.end(), '-', ' ');
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::string format_seconds_compact(double x) {
    const auto whole = [](double v) { return std::abs(v - std::round(v)) <= 0.005; };
    if (x < 60.0) {
        return whole(x) ? fmt::format("{:.0f}s", std::round(x)) : fmt::format("{:.1f}s", x);
    }
    const double m = std::floor(x / 60.0);
    const double s = x - 60.0 * m;
    return whole(s) ? fmt::format("{:.0f}:{:02.0f}", m, std::round(s)) : fmt::format("{:.0f}:{:04.1f}", m, s);
}

void push_escaped_truncated(std::string& out, std::string_view text, std::size_t budget) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (used >= budget) {
            return;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        std::uint32_t cp = byte;
        if (byte >= 0x80) {
            const auto step = core::utf8_sequence(text.data() + i, text.size() - i);
            length = step.length == 0 ? 1 : step.length;
            cp = step.length == 2   ? ((byte & 0x1F) << 6) | (text[i + 1] & 0x3F)
                 : step.length == 0 ? 0xFFFD
                                    : 0x100;  // any character above the C1 controls
        }
        std::string_view escape;
        if (cp == '\t') escape = "\\t";
        if (cp == '\n') escape = "\\n";
        if (cp == '\r') escape = "\\r";
        if (!escape.empty()) {
            if (used + 2 > budget) return;
            out += escape;
            used += 2;
        } else if (cp < 32 || (cp >= 127 && cp <= 159)) {
            out += '?';
            used += 1;
        } else {
            out.append(text.substr(i, length));
            used += 1;
        }
        i += length;
    }
}

TimelineClipRow build_clip_row(const models::Project& project, const models::Clip& clip, models::TrackKind track_kind,
                               const publish::MeasuredSizes& measured) {
    TimelineClipRow row;
    row.id = decimal(clip.id.value);
    row.name = clip_name(project, clip);
    row.kind = clip_kind(clip);
    if (const auto* media = clip.content.media()) {
        row.media_id = decimal(media->media.value);
    }
    if (clip.link) {
        row.link_id = decimal(*clip.link);
    }
    row.capability = project.clip_capabilities(clip, track_kind);
    row.start = clamp32(clip.timeline.start.value);
    row.duration = clamp32(clip.timeline.duration.value);
    row.start_rate_num = clip.timeline.start.rate.num;
    row.start_rate_den = clip.timeline.start.rate.den;
    row.duration_rate_num = clip.timeline.duration.rate.num;
    row.duration_rate_den = clip.timeline.duration.rate.den;
    row.duration_label = clip_duration_label(clip.timeline.duration.value, clip.timeline.duration.rate);
    head_tail_room(project, clip, row);
    if (const auto* media = clip.content.media()) {
        row.source_start_seconds = ticks_to_seconds(media->source.start.value, media->source.start.rate);
    }

    const models::TransformSample first = clip.transform.sample(0);
    row.transform = {row.start,      row.start_rate_num, row.start_rate_den, first.position_x, first.position_y,
                     first.anchor_x, first.anchor_y,     first.scale,        first.rotation,   first.opacity};
    const std::int64_t start = clip.timeline.start.value;
    row.position_keys = keyframe_rows(clip.transform.position, start);
    row.anchor_keys = keyframe_rows(clip.transform.anchor_point, start);
    row.scale_keys = keyframe_rows(clip.transform.scale, start);
    row.rotation_keys = keyframe_rows(clip.transform.rotation, start);
    row.opacity_keys = keyframe_rows(clip.transform.opacity, start);
    row.volume_keys = keyframe_rows(clip.volume, start);
    row.speed_keys = keyframe_rows(clip.speed_curve, 0);
    row.has_speed_ramp = clip.has_speed_curve();
    if (row.has_speed_ramp) {
        for (int i = 0; i <= 48; ++i) {
            row.speed_samples.push_back(clip.speed_curve.value_at_f32(1000.0 * i / 48.0));
        }
    }

    if (const auto* media = clip.content.media()) {
        if (const models::MediaSource* source = project.media(media->media)) {
            row.natural_width = clamp32(source->width);
            row.natural_height = clamp32(source->height);
            row.has_audio = source->has_audio;
        }
    } else if (const auto found = measured.find(clip.id); found != measured.end()) {
        row.natural_width = clamp32(found->second.width);
        row.natural_height = clamp32(found->second.height);
    }
    if (const models::Generator* generator = clip.content.generated()) {
        if (const auto* solid = generator->get_if<models::Generator::SolidColor>()) {
            row.color = core::packed_rgba(solid->rgba);
        } else if (const auto* shape = generator->get_if<models::Generator::Shape>()) {
            row.color = core::packed_rgba(shape->rgba.value_at_color(0));
            row.shape_width = shape->width.value_at_f32(0);
            row.shape_height = shape->height.value_at_f32(0);
        } else if (const auto* text = generator->get_if<models::Generator::Text>()) {
            row.text = text->content;
        }
    }
    row.crop_x = clip.crop.x;
    row.crop_y = clip.crop.y;
    row.crop_w = clip.crop.w;
    row.crop_h = clip.crop.h;
    row.flip_h = clip.flip_h;
    row.flip_v = clip.flip_v;
    row.brightness = clip.adjust.brightness;
    row.contrast = clip.adjust.contrast;
    row.saturation = clip.adjust.saturation;
    row.exposure = clip.adjust.exposure;
    row.temperature = clip.adjust.temperature;
    if (clip.filter) {
        row.filter_id = clip.filter->id;
        const auto* preset = models::FilterPreset::find(clip.filter->id);
        row.filter_name = preset != nullptr ? std::string(preset->label) : clip.filter->id;
        row.filter_strength = clip.filter->intensity;
    }
    if (clip.lut) {
        row.lut_path = clip.lut->path;
        row.lut_file_name = stem_of(clip.lut->path);
        row.lut_name = lut_display_name(row.lut_file_name);
        row.lut_strength = clip.lut->intensity;
    }
    std::tie(row.anim_in_id, row.anim_in_name) = animation_label(clip.animation_in);
    std::tie(row.anim_out_id, row.anim_out_name) = animation_label(clip.animation_out);
    std::tie(row.anim_combo_id, row.anim_combo_name) = animation_label(clip.animation_combo);

    row.speed = clip.speed.num < 1 || clip.speed.den < 1 ? 1.0f : static_cast<float>(clip.speed.num) / clip.speed.den;
    row.speed_label = speed_label(clip);
    row.speed_area = static_cast<float>(clip.speed_curve_area());
    row.reversed = clip.reversed;
    row.preserve_pitch = clip.preserve_pitch;
    row.denoise = clip.denoise;
    row.volume = clip.volume.value_at_f32(0);
    row.volume_keyed = !clip.volume.is_constant();
    if (row.volume_keyed) {
        row.volume_path = volume_path(clip);
    }
    row.fade_in_seconds = static_cast<float>(ticks_to_seconds(clip.fade_in, clip.timeline.start.rate));
    row.fade_out_seconds = static_cast<float>(ticks_to_seconds(clip.fade_out, clip.timeline.start.rate));
    return row;
}

ProjectView build_project_view(const models::Project& project, const publish::MeasuredSizes& measured,
                               const publish::MissingMedia& missing) {
    const models::Timeline& timeline = project.timeline;
    const models::CanvasSize canvas = project.canvas_size();
    ProjectView view;
    view.rules = project.metadata.agent_rules;
    view.id = decimal(project.id);
    view.name = project.name;
    SequenceView& sequence = view.sequence;
    sequence.id = view.id;
    sequence.rate_num = timeline.frame_rate.num;
    sequence.rate_den = timeline.frame_rate.den;
    sequence.aspect = static_cast<std::int32_t>(timeline.canvas.aspect);
    sequence.background = (std::uint32_t{timeline.canvas.background[0]} << 16) |
                          (std::uint32_t{timeline.canvas.background[1]} << 8) | timeline.canvas.background[2];
    sequence.width = static_cast<float>(canvas.width);
    sequence.height = static_cast<float>(canvas.height);

    std::map<models::MediaId, std::uint32_t> uses;
    for (const models::TrackId id : timeline.order) {
        const models::Track* track = timeline.track(id);
        if (track == nullptr) {
            continue;
        }
        for (const auto& [clip_id, clip] : track->clips) {
            if (const auto* media = clip.content.media()) {
                ++uses[media->media];
            }
        }
        if (track->kind == models::TrackKind::Filter) {
            continue;
        }
        TimelineTrackRow row;
        for (const models::Clip* clip : track->clips_sorted()) {
            row.clips.push_back(build_clip_row(project, *clip, track->kind, measured));
        }
        for (const models::Transition& transition : track->transitions) {
            const models::Clip* left = track->clip(transition.left);
            if (left == nullptr) {
                continue;
            }
            const auto* kind = models::transitions::builtin(transition.transition_id);
            row.transitions.push_back({kind != nullptr ? std::string(kind->label) : transition.transition_id,
                                       decimal(transition.left.value), transition.transition_id,
                                       clamp32(Int128{left->timeline.start.value} + left->timeline.duration.value),
                                       clamp32(transition.duration)});
        }
        row.id = decimal(track->id.value);
        row.name = track->name;
        row.color = kLaneColors[static_cast<std::size_t>(track->kind)];
        row.kind = track->kind;
        row.enabled = track->enabled;
        row.muted = track->muted;
        row.locked = track->locked;
        row.pinned = track->pinned;
        row.main = track->main;
        row.duck_source = track->duck_source;
        sequence.tracks.push_back(std::move(row));
    }
    std::reverse(sequence.tracks.begin(), sequence.tracks.end());

    for (const models::Marker& marker : timeline.markers) {
        const auto index = static_cast<std::size_t>(marker.color);
        sequence.markers.push_back({std::string(kMarkerNames[index]), decimal(marker.id.value), marker.name,
                                    kMarkerColors[index], clamp32(marker.tick.value)});
    }

    const models::Rational rate = timeline.frame_rate;
    for (const auto& [id, source] : project.media_iter()) {
        MediaRow row;
        row.duration_label = media_duration_label(source.duration);
        row.id = decimal(id.value);
        row.name = media_display_name(source);
        row.path = publish::lossy_text(source.path);
        const models::Rational from = source.duration.rate;
        if (from.is_valid() && rate.is_valid()) {
            if (from == rate) {
                row.duration_frames = clamp32(source.duration.value);
            } else {
                const Int128 divisor = Int128{from.num} * rate.den;
                const Int128 product = Int128{source.duration.value} * from.den * rate.num;
                const Int128 magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
                row.duration_frames = clamp32(product < 0 ? -magnitude : magnitude);
            }
        }
        const auto used = uses.find(id);
        row.usage_count = used == uses.end() ? 0 : clamp32(used->second);
        row.width = clamp32(source.width);
        row.height = clamp32(source.height);
        row.has_audio = source.has_audio;
        row.audio_only = source.has_audio && source.width == 0;
        row.is_image = source.is_image;
        row.missing = missing.contains(id);
        view.media.push_back(row);
        if (row.audio_only) {
            view.audio_media.push_back(std::move(row));
        }
    }
    return view;
}

void ProjectionState::apply(const ProjectionSnapshot& snapshot) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    project_view = build_project_view(snapshot.project, snapshot.measured, snapshot.missing);
    missing_media_count = static_cast<std::int32_t>(std::min<std::size_t>(snapshot.missing.size(), kMax));
    can_undo = snapshot.can_undo;
    can_redo = snapshot.can_redo;
    projection_revision = projection_revision >= kMax ? kMax : projection_revision + 1;
    project_dirty = snapshot.dirty;
    project_has_file = snapshot.has_file;
    project_file_name = snapshot.file_name;
    project_file_path = snapshot.file_path;
}

}  // namespace morvane::desktop
