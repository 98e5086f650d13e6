#include "morvane/models/timeline.hpp"

#include <algorithm>

#include "tick_math.hpp"

namespace morvane::models {
namespace {

int lane_zone(const std::map<TrackId, Track>& tracks, TrackId id) {
    const auto it = tracks.find(id);
    if (it == tracks.end()) {
        return 2;
    }
    const Track& track = it->second;
    if (track.kind == TrackKind::Audio) return 0;
    if (track.main) return 1;
    if (track.kind == TrackKind::Text) return 3;
    return 2;
}

bool marker_less(const Marker& a, const Marker& b) {
    return a.tick.value != b.tick.value ? a.tick.value < b.tick.value : a.id < b.id;
}

std::unexpected<ModelError> invalid_range() { return std::unexpected(ModelError(ModelError::InvalidTimeRange{})); }

}  // namespace

std::string_view to_string(CanvasAspect aspect) noexcept {
    switch (aspect) {
        case CanvasAspect::Auto: return "auto";
        case CanvasAspect::Wide16x9: return "16:9";
        case CanvasAspect::Tall9x16: return "9:16";
        case CanvasAspect::Square1x1: return "1:1";
        case CanvasAspect::Portrait4x5: return "4:5";
        case CanvasAspect::Cinema21x9: return "21:9";
    }
    return "auto";
}

Timeline Timeline::make(Rational frame_rate) {
    Timeline timeline;
    timeline.frame_rate = frame_rate;
    return timeline;
}

const Track* Timeline::track(TrackId id) const {
    const auto it = tracks.find(id);
    return it == tracks.end() ? nullptr : &it->second;
}

Track* Timeline::track(TrackId id) {
    const auto it = tracks.find(id);
    return it == tracks.end() ? nullptr : &it->second;
}

const Clip* Timeline::clip(ClipId id) const {
    const auto indexed = clip_index.find(id);
    if (indexed == clip_index.end()) {
        return nullptr;
    }
    const Track* holder = track(indexed->second);
    return holder == nullptr ? nullptr : holder->clip(id);
}

Clip* Timeline::clip(ClipId id) {
    const auto indexed = clip_index.find(id);
    if (indexed == clip_index.end()) {
        return nullptr;
    }
    Track* holder = track(indexed->second);
    return holder == nullptr ? nullptr : holder->clip(id);
}

std::optional<TrackId> Timeline::track_of_clip(ClipId id) const {
    const auto indexed = clip_index.find(id);
    if (indexed == clip_index.end()) {
        return std::nullopt;
    }
    return indexed->second;
}

const Marker* Timeline::marker(MarkerId id) const {
    for (const Marker& m : markers) {
        if (m.id == id) {
            return &m;
        }
    }
    return nullptr;
}

std::optional<TrackId> Timeline::main_track() const {
    for (const TrackId id : order) {
        const Track* t = track(id);
        if (t != nullptr && t->main) {
            return id;
        }
    }
    return std::nullopt;
}

RationalTime Timeline::duration() const {
    Int128 end = 0;
    for (const auto& [id, t] : tracks) {
        end = std::max(end, t.end_tick());
    }
    return RationalTime{saturate_tick(end), frame_rate};
}

std::expected<ClipId, ModelError> Timeline::insert_clip(TrackId track_id, Clip clip) {
    if (clip_index.contains(clip.id)) {
        return std::unexpected(ModelError(ModelError::DuplicateClip{clip.id}));
    }
    Track* target = track(track_id);
    if (target == nullptr) {
        return std::unexpected(ModelError(ModelError::UnknownTrack{track_id}));
    }
    if (!accepts_generator(target->kind, clip.content)) {
        return std::unexpected(ModelError(ModelError::TrackKindMismatch{track_id, target->kind}));
    }
    target->settle_placement();
    const auto overlap = target->check_overlap(clip.timeline);
    if (!overlap) {
        return std::unexpected(overlap.error());
    }
    if (*overlap) {
        return std::unexpected(ModelError(ModelError::Overlap{track_id}));
    }
    const ClipId id = clip.id;
    target->clips.emplace(id, std::move(clip));
    target->touch(id);
    target->settle_placement();
    clip_index.emplace(id, track_id);
    return id;
}

std::optional<Clip> Timeline::unindex_clip(ClipId id) {
    const auto indexed = clip_index.find(id);
    if (indexed == clip_index.end()) {
        return std::nullopt;
    }
    const TrackId holder_id = indexed->second;
    clip_index.erase(indexed);
    Track* holder = track(holder_id);
    if (holder == nullptr) {
        return std::nullopt;
    }
    auto node = holder->clips.extract(id);
    if (node.empty()) {
        return std::nullopt;
    }
    holder->touch(id);
    holder->settle_placement();
    return std::move(node.mapped());
}

TrackId Timeline::push_track(Track track) { return insert_track_at(std::move(track), order.size()); }

TrackId Timeline::insert_track_at(Track new_track, std::size_t index) {
    const TrackId id = new_track.id;
    tracks.insert_or_assign(id, std::move(new_track));
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(index, order.size())), id);
    normalize_main_track();
    sort_lanes();
    return id;
}

std::optional<Track> Timeline::remove_track(TrackId id) {
    auto node = tracks.extract(id);
    if (node.empty()) {
        return std::nullopt;
    }
    Track removed = std::move(node.mapped());
    std::erase(order, id);
    for (const auto& [clip_id, clip] : removed.clips) {
        clip_index.erase(clip_id);
    }
    if (removed.main) {
        normalize_main_track();
        sort_lanes();
    }
    return removed;
}

std::expected<TrackId, ModelError> Timeline::restore_track(Track restored, std::size_t index) {
    if (tracks.contains(restored.id)) {
        return invalid_range();
    }
    for (const auto& [clip_id, clip] : restored.clips) {
        if (clip_index.contains(clip_id)) {
            return invalid_range();
        }
    }
    const TrackId id = restored.id;
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(index, order.size())), id);
    std::vector<ClipId> clip_ids;
    for (const auto& [clip_id, clip] : restored.clips) {
        clip_ids.push_back(clip_id);
    }
    tracks.emplace(id, std::move(restored));
    normalize_main_track();
    sort_lanes();
    for (const ClipId clip_id : clip_ids) {
        clip_index.emplace(clip_id, id);
    }
    return id;
}

std::expected<void, ModelError> Timeline::move_track(TrackId id, std::size_t target) {
    const auto it = std::find(order.begin(), order.end(), id);
    if (it == order.end()) {
        return std::unexpected(ModelError(ModelError::UnknownTrack{id}));
    }
    const auto current = static_cast<std::size_t>(it - order.begin());
    if (current != target) {
        order.erase(it);
        const std::size_t at = std::min(target, order.size());
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), id);
        sort_lanes();
    }
    return {};
}

bool Timeline::lane_zone_less(TrackId a, TrackId b) const {
    if (tracks.empty()) {
        return false;
    }
    return lane_zone(tracks, a) < lane_zone(tracks, b);
}

void Timeline::sort_lanes() {
    if (order.size() < 2) {
        return;
    }
    std::stable_sort(order.begin(), order.end(), [this](TrackId a, TrackId b) { return lane_zone_less(a, b); });
}

void Timeline::normalize_main_track() {
    Track* first_video = nullptr;
    bool kept = false;
    for (const TrackId id : std::vector<TrackId>(order)) {
        Track* t = track(id);
        if (t == nullptr) {
            continue;
        }
        if (t->kind != TrackKind::Video) {
            t->main = false;
            continue;
        }
        if (first_video == nullptr) {
            first_video = t;
        }
        if (t->main) {
            if (kept) {
                t->main = false;
            } else {
                kept = true;
            }
        }
    }
    if (first_video != nullptr && !kept) {
        first_video->main = true;
    }
}

std::expected<MarkerId, ModelError> Timeline::add_marker(Marker m) {
    if (m.tick.value < 0 || !m.tick.rate.is_valid() || marker(m.id) != nullptr) {
        return invalid_range();
    }
    m.tick = m.tick.rescale(frame_rate);
    const MarkerId id = m.id;
    const auto at = std::upper_bound(markers.begin(), markers.end(), m, marker_less);
    markers.insert(at, std::move(m));
    return id;
}

std::expected<void, ModelError> Timeline::update_marker(MarkerId id, RationalTime tick, std::string name,
                                                        MarkerColor color) {
    const auto it = std::find_if(markers.begin(), markers.end(), [id](const Marker& m) { return m.id == id; });
    if (it == markers.end()) {
        return std::unexpected(ModelError(ModelError::UnknownMarker{id}));
    }
    const auto index = it - markers.begin();
    Marker old = std::move(*it);
    markers.erase(it);
    const auto added = add_marker(Marker{id, tick, std::move(name), color});
    if (!added) {
        // Put the old record back exactly where and as it was: re-adding it could rescale its
        // tick or be refused.
        markers.insert(markers.begin() + index, std::move(old));
        return std::unexpected(added.error());
    }
    return {};
}

std::optional<Marker> Timeline::remove_marker(MarkerId id) {
    const auto it = std::find_if(markers.begin(), markers.end(), [id](const Marker& m) { return m.id == id; });
    if (it == markers.end()) {
        return std::nullopt;
    }
    Marker removed = std::move(*it);
    markers.erase(it);
    return removed;
}

bool Timeline::has_extracted_audio(ClipId id) const {
    const Clip* c = clip(id);
    if (c == nullptr || !c->link) {
        return false;
    }
    for (const TrackId track_id : order) {
        const Track* t = track(track_id);
        if (t == nullptr || t->kind != TrackKind::Audio) {
            continue;
        }
        for (const auto& [other_id, other] : t->clips) {
            if (other.link == c->link) {
                return true;
            }
        }
    }
    return false;
}

bool Timeline::clip_is_audible(ClipId id) const {
    const auto holder_id = track_of_clip(id);
    const Clip* c = clip(id);
    if (!holder_id || c == nullptr || c->freeze_frame) {
        return false;
    }
    const Track* holder = track(*holder_id);
    if (holder == nullptr) {
        return false;
    }
    switch (holder->kind) {
        case TrackKind::Audio: return true;
        case TrackKind::Video: return !has_extracted_audio(id);
        default: return false;
    }
}

}  // namespace morvane::models
