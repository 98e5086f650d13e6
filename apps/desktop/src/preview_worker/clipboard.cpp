#include "preview_worker/clipboard.hpp"

#include <algorithm>
#include <limits>

namespace morvane::desktop::clipboard {
namespace {

// Tick sums in 128 bits: offsets and clip ends near the 64-bit limits must compare exactly.
using Wide = models::Int128;

bool fits(const PlacementEntry& entry, std::int64_t shift, const models::Timeline& timeline) {
    const models::Track* track = timeline.track(entry.track);
    if (track == nullptr) {
        return false;
    }
    const Wide start = Wide{shift} + entry.offset;
    const Wide end = start + entry.duration;
    for (const models::Clip* clip : track->clips_sorted()) {
        if (Wide{clip->timeline.start.value} < end && clip->timeline.end_tick() > start) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::int64_t> placement_candidates(std::span<const PlacementEntry> entries,
                                               const models::Timeline& timeline) {
    std::vector<std::int64_t> candidates{0};
    for (const PlacementEntry& entry : entries) {
        const models::Track* track = timeline.track(entry.track);
        if (track == nullptr) {
            continue;
        }
        for (const models::Clip* clip : track->clips_sorted()) {
            const Wide shift = clip->timeline.end_tick() - entry.offset;
            if (shift >= 1 && shift <= std::numeric_limits<std::int64_t>::max()) {
                candidates.push_back(static_cast<std::int64_t>(shift));
            }
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

std::optional<std::int64_t> first_free_shift(std::span<const std::int64_t> candidates,
                                             std::span<const PlacementEntry> entries,
                                             const models::Timeline& timeline) {
    for (const std::int64_t shift : candidates) {
        const bool all_fit = std::all_of(entries.begin(), entries.end(),
                                         [&](const PlacementEntry& entry) { return fits(entry, shift, timeline); });
        if (all_fit) {
            return shift;
        }
    }
    return std::nullopt;
}

}  // namespace morvane::desktop::clipboard
