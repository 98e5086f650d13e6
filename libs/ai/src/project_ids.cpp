#include "morvane/ai/project_ids.hpp"

namespace morvane::ai {

namespace {

template <class Visit>
void for_each_lane(const models::Timeline& timeline, Visit visit) {
    for (const models::TrackId id : timeline.order) {
        if (const models::Track* track = timeline.track(id)) visit(*track);
    }
}

}  // namespace

std::vector<std::uint64_t> collect_track_ids(const models::Timeline& timeline) {
    std::vector<std::uint64_t> ids;
    for_each_lane(timeline, [&](const models::Track& track) { ids.push_back(track.id.value); });
    return ids;
}

std::vector<std::uint64_t> collect_clip_ids(const models::Timeline& timeline) {
    std::vector<std::uint64_t> ids;
    for_each_lane(timeline, [&](const models::Track& track) {
        for (const auto& [id, clip] : track.clips) ids.push_back(clip.id.value);
    });
    return ids;
}

std::vector<std::uint64_t> collect_media_ids(const models::Project& project) {
    std::vector<std::uint64_t> ids;
    ids.reserve(project.media_pool.size());
    for (const auto& [id, media] : project.media_pool) ids.push_back(media.id.value);
    return ids;
}

std::vector<std::uint64_t> collect_marker_ids(const models::Timeline& timeline) {
    std::vector<std::uint64_t> ids;
    ids.reserve(timeline.markers.size());
    for (const models::Marker& marker : timeline.markers) ids.push_back(marker.id.value);
    return ids;
}

std::vector<std::uint64_t> linked_clip_ids(const models::Timeline& timeline, const models::Clip& clip) {
    std::vector<std::uint64_t> ids;
    if (!clip.link) return ids;
    for_each_lane(timeline, [&](const models::Track& track) {
        for (const auto& [id, other] : track.clips) {
            if (other.id == clip.id || !other.link || *other.link != *clip.link) continue;
            ids.push_back(other.id.value);
        }
    });
    return ids;
}

}  // namespace morvane::ai
