// What the preview worker's publication of the project carries beside the projection: the
// media-pool entries whose file is not there, and how the UI turns media entries into the
// library's rows with that set and the per-media use counts.
#pragma once

#include "morvane/models/ids.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/time.hpp"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <type_traits>
#include <vector>

namespace morvane::desktop {

namespace publish {

using MissingMedia = std::set<models::MediaId>;

// Every media-pool entry whose path cannot be queried (no such file, no access, a malformed
// path), links followed; an existing folder counts as present. Built afresh on each publish.
// Preview worker thread.
MissingMedia collect_missing_media(const models::Project& project);

}  // namespace publish

// Clips on the timeline's lanes per media they draw from, as the projection counts them.
using MediaUseCounts = std::map<models::MediaId, std::uint32_t>;

// One row per entry, in the entries' order: `build(entry, rate_num, rate_den, missing, uses)`
// makes the row, with uses 0 for media no clip draws from. UI thread.
template <typename Build>
auto collect_media_rows(std::span<const models::MediaSource> entries, models::Rational frame_rate,
                        const publish::MissingMedia& missing, const MediaUseCounts& use_counts, Build&& build) {
    using Row = std::invoke_result_t<Build&, const models::MediaSource&, std::int32_t, std::int32_t, bool,
                                     std::uint32_t>;
    std::vector<Row> rows;
    rows.reserve(entries.size());
    for (const models::MediaSource& entry : entries) {
        const auto uses = use_counts.find(entry.id);
        rows.push_back(build(entry, frame_rate.num, frame_rate.den, missing.contains(entry.id),
                             uses == use_counts.end() ? std::uint32_t{0} : uses->second));
    }
    return rows;
}

}  // namespace morvane::desktop
