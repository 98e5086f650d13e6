// Block placement of pasted and duplicated clips: the smallest shift right at which every clip
// of the block fits its target track without overlapping a clip already there.
#pragma once

#include "morvane/models/ids.hpp"
#include "morvane/models/timeline.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morvane::desktop::clipboard {

// One clip of the block: at shift b it occupies [b + offset, b + offset + duration) on `track`,
// in ticks of the timeline frame rate.
struct PlacementEntry {
    models::TrackId track;
    std::int64_t offset = 0;
    std::int64_t duration = 1;  // at least 1
};

// The shifts worth trying: 0 and every shift that starts an entry right where a clip of its track
// ends, ascending and without duplicates. Entries whose track is missing add nothing.
std::vector<std::int64_t> placement_candidates(std::span<const PlacementEntry> entries,
                                               const models::Timeline& timeline);

// The first candidate at which the whole block fits, or nothing (only when an entry's track is
// missing, given the candidates above). A clip that merely touches the range does not block.
// Ascending candidates take n log n: every candidate a blocking clip covers is skipped at once.
// Preview worker thread.
std::optional<std::int64_t> first_free_shift(std::span<const std::int64_t> candidates,
                                             std::span<const PlacementEntry> entries, const models::Timeline& timeline);

}  // namespace morvane::desktop::clipboard
