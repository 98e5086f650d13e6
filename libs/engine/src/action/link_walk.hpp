// Walks over the members of a link group in display order: lanes in the lane order, each lane's
// clips in the order its clip map holds them.
#pragma once

#include <cstdint>

#include "morvane/models/timeline.hpp"

namespace morvane::engine::action {

// Calls visit(clip) for every clip of the group until it returns false; false when stopped.
template <class Visit>
bool each_group_member(const models::Timeline& timeline, std::uint64_t group, Visit&& visit) {
    for (const models::TrackId lane : timeline.order) {
        const models::Track* track = timeline.track(lane);
        if (track == nullptr) {
            continue;
        }
        for (const auto& [id, clip] : track->clips) {
            if (clip.link == group && !visit(clip)) {
                return false;
            }
        }
    }
    return true;
}

// The first other clip sharing the clip's link group, or none.
inline const models::Clip* first_link_partner(const models::Timeline& timeline, const models::Clip& clip) {
    if (!clip.link) {
        return nullptr;
    }
    const models::Clip* partner = nullptr;
    each_group_member(timeline, *clip.link, [&](const models::Clip& member) {
        if (member.id != clip.id) {
            partner = &member;
            return false;
        }
        return true;
    });
    return partner;
}

}  // namespace morvane::engine::action
