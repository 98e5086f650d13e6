// The structural edits of the timeline: split, delete, ripple delete, group move, main-lane pack,
// reverse, unlink, extract audio, and undo and redo. Each parses the ids the UI sent, applies its
// commands as one history group (rolled back on the first failure) and publishes.
#include "morvane/core/log.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

namespace morvane::desktop::clipboard {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::clipboard"); }

using edit_helpers::apply_edit;
using edit_helpers::at_tick;

void publish(WorkerContext& ctx) { publish::publish_projection(ctx.engine, ctx.link); }

std::string id_list(const std::vector<models::ClipId>& ids) {
    std::string text = "[";
    for (const models::ClipId id : ids) {
        text += text.size() == 1 ? "" : ", ";
        text += models::to_string(id);
    }
    return text + "]";
}

void remove_emptied(WorkerContext& ctx, std::vector<models::TrackId> lanes) {
    std::sort(lanes.begin(), lanes.end());
    lanes.erase(std::unique(lanes.begin(), lanes.end()), lanes.end());
    for (const models::TrackId lane : lanes) {
        edit_helpers::remove_track_if_empty(ctx.engine, lane);
    }
}

// The listed clips with their lanes, or none after logging the first id that does not name a clip.
struct Listed {
    models::ClipId clip;
    models::TrackId track;
};
std::optional<std::vector<Listed>> listed_clips(WorkerContext& ctx, std::span<const std::string> ids,
                                                std::string_view action) {
    std::vector<Listed> listed;
    for (const std::string& text : ids) {
        const auto clip = parse_id<models::ClipId>(text);
        if (!clip) {
            log()->error("{} ignored: unparsable clip id clip={}", action, text);
            return std::nullopt;
        }
        const auto track = ctx.engine.project().timeline.track_of_clip(*clip);
        if (!track) {
            log()->error("{} ignored: clip not on the timeline clip_id={}", action, clip->value);
            return std::nullopt;
        }
        listed.push_back({*clip, *track});
    }
    return listed;
}

void remove_listed(WorkerContext& ctx, std::span<const std::string> ids, bool ripple) {
    const std::string_view action = ripple ? "ripple delete" : "delete";
    auto listed = listed_clips(ctx, ids, action);
    if (!listed || listed->empty()) {
        return;
    }
    const models::Timeline& timeline = ctx.engine.project().timeline;
    std::stable_sort(listed->begin(), listed->end(), [&](const Listed& a, const Listed& b) {
        return timeline.clip(a.clip)->timeline.start.value > timeline.clip(b.clip)->timeline.start.value;
    });
    const auto main = timeline.main_track();
    ctx.engine.begin_history_group();
    for (const Listed& pair : *listed) {
        const bool close_gap = ripple || (ctx.magnet && main && *main == pair.track);
        auto applied = close_gap ? apply_edit(ctx.engine, engine::cmd::RippleDelete{pair.clip})
                                 : apply_edit(ctx.engine, engine::cmd::RemoveClip{pair.clip});
        if (!applied) {
            log()->error("{}: {} clip_id={}", ripple ? "ripple delete failed" : "remove clip failed", applied.error(),
                         pair.clip.value);
            (void)ctx.engine.rollback_history_group();
            publish(ctx);
            return;
        }
    }
    std::vector<models::TrackId> lanes;
    for (const Listed& pair : *listed) {
        lanes.push_back(pair.track);
    }
    remove_emptied(ctx, std::move(lanes));
    ctx.engine.end_history_group();
    log()->info("{} count={}", ripple ? "ripple-deleted clips" : "removed clips", listed->size());
    publish(ctx);
}

}  // namespace

void split_clip(WorkerContext& ctx, command::SplitClip&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("split ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    const models::Timeline& timeline = ctx.engine.project().timeline;
    std::vector<models::ClipId> members;
    if (ctx.linkage) {
        for (const models::ClipId member : edit_helpers::linked_group_of(timeline, *clip)) {
            const models::Clip* found = timeline.clip(member);
            if (found != nullptr && found->timeline.start.value < cmd.tick &&
                models::Int128{cmd.tick} < found->timeline.end_tick()) {
                members.push_back(member);
            }
        }
        if (members.empty()) {
            log()->error("split ignored: tick outside the clip clip_id={} at_tick={}", clip->value, cmd.tick);
            return;
        }
    } else {
        members.push_back(*clip);
    }

    ctx.engine.begin_history_group();
    std::vector<models::ClipId> tails;
    for (const models::ClipId member : members) {
        auto applied = ctx.engine.apply(engine::cmd::SplitClip{member, at_tick(ctx.engine, cmd.tick)});
        if (!applied) {
            log()->error("split clip failed: {} member={} at_tick={}", applied.error().message(), member.value,
                         cmd.tick);
            (void)ctx.engine.rollback_history_group();
            return;
        }
        const engine::EngineChange* change = applied->change();
        const auto* tail = change != nullptr && change->kind == engine::EngineChange::Kind::Created
                               ? std::get_if<models::ClipId>(&change->target)
                               : nullptr;
        if (tail == nullptr) {
            log()->error("unexpected split-clip outcome: {} member={}", engine::to_string(*applied), member.value);
            (void)ctx.engine.rollback_history_group();
            return;
        }
        tails.push_back(*tail);
    }
    if (tails.size() >= 2) {
        if (auto linked = apply_edit(ctx.engine, engine::cmd::LinkClips{tails}); !linked) {
            log()->error("split failed linking tails: {} clip_id={}", linked.error(), clip->value);
            (void)ctx.engine.rollback_history_group();
            return;
        }
    }
    ctx.engine.end_history_group();
    log()->info("split clip clip_id={} tails={} at_tick={}", clip->value, id_list(tails), cmd.tick);
    publish(ctx);
}

void delete_clips(WorkerContext& ctx, command::DeleteClips&& cmd) { remove_listed(ctx, cmd.clip_ids, false); }

void ripple_delete(WorkerContext& ctx, command::RippleDelete&& cmd) { remove_listed(ctx, cmd.clip_ids, true); }

void move_clip_group(WorkerContext& ctx, command::MoveClipGroup&& cmd) {
    struct Entry {
        models::ClipId clip;
        models::TrackId to;
        models::TrackId from;
        std::int64_t start = 0;
    };
    const models::Timeline& timeline = ctx.engine.project().timeline;
    std::vector<Entry> entries;
    for (const command::ClipMove& move : cmd.moves) {
        const auto clip = parse_id<models::ClipId>(move.clip_id);
        if (!clip) {
            log()->error("group move ignored: unparsable clip id clip={}", move.clip_id);
            return;
        }
        const auto to = parse_id<models::TrackId>(move.track_id);
        if (!to) {
            log()->error("group move ignored: unparsable track id track={}", move.track_id);
            return;
        }
        const auto from = timeline.track_of_clip(*clip);
        if (!from) {
            log()->error("group move ignored: clip not on the timeline clip_id={}", clip->value);
            return;
        }
        entries.push_back({*clip, *to, *from, std::max<std::int64_t>(move.start_tick, 0)});
    }
    if (entries.empty()) {
        return;
    }

    // Every clip is first set down past the end of the timeline, so clips of the group that trade
    // places never meet on the way.
    std::int64_t parking = 0;
    for (const models::TrackId lane : timeline.order) {
        if (const models::Track* track = timeline.track(lane)) {
            parking = std::max(parking, static_cast<std::int64_t>(std::min<models::Int128>(
                                            track->end_tick(), std::numeric_limits<std::int64_t>::max())));
        }
    }
    ctx.engine.begin_history_group();
    for (const Entry& entry : entries) {
        const models::Clip* clip = ctx.engine.project().timeline.clip(entry.clip);
        const std::int64_t length = clip != nullptr ? clip->timeline.duration.value : 1;
        if (auto moved =
                apply_edit(ctx.engine, engine::cmd::MoveClip{entry.clip, entry.to, at_tick(ctx.engine, parking)});
            !moved) {
            log()->error("group move failed parking: {} clip_id={} to_track={}", moved.error(), entry.clip.value,
                         entry.to.value);
            (void)ctx.engine.rollback_history_group();
            publish(ctx);
            return;
        }
        parking += length;
    }
    for (const Entry& entry : entries) {
        if (auto moved =
                apply_edit(ctx.engine, engine::cmd::MoveClip{entry.clip, entry.to, at_tick(ctx.engine, entry.start)});
            !moved) {
            log()->error("group move failed landing: {} clip_id={} to_track={} start_tick={}", moved.error(),
                         entry.clip.value, entry.to.value, entry.start);
            (void)ctx.engine.rollback_history_group();
            publish(ctx);
            return;
        }
    }
    std::vector<models::TrackId> lanes;
    for (const Entry& entry : entries) {
        lanes.push_back(entry.from);
    }
    remove_emptied(ctx, std::move(lanes));
    ctx.engine.end_history_group();
    log()->info("moved clip group count={}", entries.size());
    publish(ctx);
}

void close_main_track_gaps(WorkerContext& ctx) {
    const auto main = ctx.engine.project().timeline.main_track();
    if (!main) {
        return;
    }
    struct Noted {
        std::int64_t start = 0;
        std::int64_t duration = 0;
    };
    std::vector<Noted> noted;
    for (const models::Clip* clip : ctx.engine.project().timeline.track(*main)->clips_sorted()) {
        noted.push_back({clip->timeline.start.value, clip->timeline.duration.value});
    }
    ctx.engine.begin_history_group();
    std::int64_t packed = 0;
    std::int64_t shift = 0;
    for (const Noted& clip : noted) {
        const std::int64_t current = clip.start - shift;
        if (current > packed) {
            engine::cmd::ShiftClips command{*main, at_tick(ctx.engine, current), at_tick(ctx.engine, packed - current)};
            if (auto shifted = apply_edit(ctx.engine, std::move(command)); !shifted) {
                log()->error("magnet pack failed: {} track={}", shifted.error(), main->value);
                (void)ctx.engine.rollback_history_group();
                publish(ctx);
                return;
            }
            shift = clip.start - packed;
        }
        packed += clip.duration;
    }
    ctx.engine.end_history_group();
    publish(ctx);
}

void reverse_clip(WorkerContext& ctx, command::ReverseClip&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("reverse ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    const models::Clip* found = ctx.engine.project().timeline.clip(*clip);
    if (found == nullptr) {
        log()->error("reverse ignored: clip not on the timeline clip_id={}", clip->value);
        return;
    }
    if (!found->is_media()) {
        log()->error("reverse ignored: generated clip clip_id={}", clip->value);
        return;
    }
    clip_retime::set_clip_speed(
        ctx, command::SetClipSpeed{cmd.clip_id, found->speed.num, found->speed.den, !found->reversed});
}

void unlink_clips(WorkerContext& ctx, command::UnlinkClips&& cmd) {
    const models::Timeline& timeline = ctx.engine.project().timeline;
    std::vector<std::uint64_t> groups;
    for (const std::string& text : cmd.clip_ids) {
        const auto clip = parse_id<models::ClipId>(text);
        const models::Clip* found = clip ? timeline.clip(*clip) : nullptr;
        if (found != nullptr && found->link && std::find(groups.begin(), groups.end(), *found->link) == groups.end()) {
            groups.push_back(*found->link);
        }
    }
    if (groups.empty()) {
        log()->info("unlink ignored: selection has no linked clips");
        return;
    }
    std::vector<models::ClipId> members;
    for (const models::TrackId lane : timeline.order) {
        if (const models::Track* track = timeline.track(lane)) {
            for (const models::Clip* clip : track->clips_sorted()) {
                if (clip->link && std::find(groups.begin(), groups.end(), *clip->link) != groups.end()) {
                    members.push_back(clip->id);
                }
            }
        }
    }
    ctx.engine.begin_history_group();
    for (const models::ClipId member : members) {
        if (auto linked = apply_edit(ctx.engine, engine::cmd::LinkClips{{member}}); !linked) {
            log()->error("unlink failed: {} member={}", linked.error(), member.value);
            (void)ctx.engine.rollback_history_group();
            publish(ctx);
            return;
        }
    }
    ctx.engine.end_history_group();
    log()->info("unlinked clip groups groups={} members={}", groups.size(), members.size());
    publish(ctx);
}

void extract_audio(WorkerContext& ctx, command::ExtractAudio&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("extract audio ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    auto applied = ctx.engine.apply(engine::cmd::ExtractAudio{*clip, std::nullopt});
    if (!applied) {
        log()->info("extract audio ignored: {} clip_id={}", applied.error().message(), clip->value);
        return;
    }
    const engine::EngineChange* change = applied->change();
    const auto* audio = change != nullptr && change->kind == engine::EngineChange::Kind::Created
                            ? std::get_if<models::ClipId>(&change->target)
                            : nullptr;
    if (audio == nullptr) {
        log()->info("extract audio ignored: unexpected extract-audio outcome: {} clip_id={}",
                    engine::to_string(*applied), clip->value);
        return;
    }
    log()->info("extracted audio onto audio lane clip_id={} audio_clip={}", clip->value, audio->value);
    publish(ctx);
}

void history_step(WorkerContext& ctx, bool redo) {
    auto stepped = redo ? ctx.engine.redo() : ctx.engine.undo();
    if (!stepped) {
        // The engine has logged the failure and cleared its history; the user sees the result.
        log()->info("history step redo={} stepped=false error={}", redo, stepped.error().message());
    } else {
        log()->info("history step redo={} stepped={}", redo, *stepped == engine::HistoryStep::Applied);
    }
    publish(ctx);
}

}  // namespace morvane::desktop::clipboard
