// The ids a project holds, gathered for the refusals that list what exists and for the search of
// a clip's link partners. Each walks the lane order; a lane the order names but the track map
// lacks is skipped. None sorts and none changes the project.
#pragma once

#include <cstdint>
#include <vector>

#include "morvane/models/clip.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/timeline.hpp"

namespace morvane::ai {

// Every lane's id, in lane order.
std::vector<std::uint64_t> collect_track_ids(const models::Timeline& timeline);
// Every clip of every lane, lanes in order and each lane's clips in its map's order.
std::vector<std::uint64_t> collect_clip_ids(const models::Timeline& timeline);
// Every media-pool entry.
std::vector<std::uint64_t> collect_media_ids(const models::Project& project);
// Every marker.
std::vector<std::uint64_t> collect_marker_ids(const models::Timeline& timeline);
// The other clips in `clip`'s link group on any lane; empty for a clip without a group.
std::vector<std::uint64_t> linked_clip_ids(const models::Timeline& timeline, const models::Clip& clip);

}  // namespace morvane::ai
