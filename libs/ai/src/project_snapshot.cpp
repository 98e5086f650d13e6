#include "morvane/ai/project_snapshot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "morvane/ai/wire_types.hpp"
#include "morvane/core/utf8.hpp"

namespace morvane::ai {

namespace {

constexpr std::string_view kTrackKindNames[] = {"video", "audio", "text", "sticker", "effect", "filter", "adjustment"};

template <class WireE, class ModelE>
std::string wire_name(ModelE value) {
    // The model's enumerations and the wire's list their variants in the same order.
    return std::string(wire_enum(Tag<WireE>{}).variants[static_cast<std::size_t>(value)].name);
}

bool is_separator(char c) noexcept { return c == '/' || c == '\\'; }

std::string shape_name(const models::ShapeKind& shape) {
    using K = models::ShapeKind;
    return std::visit(
        [](const auto& kind) -> std::string {
            using T = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<T, K::Rectangle>)
                return "rectangle";
            else if constexpr (std::is_same_v<T, K::Ellipse>)
                return "ellipse";
            else if constexpr (std::is_same_v<T, K::Polygon>)
                return "polygon(" + std::to_string(kind.sides) + ")";
            else if constexpr (std::is_same_v<T, K::Star>)
                return "star(" + std::to_string(kind.points) + ")";
            else if constexpr (std::is_same_v<T, K::Line>)
                return "line";
            else if constexpr (std::is_same_v<T, K::Arrow>)
                return "arrow";
            else if constexpr (std::is_same_v<T, K::Heart>)
                return "heart";
            else
                return "path";
        },
        shape.kind);
}

std::array<std::uint8_t, 4> rgba_bytes(const core::Rgba& c) noexcept { return c; }

// The final component under both separators, trailing ones ignored; empty for a root, a drive
// or "..", which have none.
std::string_view final_component(std::string_view path) {
    std::size_t root = 0;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        root = 2;
    while (path.size() > root && is_separator(path.back())) path.remove_suffix(1);
    std::size_t begin = root;
    for (std::size_t i = path.size(); i > root; --i) {
        if (is_separator(path[i - 1])) {
            begin = i;
            break;
        }
    }
    const std::string_view name = path.substr(std::min(begin, path.size()));
    return name == ".." ? std::string_view{} : name;
}

// The animation file's name without its last extension, or "animation" when there is none to show.
std::string lottie_stem(std::string_view path) {
    const std::string_view name = final_component(path);
    const auto dot = name.rfind('.');
    const std::string_view stem = (dot == std::string_view::npos || dot == 0) ? name : name.substr(0, dot);
    if (stem.empty() || !core::is_valid_utf8(stem)) return "animation";
    return std::string(stem);
}

}  // namespace

double seconds_per_tick(core::Rational rate) noexcept {
    return rate.num == 0 ? 0.0 : static_cast<double>(rate.den) / static_cast<double>(rate.num);
}

double tick_seconds(std::int64_t ticks, core::Rational rate) noexcept {
    return static_cast<double>(ticks) * seconds_per_tick(rate);
}

double frames_per_second(core::Rational rate) noexcept {
    return rate.den == 0 ? 0.0 : static_cast<double>(rate.num) / static_cast<double>(rate.den);
}

std::string media_file_label(std::string_view path) {
    const std::string_view name = final_component(path);
    return core::lossy_utf8(name.empty() ? path : name);
}

std::string crop_side_item(std::string_view side, double value) {
    char number[400];
    std::snprintf(number, sizeof number, "%.0f", value * 100.0);
    return std::string(side) + " " + number + "%";
}

ClipContentSnapshot ClipContentSnapshot::from_source(const models::Project& project, const models::ClipSource& source) {
    if (const auto* media = source.media()) {
        Media out{.media = media->media};
        core::Rational rate{24, 1};
        if (const auto* entry = project.media(media->media)) {
            out.file = media_file_label(entry->path);
            rate = entry->frame_rate;
        } else {
            out.file = "<missing>";
        }
        out.source_start_seconds = tick_seconds(media->source.start.value, rate);
        out.source_duration_seconds = tick_seconds(media->source.duration.value, rate);
        return {std::move(out)};
    }
    const auto& generated = *source.generated();
    using G = models::Generator;
    return std::visit(
        [](const auto& g) -> ClipContentSnapshot {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, G::Text>)
                return {Text{g.content}};
            else if constexpr (std::is_same_v<T, G::SolidColor>)
                return {Solid{rgba_bytes(g.rgba)}};
            else if constexpr (std::is_same_v<T, G::Shape>)
                return {Shape{shape_name(g.shape), rgba_bytes(g.rgba.value_at_color(0.0)),
                              static_cast<double>(g.width.value_at_f32(0.0)),
                              static_cast<double>(g.height.value_at_f32(0.0))}};
            else if constexpr (std::is_same_v<T, G::Sticker>)
                return {Other{g.asset.empty() ? std::string("sticker") : "sticker:" + g.asset}};
            else if constexpr (std::is_same_v<T, G::Lottie>)
                return {Other{"lottie:" + lottie_stem(g.path)}};
            else if constexpr (std::is_same_v<T, G::Effect>)
                return {Other{"effect"}};
            else if constexpr (std::is_same_v<T, G::Filter>)
                return {Other{"filter"}};
            else
                return {Other{"adjustment"}};
        },
        generated.value);
}

void ClipContentSnapshot::write_fields(SnapshotJson& object) const {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Media>) {
                object["content"] = "media";
                object["media"] = v.media.value;
                object["file"] = v.file;
                object["source_start_seconds"] = v.source_start_seconds;
                object["source_duration_seconds"] = v.source_duration_seconds;
            } else if constexpr (std::is_same_v<T, Text>) {
                object["content"] = "text";
                object["text"] = v.text;
            } else if constexpr (std::is_same_v<T, Solid>) {
                object["content"] = "solid";
                object["rgba"] = v.rgba;
            } else if constexpr (std::is_same_v<T, Shape>) {
                object["content"] = "shape";
                object["shape"] = v.shape;
                object["rgba"] = v.rgba;
                object["width"] = v.width;
                object["height"] = v.height;
            } else {
                object["content"] = "other";
                object["kind"] = v.kind;
            }
        },
        value);
}

EffectSnapshot EffectSnapshot::build(const models::EffectInstance& instance) {
    EffectSnapshot out{.effect = instance.effect_id};
    if (const auto* def = models::EffectDef::find(instance.effect_id)) {
        for (const auto& param : def->params) {
            if (auto v = instance.resolve_params(param.name, 0.0))
                out.params.emplace(param.name, static_cast<double>(*v));
        }
    }
    return out;
}

SnapshotJson EffectSnapshot::to_json() const {
    SnapshotJson object = SnapshotJson::object();
    object["effect"] = effect;
    if (!params.empty()) object["params"] = params;
    return object;
}

std::vector<ClipSnapshot> clip_snapshots(std::span<const models::Clip* const> clips, core::Rational rate,
                                         const models::Project& project, const models::Track& track) {
    std::vector<ClipSnapshot> out;
    out.reserve(clips.size());
    for (const models::Clip* clip : clips) {
        const double spt = seconds_per_tick(rate);
        ClipSnapshot s{.id = clip->id,
                       .start_seconds = static_cast<double>(clip->timeline.start.value) * spt,
                       .duration_seconds = static_cast<double>(clip->timeline.duration.value) * spt,
                       .start_frames = clip->timeline.start.value,
                       .duration_frames = clip->timeline.duration.value,
                       .content = ClipContentSnapshot::from_source(project, clip->content)};
        s.link = clip->link;
        if (clip->speed.num != clip->speed.den)
            s.speed = static_cast<double>(clip->speed.num) / static_cast<double>(clip->speed.den);
        s.reversed = clip->reversed;
        const auto* curve = clip->speed_curve.as_constant();
        s.speed_ramp = curve == nullptr || curve->value != 1.0f;
        s.pitch_follows_speed = !clip->preserve_pitch;
        if (const auto* volume = clip->volume.as_constant(); volume != nullptr && volume->value != 1.0f)
            s.volume = static_cast<double>(volume->value);
        if (clip->fade_in > 0) s.fade_in = static_cast<double>(clip->fade_in) * spt;
        if (clip->fade_out > 0) s.fade_out = static_cast<double>(clip->fade_out) * spt;
        const auto& c = clip->crop;
        if (c.x != 0.0f || c.y != 0.0f || c.w != 1.0f || c.h != 1.0f) {
            const float right = (1.0f - c.x) - c.w;
            const float bottom = (1.0f - c.y) - c.h;
            s.crop = std::array<double, 4>{c.x, c.y, right, bottom};
        }
        s.flip_h = clip->flip_h;
        s.flip_v = clip->flip_v;
        for (const auto& effect : clip->effects) s.effects.push_back(EffectSnapshot::build(effect));
        const auto transition = std::ranges::find(track.transitions, clip->id, &models::Transition::left);
        if (transition != track.transitions.end()) s.transition = transition->transition_id;
        if (clip->mask) s.mask = wire_name<WireMaskKind>(clip->mask->kind);
        if (clip->filter) s.filter = clip->filter->id;
        if (clip->animation_in) s.animation_in = clip->animation_in->id;
        if (clip->animation_out) s.animation_out = clip->animation_out->id;
        if (clip->animation_combo) s.animation_combo = clip->animation_combo->id;
        if (clip->audio_role) s.audio_role = wire_name<WireAudioRole>(*clip->audio_role);
        out.push_back(std::move(s));
    }
    return out;
}

SnapshotJson ClipSnapshot::to_json() const {
    SnapshotJson o = SnapshotJson::object();
    o["id"] = id.value;
    o["start_seconds"] = start_seconds;
    o["duration_seconds"] = duration_seconds;
    o["start_frames"] = start_frames;
    o["duration_frames"] = duration_frames;
    content.write_fields(o);
    if (link) o["link"] = *link;
    if (speed) o["speed"] = *speed;
    if (reversed) o["reversed"] = true;
    if (speed_ramp) o["speed_ramp"] = true;
    if (pitch_follows_speed) o["pitch_follows_speed"] = true;
    if (volume) o["volume"] = *volume;
    if (fade_in) o["fade_in"] = *fade_in;
    if (fade_out) o["fade_out"] = *fade_out;
    if (crop) o["crop"] = *crop;
    if (flip_h) o["flip_h"] = true;
    if (flip_v) o["flip_v"] = true;
    if (!effects.empty()) {
        SnapshotJson list = SnapshotJson::array();
        for (const auto& e : effects) list.push_back(e.to_json());
        o["effects"] = std::move(list);
    }
    if (transition) o["transition"] = *transition;
    if (mask) o["mask"] = *mask;
    if (filter) o["filter"] = *filter;
    if (animation_in) o["animation_in"] = *animation_in;
    if (animation_out) o["animation_out"] = *animation_out;
    if (animation_combo) o["animation_combo"] = *animation_combo;
    if (audio_role) o["audio_role"] = *audio_role;
    return o;
}

TrackSnapshot TrackSnapshot::build(const models::Project& project, const models::Track& track) {
    TrackSnapshot out{.id = track.id,
                      .kind = std::string(kTrackKindNames[static_cast<std::size_t>(track.kind)]),
                      .name = track.name,
                      .enabled = track.enabled,
                      .muted = track.muted,
                      .locked = track.locked,
                      .main = track.main};
    const auto sorted = track.clips_sorted();
    out.clips = clip_snapshots(sorted, project.timeline.frame_rate, project, track);
    return out;
}

SnapshotJson TrackSnapshot::to_json() const {
    SnapshotJson o = SnapshotJson::object();
    o["id"] = id.value;
    o["kind"] = kind;
    o["name"] = name;
    o["enabled"] = enabled;
    o["muted"] = muted;
    o["locked"] = locked;
    if (main) o["main"] = true;
    SnapshotJson list = SnapshotJson::array();
    for (const auto& c : clips) list.push_back(c.to_json());
    o["clips"] = std::move(list);
    return o;
}

SnapshotJson MarkerSnapshot::to_json() const {
    SnapshotJson o = SnapshotJson::object();
    o["id"] = id.value;
    o["at_seconds"] = at_seconds;
    o["at_frames"] = at_frames;
    if (!name.empty()) o["name"] = name;
    o["color"] = color;
    return o;
}

MediaSnapshot MediaSnapshot::build(const models::MediaSource& source) {
    return {.id = source.id,
            .file = media_file_label(source.path),
            .duration_seconds = tick_seconds(source.duration.value, source.frame_rate),
            .width = source.width,
            .height = source.height,
            .fps = frames_per_second(source.frame_rate),
            .has_audio = source.has_audio};
}

SnapshotJson MediaSnapshot::to_json() const {
    SnapshotJson o = SnapshotJson::object();
    o["id"] = id.value;
    o["file"] = file;
    o["duration_seconds"] = duration_seconds;
    o["width"] = width;
    o["height"] = height;
    o["fps"] = fps;
    o["has_audio"] = has_audio;
    return o;
}

SnapshotJson CanvasSnapshot::to_json() const {
    SnapshotJson o = SnapshotJson::object();
    o["aspect"] = aspect;
    o["background"] = background;
    return o;
}

ProjectSnapshot ProjectSnapshot::build(const models::Project& project) {
    const auto& timeline = project.timeline;
    ProjectSnapshot out{.name = project.name, .frame_rate_fps = frames_per_second(timeline.frame_rate)};
    core::Int128 end = 0;
    for (const auto track_id : timeline.order) {
        const auto* track = timeline.track(track_id);
        if (track == nullptr) continue;
        end = std::max(end, track->end_tick());
        out.tracks.push_back(TrackSnapshot::build(project, *track));
    }
    out.duration_seconds = static_cast<double>(end) * seconds_per_tick(timeline.frame_rate);
    for (const auto& marker : timeline.markers) {
        out.markers.push_back({.id = marker.id,
                               .at_seconds = tick_seconds(marker.tick.value, timeline.frame_rate),
                               .at_frames = marker.tick.value,
                               .name = marker.name,
                               .color = wire_name<WireMarkerColor>(marker.color)});
    }
    if (!timeline.canvas.is_default())
        out.canvas = CanvasSnapshot{std::string(models::to_string(timeline.canvas.aspect)), timeline.canvas.background};
    for (const auto& [_, source] : project.media_iter()) out.media.push_back(MediaSnapshot::build(source));
    std::ranges::sort(out.media, {}, [](const MediaSnapshot& m) { return m.id.value; });
    return out;
}

SnapshotJson ProjectSnapshot::to_json() const {
    SnapshotJson o = SnapshotJson::object();
    o["name"] = name;
    o["frame_rate_fps"] = frame_rate_fps;
    o["duration_seconds"] = duration_seconds;
    SnapshotJson list = SnapshotJson::array();
    for (const auto& t : tracks) list.push_back(t.to_json());
    o["tracks"] = std::move(list);
    if (!markers.empty()) {
        SnapshotJson marks = SnapshotJson::array();
        for (const auto& m : markers) marks.push_back(m.to_json());
        o["markers"] = std::move(marks);
    }
    if (canvas) o["canvas"] = canvas->to_json();
    SnapshotJson pool = SnapshotJson::array();
    for (const auto& m : media) pool.push_back(m.to_json());
    o["media"] = std::move(pool);
    return o;
}

SnapshotJson EditorContext::to_json() const {
    SnapshotJson o = SnapshotJson::object();
    SnapshotJson selected = SnapshotJson::array();
    for (const auto id : selected_clips) selected.push_back(id.value);
    o["selected_clips"] = std::move(selected);
    o["playhead_seconds"] = playhead_seconds;
    if (in_point_seconds) o["in_point_seconds"] = *in_point_seconds;
    if (out_point_seconds) o["out_point_seconds"] = *out_point_seconds;
    return o;
}

std::string dump_compact(const SnapshotJson& value) {
    return value.dump(-1, ' ', false, SnapshotJson::error_handler_t::replace);
}

std::string snapshot_document(const ProjectSnapshot& project, const EditorContext& editor) {
    SnapshotJson document = SnapshotJson::object();
    document["project"] = project.to_json();
    document["editor"] = editor.to_json();
    return dump_compact(document);
}

}  // namespace morvane::ai
