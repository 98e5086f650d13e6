#include "morvane/core/log.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace morvane::desktop::timeline_ops {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::timeline_ops"); }

using Step = std::expected<void, std::string>;

void roll_back_and_publish(WorkerContext& ctx) {
    (void)ctx.engine.rollback_history_group();
    publish::publish_projection(ctx.engine, ctx.link);
}

Step shift(WorkerContext& ctx, models::TrackId track, std::int64_t at, std::int64_t delta) {
    return edit_helpers::apply_edit(ctx.engine, engine::cmd::ShiftClips{track, edit_helpers::at_tick(ctx.engine, at),
                                                                        edit_helpers::at_tick(ctx.engine, delta)});
}

Step move_to(WorkerContext& ctx, models::ClipId clip, models::TrackId track, std::int64_t start) {
    return edit_helpers::apply_edit(ctx.engine,
                                    engine::cmd::MoveClip{clip, track, edit_helpers::at_tick(ctx.engine, start)});
}

Step trim_to(WorkerContext& ctx, models::ClipId clip, std::int64_t start, std::int64_t duration) {
    return edit_helpers::apply_edit(
        ctx.engine, engine::cmd::TrimClip{
                        clip, {edit_helpers::at_tick(ctx.engine, start), edit_helpers::at_tick(ctx.engine, duration)}});
}

// The clip removed from its lane and put back at `start` on `target`, the clips after the place
// it left and after the place it takes moving to make room.
Step insert_move(WorkerContext& ctx, models::ClipId clip, models::TrackId source, models::TrackId target,
                 std::int64_t start) {
    const models::Clip* found = ctx.engine.project().timeline.clip(clip);
    if (found == nullptr) {
        return std::unexpected("clip not on the timeline");
    }
    const std::int64_t old_start = found->timeline.start.value;
    const std::int64_t duration = found->timeline.duration.value;
    if (target != source) {
        if (auto step = shift(ctx, target, start, duration); !step) return step;
        if (auto step = move_to(ctx, clip, target, start); !step) return step;
        edit_helpers::remove_track_if_empty(ctx.engine, source);
        return {};
    }
    const models::Track* lane = ctx.engine.project().timeline.track(source);
    if (lane == nullptr) {
        return std::unexpected("main lane missing");
    }
    const auto end = static_cast<std::int64_t>(lane->end_tick());
    if (auto step = move_to(ctx, clip, source, end); !step) return step;
    if (auto step = shift(ctx, source, old_start, -duration); !step) return step;
    if (auto step = shift(ctx, source, start, duration); !step) return step;
    return move_to(ctx, clip, source, start);
}

struct TrimEntry {
    models::ClipId clip;
    std::int64_t start = 0;
    std::int64_t duration = 1;
};

// A trim that keeps the clip's place and lets the clips after it follow its change of length.
Step ripple_trim(WorkerContext& ctx, const TrimEntry& entry) {
    const models::Timeline& timeline = ctx.engine.project().timeline;
    const models::Clip* clip = timeline.clip(entry.clip);
    if (clip == nullptr) {
        return std::unexpected("clip is not on the timeline");
    }
    const auto lane = timeline.track_of_clip(entry.clip);
    if (!lane) {
        return std::unexpected("clip has no track");
    }
    const std::int64_t old_start = clip->timeline.start.value;
    const std::int64_t old_duration = clip->timeline.duration.value;
    const std::int64_t grow = entry.duration - old_duration;
    if (entry.start == old_start) {
        if (grow > 0) {
            if (auto step = shift(ctx, *lane, old_start + old_duration, grow); !step) return step;
            return trim_to(ctx, entry.clip, entry.start, entry.duration);
        }
        if (auto step = trim_to(ctx, entry.clip, entry.start, entry.duration); !step) return step;
        return grow < 0 ? shift(ctx, *lane, old_start + old_duration, grow) : Step{};
    }
    if (grow > 0) {
        if (auto step = shift(ctx, *lane, old_start, grow); !step) return step;
        return trim_to(ctx, entry.clip, old_start, entry.duration);
    }
    if (auto step = trim_to(ctx, entry.clip, entry.start, entry.duration); !step) return step;
    return shift(ctx, *lane, entry.start, old_start - entry.start);
}

}  // namespace

void move_clip(WorkerContext& ctx, command::MoveClip&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("move ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    const models::Timeline& timeline = ctx.engine.project().timeline;
    const auto source = timeline.track_of_clip(*clip);
    if (!source) {
        log()->error("move ignored: clip not on the timeline clip_id={}", clip->value);
        return;
    }
    const models::Track* source_track = timeline.track(*source);
    const models::Clip* moved = timeline.clip(*clip);
    if (source_track == nullptr || moved == nullptr) {
        throw std::logic_error("track_of returned an existing track holding a placed clip");
    }
    const models::TrackKind kind = source_track->kind;
    const std::int64_t old_start = moved->timeline.start.value;
    const std::int64_t duration = moved->timeline.duration.value;
    const bool magnet = ctx.magnet && timeline.main_track() == source;
    const std::int64_t start = std::max<std::int64_t>(cmd.start_tick, 0);
    const auto named = parse_id<models::TrackId>(cmd.to_track);

    if (cmd.insert) {
        if (!named) {
            log()->error("insert-move ignored: unparsable track id clip_id={} track={}", clip->value, cmd.to_track);
            return;
        }
        ctx.engine.begin_history_group();
        if (auto moved_in = insert_move(ctx, *clip, *source, *named, start); !moved_in) {
            log()->error("insert move failed: {} clip_id={} to_track={} start_tick={}", moved_in.error(), clip->value,
                         named->value, start);
            roll_back_and_publish(ctx);
            return;
        }
        ctx.engine.end_history_group();
        log()->info("ripple-inserted moved clip clip_id={} to_track={} start_tick={}", clip->value, named->value,
                    start);
        publish::publish_projection(ctx.engine, ctx.link);
        return;
    }

    ctx.engine.begin_history_group();
    models::TrackId target;
    if (named) {
        target = *named;
    } else {
        auto created = edit_helpers::add_track(ctx.engine, kind,
                                               static_cast<std::size_t>(std::max<std::int64_t>(cmd.desired_row, 0)));
        if (!created) {
            log()->error("move failed creating {} track: {} clip_id={}", models::to_string(kind), created.error(),
                         clip->value);
            (void)ctx.engine.rollback_history_group();
            return;
        }
        target = *created;
    }
    auto applied = ctx.engine.apply(engine::cmd::MoveClip{*clip, target, edit_helpers::at_tick(ctx.engine, start)});
    if (!applied) {
        log()->error("move clip failed: {} clip_id={} to_track={} start_tick={}", applied.error().message(),
                     clip->value, target.value, start);
        roll_back_and_publish(ctx);
        return;
    }
    const engine::EngineChange* change = applied->change();
    if (change == nullptr || change->kind != engine::EngineChange::Kind::Updated) {
        log()->error("unexpected move-clip outcome: {} clip_id={}", engine::to_string(*applied), clip->value);
        roll_back_and_publish(ctx);
        return;
    }
    if (target != *source) {
        if (magnet) {
            if (auto closed = shift(ctx, *source, old_start, -duration); !closed) {
                log()->error("move failed closing main-lane gap: {} clip_id={}", closed.error(), clip->value);
                roll_back_and_publish(ctx);
                return;
            }
        }
        edit_helpers::remove_track_if_empty(ctx.engine, *source);
    }
    ctx.engine.end_history_group();
    log()->info("moved clip clip_id={} to_track={} start_tick={}", clip->value, target.value, cmd.start_tick);
    publish::publish_projection(ctx.engine, ctx.link);
}

void trim_clip(WorkerContext& ctx, command::TrimClip&& cmd) {
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("trim ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    const models::Timeline& timeline = ctx.engine.project().timeline;
    const models::Clip* trimmed = timeline.clip(*clip);
    if (trimmed == nullptr) {
        log()->error("trim ignored: clip not on the timeline clip_id={}", clip->value);
        return;
    }
    const std::int64_t start = std::max<std::int64_t>(cmd.start_tick, 0);
    const std::int64_t duration = std::max<std::int64_t>(cmd.duration_ticks, 1);
    const std::int64_t start_delta = start - trimmed->timeline.start.value;
    const std::int64_t duration_delta = duration - trimmed->timeline.duration.value;
    std::vector<TrimEntry> entries{{*clip, start, duration}};
    if (ctx.linkage) {
        for (const models::ClipId partner : edit_helpers::linked_group_of(timeline, *clip)) {
            const models::Clip* other = timeline.clip(partner);
            if (partner == *clip || other == nullptr) {
                continue;
            }
            entries.push_back({partner, other->timeline.start.value + start_delta,
                               std::max<std::int64_t>(other->timeline.duration.value + duration_delta, 1)});
        }
    }
    const auto main = timeline.main_track();
    const bool ripple = ctx.magnet && main && std::ranges::any_of(entries, [&](const TrimEntry& entry) {
                            return timeline.track_of_clip(entry.clip) == main;
                        });
    ctx.engine.begin_history_group();
    for (const TrimEntry& entry : entries) {
        // A partner's start follows the named clip's unclamped; the timeline has nothing before 0.
        const Step step = entry.start < 0 ? Step{std::unexpected("clip would start before the timeline")}
                          : ripple        ? ripple_trim(ctx, entry)
                                          : trim_to(ctx, entry.clip, entry.start, entry.duration);
        if (!step) {
            (void)ctx.engine.rollback_history_group();
            log()->error("trim clip failed: clip {}: {} clip_id={}", entry.clip.value, step.error(), clip->value);
            publish::publish_projection(ctx.engine, ctx.link);
            return;
        }
    }
    ctx.engine.end_history_group();
    log()->info("trimmed clip clip_id={} start_tick={} duration_ticks={} linkage={} ripple={}", clip->value,
                cmd.start_tick, cmd.duration_ticks, ctx.linkage, ripple);
    publish::publish_projection(ctx.engine, ctx.link);
}

std::optional<models::Generator> resized_generator(WorkerContext& ctx, const std::string& clip_id, float width,
                                                   float height) {
    if (!std::isfinite(width) || !std::isfinite(height)) {
        return std::nullopt;
    }
    const auto clip = parse_id<models::ClipId>(clip_id);
    const models::Clip* found = clip ? ctx.engine.project().timeline.clip(*clip) : nullptr;
    const models::Generator* generator = found != nullptr ? found->content.generated() : nullptr;
    const auto* shape = generator != nullptr ? generator->get_if<models::Generator::Shape>() : nullptr;
    if (shape == nullptr) {
        return std::nullopt;
    }
    models::Generator::Shape resized = *shape;
    resized.width = models::ScalarParam::constant(std::max(width, 1.0f));
    resized.height = models::ScalarParam::constant(std::max(height, 1.0f));
    return models::Generator{std::move(resized)};
}

void set_generator(WorkerContext& ctx, command::SetGenerator&& cmd) {
    ctx.engine.set_preview_override(std::nullopt);
    const auto clip = parse_id<models::ClipId>(cmd.clip_id);
    if (!clip) {
        log()->error("set-generator ignored: unparsable clip id clip={}", cmd.clip_id);
        return;
    }
    if (auto set = ctx.engine.apply(engine::cmd::SetGenerator{*clip, std::move(cmd.generator)}); !set) {
        log()->error("set generator failed: {} clip_id={}", set.error().message(), clip->value);
        return;
    }
    log()->info("updated generated clip content clip_id={}", clip->value);
    publish::publish_projection(ctx.engine, ctx.link);
}

void set_track_flag(WorkerContext& ctx, command::SetTrackFlag&& cmd) {
    const auto track = parse_id<models::TrackId>(cmd.track_id);
    if (!track) {
        log()->error("set-track-flag ignored: unparsable track id track={}", cmd.track_id);
        return;
    }
    auto edit = [&]() -> std::optional<engine::EditCommand> {
        switch (cmd.flag) {
            case 0: return engine::EditCommand{engine::cmd::SetTrackEnabled{*track, cmd.value}};
            case 1: return engine::EditCommand{engine::cmd::SetTrackMuted{*track, cmd.value}};
            case 2: return engine::EditCommand{engine::cmd::SetTrackLocked{*track, cmd.value}};
            case 3: return engine::EditCommand{engine::cmd::SetTrackDuckSource{*track, cmd.value}};
            default: return std::nullopt;
        }
    }();
    if (!edit) {
        log()->error("set-track-flag ignored: unknown switch {} track_id={}", cmd.flag, track->value);
        return;
    }
    auto applied = ctx.engine.apply(std::move(*edit));
    if (!applied) {
        log()->error("set track flag failed: {} track_id={}", applied.error().message(), track->value);
        return;
    }
    const engine::EngineChange* change = applied->change();
    if (change == nullptr || change->kind != engine::EngineChange::Kind::UpdatedTrack) {
        log()->error("unexpected set-track-flag outcome: {} track_id={}", engine::to_string(*applied), track->value);
        return;
    }
    log()->info("set track flag track_id={} value={}", track->value, cmd.value);
    publish::publish_projection(ctx.engine, ctx.link);
}

}  // namespace morvane::desktop::timeline_ops
