// The preview worker's publication of the project: after every change it posts one whole,
// self-contained snapshot (a deep copy of the project with what only the worker can compute:
// measured sizes of generated clips and the media whose file is not there) to the UI, and hands
// another copy to the audio mixer. The UI side turns the snapshot into its records.
#pragma once

#include "morvane/engine/engine.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/time.hpp"
#include "preview_worker/ui_link.hpp"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace morvane::desktop {

namespace publish {

using MissingMedia = std::set<models::MediaId>;
// The natural pixel size of generated clips, measured at their first tick.
using MeasuredSizes = std::map<models::ClipId, engine::GeneratedSize>;

// Every media-pool entry whose path cannot be queried (no such file, no access, a malformed
// path), links followed; an existing folder counts as present. Built afresh on each publish.
// Preview worker thread.
MissingMedia collect_missing_media(const models::Project& project);

// Every generated clip the renderer reports a size for, at the project's canvas size and the
// clip's first tick, whatever the playhead. Preview worker thread.
MeasuredSizes measure_generated_clips(const models::Project& project, engine::Renderer& renderer);

// The text of a path, bytes that are not UTF-8 replaced by U+FFFD.
std::string lossy_text(const std::string& bytes);

}  // namespace publish

struct ProjectionSnapshot {
    models::Project project;
    std::string file_name;  // the bound path's stem; empty without one
    std::string file_path;  // empty without a bound path
    publish::MeasuredSizes measured;
    publish::MissingMedia missing;
    bool can_undo = false;
    bool can_redo = false;
    bool dirty = false;
    bool has_file = false;
};

namespace publish {

// Builds the snapshot from the engine without changing it.
ProjectionSnapshot snapshot(engine::Engine& engine);

// The snapshot to the UI and a copy of the project to the mixer; failures are logged, the worker
// goes on. Preview worker thread.
void publish_projection(engine::Engine& engine, const UiLink& link);
void bump_session_epoch(const UiLink& link);
void publish_session_error(const UiLink& link, std::string text);

}  // namespace publish

// Clips on the timeline's lanes per media they draw from, as the projection counts them.
using MediaUseCounts = std::map<models::MediaId, std::uint32_t>;

// One row per entry, in the entries' order: `build(entry, rate_num, rate_den, missing, uses)`
// makes the row, with uses 0 for media no clip draws from. UI thread.
template <typename Build>
auto collect_media_rows(std::span<const models::MediaSource> entries, models::Rational frame_rate,
                        const publish::MissingMedia& missing, const MediaUseCounts& use_counts, Build&& build) {
    using Row =
        std::invoke_result_t<Build&, const models::MediaSource&, std::int32_t, std::int32_t, bool, std::uint32_t>;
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
