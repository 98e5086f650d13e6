#include "preview_worker/clipboard.hpp"

#include "morvane/core/log.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>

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
        at = static_cast<std::size_t>(std::partition_point(candidates.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                                           candidates.end(),
                                                           [&](std::int64_t c) { return Wide{c} < free_from; }) -
                                      candidates.begin());
        fitting = 0;
    }
    return std::nullopt;
}

namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::clipboard"); }

// One copy to place: its lane, its start before the block's shift, and what it copies.
struct BlockItem {
    models::TrackId track;
    std::int64_t start = 0;
    const ClipboardEntry* entry = nullptr;
};

std::int64_t length_of(const ClipboardEntry& entry) {
    return std::max<std::int64_t>(entry.clip.timeline.duration.value, 1);
}

// Adds the copies at the first shift where the whole block fits, then links the copies of clips
// that were linked together into new groups of their own.
std::expected<void, std::string> place_block(engine::Engine& engine, std::span<const BlockItem> items) {
    std::vector<PlacementEntry> spans;
    spans.reserve(items.size());
    for (const BlockItem& item : items) {
        spans.push_back({item.track, item.start, length_of(*item.entry)});
    }
    const models::Timeline& timeline = engine.project().timeline;
    const std::int64_t shift = first_free_shift(placement_candidates(spans, timeline), spans, timeline).value_or(0);
    std::vector<models::ClipId> copies;
    copies.reserve(items.size());
    for (const BlockItem& item : items) {
        auto added = edit_helpers::add_clip(engine, item.track, item.entry->clip.content,
                                            item.entry->clip.timeline.duration.value, item.start + shift);
        if (!added) {
            return std::unexpected(std::move(added.error()));
        }
        copies.push_back(*added);
    }
    std::set<std::uint64_t> handled;
    for (const BlockItem& item : items) {
        const auto group = item.entry->clip.link;
        if (!group || !handled.insert(*group).second) {
            continue;
        }
        std::vector<models::ClipId> members;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].entry->clip.link == group) {
                members.push_back(copies[i]);
            }
        }
        if (members.size() >= 2) {
            if (auto linked = edit_helpers::apply_edit(engine, engine::cmd::LinkClips{std::move(members)}); !linked) {
                return linked;
            }
        }
    }
    return {};
}

// Duplicate and paste insert on the main lane: later clips move right by the copy's length.
std::expected<models::ClipId, std::string> ripple_add(engine::Engine& engine, models::TrackId main,
                                                      const ClipboardEntry& entry, std::int64_t at) {
    engine::cmd::ShiftClips shift{main, edit_helpers::at_tick(engine, at),
                                  edit_helpers::at_tick(engine, length_of(entry))};
    if (auto shifted = edit_helpers::apply_edit(engine, std::move(shift)); !shifted) {
        return std::unexpected(std::move(shifted.error()));
    }
    return edit_helpers::add_clip(engine, main, entry.clip.content, length_of(entry), at);
}

}  // namespace

std::optional<ClipboardBlock> copy_clips(WorkerContext& ctx, std::span<const std::string> clip_ids) {
    const models::Timeline& timeline = ctx.engine.project().timeline;
    ClipboardBlock block;
    for (const std::string& text : clip_ids) {
        const auto id = parse_id<models::ClipId>(text);
        const auto lane = id ? timeline.track_of_clip(*id) : std::nullopt;
        const models::Track* track = lane ? timeline.track(*lane) : nullptr;
        const models::Clip* clip = track != nullptr ? track->clip(*id) : nullptr;
        if (clip == nullptr) {
            continue;
        }
        block.entries.push_back({*clip, *lane, track->kind, clip->timeline.start.value});
    }
    if (block.entries.empty()) {
        return std::nullopt;
    }
    std::stable_sort(block.entries.begin(), block.entries.end(),
                     [](const ClipboardEntry& a, const ClipboardEntry& b) { return a.offset < b.offset; });
    const std::int64_t origin = block.entries.front().offset;
    for (ClipboardEntry& entry : block.entries) {
        entry.offset -= origin;
    }
    return block;
}

void paste_clips(WorkerContext& ctx, const ClipboardBlock& block, std::int64_t tick) {
    engine::Engine& engine = ctx.engine;
    engine.begin_history_group();
    std::map<models::TrackId, models::TrackId> lanes;
    for (const ClipboardEntry& entry : block.entries) {
        if (lanes.contains(entry.source_track)) {
            continue;
        }
        if (engine.project().timeline.track(entry.source_track) != nullptr) {
            lanes.emplace(entry.source_track, entry.source_track);
            continue;
        }
        auto added = edit_helpers::add_track(engine, entry.source_kind, 0);
        if (!added) {
            log()->error("paste failed creating {} track: {}", models::to_string(entry.source_kind), added.error());
            (void)engine.rollback_history_group();
            return;
        }
        lanes.emplace(entry.source_track, *added);
    }
    const std::int64_t at = std::max<std::int64_t>(tick, 0);
    const auto main = engine.project().timeline.main_track();
    if (block.entries.size() == 1 && ctx.magnet && main && lanes.at(block.entries.front().source_track) == *main) {
        // Insert at the clip boundary nearest the paste tick.
        const models::Track& track = *engine.project().timeline.track(*main);
        std::optional<std::int64_t> nearest;
        const auto distance = [&](std::int64_t boundary) {
            return boundary > at ? models::Int128{boundary} - at : models::Int128{at} - boundary;
        };
        for (const models::Clip* clip : track.clips_sorted()) {
            const std::int64_t start = clip->timeline.start.value;
            if (!nearest || distance(start) < distance(*nearest) ||
                (distance(start) == distance(*nearest) && start < *nearest)) {
                nearest = start;
            }
        }
        const auto end = static_cast<std::int64_t>(
            std::min<models::Int128>(track.end_tick(), std::numeric_limits<std::int64_t>::max()));
        if (!nearest || distance(end) < distance(*nearest)) {
            nearest = end;
        }
        auto added = ripple_add(engine, *main, block.entries.front(), *nearest);
        if (!added) {
            log()->error("paste failed: {} track={} start_tick={}", added.error(), main->value, *nearest);
            (void)engine.rollback_history_group();
        } else {
            engine.end_history_group();
            log()->info("ripple-pasted clip clip_id={} track={} start_tick={}", added->value, main->value, *nearest);
        }
        publish::publish_projection(engine, ctx.link);
        return;
    }
    std::vector<BlockItem> items;
    items.reserve(block.entries.size());
    for (const ClipboardEntry& entry : block.entries) {
        items.push_back({lanes.at(entry.source_track), entry.offset + at, &entry});
    }
    if (auto placed = place_block(engine, items); !placed) {
        log()->error("paste failed: {} tick={}", placed.error(), tick);
        (void)engine.rollback_history_group();
    } else {
        engine.end_history_group();
        log()->info("pasted clipboard block count={} tick={}", items.size(), tick);
    }
    publish::publish_projection(engine, ctx.link);
}

void duplicate_clips(WorkerContext& ctx, command::DuplicateClips&& cmd) {
    engine::Engine& engine = ctx.engine;
    if (cmd.clip_ids.size() != 1) {
        auto block = copy_clips(ctx, cmd.clip_ids);
        if (!block) {
            log()->info("duplicate ignored: no valid clips in selection");
            return;
        }
        // The copies follow the selection with its layout: offsets here count from the block's end.
        std::int64_t end = 0;
        for (const ClipboardEntry& entry : block->entries) {
            end = std::max(end, entry.offset + length_of(entry));
        }
        const std::int64_t origin =
            engine.project().timeline.clip(block->entries.front().clip.id)->timeline.start.value;
        std::vector<BlockItem> items;
        for (const ClipboardEntry& entry : block->entries) {
            items.push_back({entry.source_track, origin + end + entry.offset, &entry});
        }
        engine.begin_history_group();
        if (auto placed = place_block(engine, items); !placed) {
            log()->error("duplicate failed: {}", placed.error());
            (void)engine.rollback_history_group();
        } else {
            engine.end_history_group();
            log()->info("duplicated clip block count={}", items.size());
        }
        publish::publish_projection(engine, ctx.link);
        return;
    }

    const auto id = parse_id<models::ClipId>(cmd.clip_ids.front());
    if (!id) {
        log()->error("duplicate ignored: unparsable clip id clip={}", cmd.clip_ids.front());
        return;
    }
    const models::Timeline& timeline = engine.project().timeline;
    const auto lane = timeline.track_of_clip(*id);
    const models::Track* track = lane ? timeline.track(*lane) : nullptr;
    const models::Clip* clip = track != nullptr ? track->clip(*id) : nullptr;
    if (clip == nullptr) {
        log()->error("duplicate ignored: clip not on the timeline clip_id={}", id->value);
        return;
    }
    const ClipboardEntry entry{*clip, *lane, track->kind, 0};
    const std::int64_t length = length_of(entry);
    const std::int64_t end = clip->timeline.start.value + clip->timeline.duration.value;
    if (ctx.magnet && track->main) {
        engine.begin_history_group();
        auto added = ripple_add(engine, *lane, entry, end);
        if (!added) {
            log()->error("duplicate failed: {} clip_id={} start_tick={}", added.error(), id->value, end);
            (void)engine.rollback_history_group();
        } else {
            engine.end_history_group();
            log()->info("ripple-duplicated clip clip_id={} copy_id={} track={} start_tick={}", id->value, added->value,
                        lane->value, end);
        }
        publish::publish_projection(engine, ctx.link);
        return;
    }
    // The first gap after the clip that holds the copy: past the run of clips that follow it.
    models::Int128 at = end;
    for (const models::Clip* other : track->clips_sorted()) {
        if (models::Int128{other->timeline.start.value} >= at + length) {
            break;
        }
        at = std::max(at, other->timeline.end_tick());
    }
    const auto start =
        static_cast<std::int64_t>(std::min<models::Int128>(at, std::numeric_limits<std::int64_t>::max()));
    auto added = edit_helpers::add_clip(engine, *lane, entry.clip.content, length, start);
    if (!added) {
        log()->error("duplicate failed: {} clip_id={} start_tick={}", added.error(), id->value, start);
        return;
    }
    log()->info("duplicated clip clip_id={} copy_id={} track={} start_tick={}", id->value, added->value, lane->value,
                start);
    publish::publish_projection(engine, ctx.link);
}

}  // namespace morvane::desktop::clipboard
