#include "preview_worker/clipboard.hpp"

#include <algorithm>
#include <limits>
#include <map>

namespace morvane::desktop::clipboard {
namespace {

// Tick sums in 128 bits: offsets and clip ends near the 64-bit limits must compare exactly.
using Wide = models::Int128;

// The end of the furthest-reaching clip the entry meets at `shift`, or none when it fits. A
// clip meets it when it starts before the entry's end and ends after the entry's start.
std::optional<Wide> blocker(const PlacementEntry& entry, const models::Track& track, std::int64_t shift) {
    const Wide start = Wide{shift} + entry.offset;
    return track.furthest_end_meeting(start, start + entry.duration);
}

}  // namespace

std::vector<std::int64_t> placement_candidates(std::span<const PlacementEntry> entries,
                                               const models::Timeline& timeline) {
    std::vector<std::int64_t> candidates{0};
    std::map<models::TrackId, std::vector<Wide>> ends;
    for (const PlacementEntry& entry : entries) {
        auto it = ends.find(entry.track);
        if (it == ends.end()) {
            const models::Track* track = timeline.track(entry.track);
            if (track == nullptr) {
                continue;
            }
            std::vector<Wide> track_ends;
            track_ends.reserve(track->clips.size());
            for (const auto& [id, clip] : track->clips) {
                track_ends.push_back(clip.timeline.end_tick());
            }
            it = ends.emplace(entry.track, std::move(track_ends)).first;
        }
        for (const Wide end : it->second) {
            const Wide shift = end - entry.offset;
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
    if (candidates.empty()) {
        return std::nullopt;
    }
    std::vector<const models::Track*> tracks;
    tracks.reserve(entries.size());
    for (const PlacementEntry& entry : entries) {
        tracks.push_back(timeline.track(entry.track));
        if (tracks.back() == nullptr) {
            return std::nullopt;  // an entry without its track fits nowhere
        }
    }
    const auto fits = [&](std::size_t e, std::int64_t shift) { return !blocker(entries[e], *tracks[e], shift); };
    if (!std::is_sorted(candidates.begin(), candidates.end())) {
        for (const std::int64_t shift : candidates) {
            bool all_fit = true;
            for (std::size_t e = 0; e < entries.size() && all_fit; ++e) {
                all_fit = fits(e, shift);
            }
            if (all_fit) {
                return shift;
            }
        }
        return std::nullopt;
    }
    if (entries.empty()) {
        return candidates.front();
    }
    // Ascending candidates: an entry blocked at a shift stays blocked until its blocker's end, so
    // every candidate before that is skipped at once; the entry that failed is asked first again.
    std::size_t at = 0;
    std::size_t entry = 0;
    std::size_t fitting = 0;
    while (at < candidates.size()) {
        const std::int64_t shift = candidates[at];
        const auto blocked = blocker(entries[entry], *tracks[entry], shift);
        if (!blocked) {
            if (++fitting == entries.size()) {
                return shift;
            }
            entry = (entry + 1) % entries.size();
            continue;
        }
        const Wide free_from = *blocked - entries[entry].offset;
        at = static_cast<std::size_t>(
            std::partition_point(candidates.begin() + static_cast<std::ptrdiff_t>(at) + 1, candidates.end(),
                                 [&](std::int64_t c) { return Wide{c} < free_from; }) -
            candidates.begin());
        fitting = 0;
    }
    return std::nullopt;
}

}  // namespace morvane::desktop::clipboard
