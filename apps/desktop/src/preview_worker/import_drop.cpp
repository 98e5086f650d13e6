#include "morvane/core/log.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <algorithm>

namespace morvane::desktop::import_drop {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::import_drop"); }

struct Placement {
    models::MediaId media;
    models::TimeRange source;
    std::int64_t length = 1;
};

// The lane a positioned drop of that kind lands on, or none when it cannot get one.
std::optional<models::TrackId> drop_lane(WorkerContext& ctx, models::TrackKind kind, std::int64_t row) {
    const models::Timeline& timeline = ctx.engine.project().timeline;
    const auto lanes = static_cast<std::int64_t>(timeline.order.size());
    if (row >= 0 && row < lanes) {
        const models::Track* track = timeline.track(timeline.order[static_cast<std::size_t>(lanes - 1 - row)]);
        if (track != nullptr && track->kind == kind && !track->locked) {
            return track->id;
        }
    }
    if (kind == models::TrackKind::Video) {
        if (const auto main = timeline.main_track(); main && timeline.track(*main)->clips.empty()) {
            return main;
        }
    }
    auto created = edit_helpers::add_track(ctx.engine, kind, static_cast<std::size_t>(std::max<std::int64_t>(row, 0)));
    if (!created) {
        log()->error("drop failed creating {} track: {}", models::to_string(kind), created.error());
        return std::nullopt;
    }
    return *created;
}

// Where each entry starts: after the lane's clips at the tick, or, rippling, at the clip boundary
// nearest the tick, one after another.
std::vector<std::int64_t> drop_starts(const models::Track& track, std::span<const Placement> entries, std::int64_t tick,
                                      bool ripple) {
    std::vector<std::int64_t> starts;
    const std::int64_t at = std::max<std::int64_t>(tick, 0);
    const std::vector<const models::Clip*> clips = track.clips_sorted();
    if (ripple) {
        std::optional<std::int64_t> point;
        std::int64_t last_end = 0;
        for (const models::Clip* clip : clips) {
            const std::int64_t start = clip->timeline.start.value;
            const std::int64_t end = start + clip->timeline.duration.value;
            last_end = std::max(last_end, end);
            if (!point && start + (end - start) / 2 > at) {
                point = start;
            }
        }
        std::int64_t next = point.value_or(last_end);
        for (const Placement& entry : entries) {
            starts.push_back(next);
            next += entry.length;
        }
        return starts;
    }
    std::int64_t next = at;
    for (const Placement& entry : entries) {
        next = edit_helpers::first_fit(track, next, entry.length);
        starts.push_back(next);
        next += entry.length;
    }
    return starts;
}

void place_dropped(WorkerContext& ctx, std::span<const Placement> entries, models::TrackKind kind, std::int64_t row,
                   std::int64_t tick, bool ripple_allowed) {
    if (entries.empty()) {
        return;
    }
    const auto lane = drop_lane(ctx, kind, row);
    if (!lane) {
        return;
    }
    const models::Track& track = *ctx.engine.project().timeline.track(*lane);
    const bool ripple = kind == models::TrackKind::Video && ripple_allowed && track.main;
    const std::vector<std::int64_t> starts = drop_starts(track, entries, tick, ripple);
    const models::Rational rate = ctx.engine.project().timeline.frame_rate;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Placement& entry = entries[i];
        const models::RationalTime start{starts[i], rate};
        auto placed = ripple ? ctx.engine.apply(engine::cmd::RippleInsert{*lane, entry.media, entry.source, start})
                             : ctx.engine.apply(engine::cmd::AddClip{*lane, entry.media, entry.source, start});
        if (!placed) {
            log()->error("drop placement failed: {} media={} lane={} start={}", placed.error().message(),
                         entry.media.value, lane->value, starts[i]);
            continue;
        }
        const auto clip = edit_helpers::created_id<models::ClipId>(*placed, engine::EngineChange::Kind::Created);
        if (!clip) {
            log()->error("unexpected drop placement outcome: {} media={}", engine::to_string(*placed),
                         entry.media.value);
            continue;
        }
        log()->info("placed dropped file clip={} lane={} media={} start={} insert={}", clip->value, lane->value,
                    entry.media.value, starts[i], ripple);
    }
}

}  // namespace

std::expected<PooledMedia, std::string> import_media(WorkerContext& ctx, const std::filesystem::path& path) {
    const std::string shown = path.string();
    auto imported = ctx.engine.apply(engine::cmd::ImportMedia{path});
    if (!imported) {
        std::string text = "import failed for " + shown + ": " + imported.error().message();
        log()->error("{}", text);
        return std::unexpected(std::move(text));
    }
    const auto* outcome = std::get_if<engine::ApplyOutcome::Imported>(&imported->value);
    if (outcome == nullptr) {
        std::string text = "unexpected import outcome for " + shown + ": " + engine::to_string(*imported);
        log()->error("{}", text);
        return std::unexpected(std::move(text));
    }
    const auto& pool = ctx.engine.project().media_pool;
    log()->info("imported media into pool media={} path={} pool={}", outcome->media.value, shown, pool.size());
    const auto entry = pool.find(outcome->media);
    if (entry == pool.end()) {
        return std::unexpected("import succeeded for " + shown + " but media " + std::to_string(outcome->media.value) +
                               " is missing from the pool");
    }
    project::request_media_previews(ctx, entry->second);
    publish::publish_projection(ctx.engine, ctx.link);
    return PooledMedia{entry->second.path, outcome->media};
}

void drop_files(WorkerContext& ctx, command::DropFiles&& cmd) {
    if (!cmd.target) {
        for (const auto& file : cmd.files) {
            (void)import_media(ctx, file);
        }
        return;
    }
    const auto [row, tick] = *cmd.target;
    ctx.engine.begin_history_group();
    std::vector<Placement> video;
    std::vector<Placement> audio;
    std::vector<models::MediaId> imported;
    const models::Rational rate = ctx.engine.project().timeline.frame_rate;
    for (const auto& file : cmd.files) {
        auto applied = ctx.engine.apply(engine::cmd::ImportMedia{file});
        if (!applied) {
            log()->error("drop import failed, file skipped: {} path={}", applied.error().message(), file.string());
            continue;
        }
        const auto* outcome = std::get_if<engine::ApplyOutcome::Imported>(&applied->value);
        if (outcome == nullptr) {
            log()->error("unexpected drop-import outcome: {} path={}", engine::to_string(*applied), file.string());
            continue;
        }
        const auto entry = ctx.engine.project().media_pool.find(outcome->media);
        if (entry == ctx.engine.project().media_pool.end()) {
            continue;
        }
        const models::MediaSource& media = entry->second;
        Placement placement{media.id, edit_helpers::whole_source(media), edit_helpers::media_length(media, rate)};
        (edit_helpers::media_lane_kind(media) == models::TrackKind::Audio ? audio : video).push_back(placement);
        imported.push_back(media.id);
    }
    place_dropped(ctx, video, models::TrackKind::Video, row, tick, ctx.magnet);
    place_dropped(ctx, audio, models::TrackKind::Audio, row, tick, false);
    ctx.engine.end_history_group();
    log()->info("placed OS file drop on the timeline files={} placed={} drop_row={} drop_tick={}", cmd.files.size(),
                video.size() + audio.size(), row, tick);
    for (const models::MediaId id : imported) {
        if (const auto entry = ctx.engine.project().media_pool.find(id);
            entry != ctx.engine.project().media_pool.end()) {
            project::request_media_previews(ctx, entry->second);
        }
    }
    publish::publish_projection(ctx.engine, ctx.link);
}

}  // namespace morvane::desktop::import_drop
