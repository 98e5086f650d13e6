#include "morvane/core/log.hpp"
#include "morvane/models/looks.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <algorithm>
#include <stdexcept>

namespace morvane::desktop::clip_place {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::clip_place"); }

models::TrackKind generated_lane_kind(const models::Generator& generator) {
    using models::TrackKind;
    switch (generator.value.index()) {
        case 0: return TrackKind::Text;
        case 5: return TrackKind::Effect;
        case 6: return TrackKind::Filter;
        case 7: return TrackKind::Adjustment;
        default: return TrackKind::Sticker;  // solid colour, shape, sticker, animation
    }
}

// The lane the id names when it exists and has exactly the kind.
std::optional<models::TrackId> lane_of_kind(const models::Timeline& timeline, const std::string& track_id,
                                            models::TrackKind kind) {
    const auto id = parse_id<models::TrackId>(track_id);
    if (!id) {
        return std::nullopt;
    }
    const models::Track* track = timeline.track(*id);
    if (track == nullptr || track->kind != kind) {
        return std::nullopt;
    }
    return *id;
}

const models::Track& existing_lane(const engine::Engine& engine, models::TrackId id) {
    const models::Track* track = engine.project().timeline.track(id);
    if (track == nullptr) {
        throw std::logic_error("lane_of_kind returned an existing track");
    }
    return *track;
}

std::optional<models::ClipId> created_clip(const engine::ApplyOutcome& outcome) {
    return edit_helpers::created_id<models::ClipId>(outcome, engine::EngineChange::Kind::Created);
}

void roll_back_and_publish(WorkerContext& ctx) {
    (void)ctx.engine.rollback_history_group();
    publish::publish_projection(ctx.engine, ctx.link);
}

std::optional<models::AnimationSlot> animation_slot(std::string_view text) {
    if (text == "in") return models::AnimationSlot::In;
    if (text == "out") return models::AnimationSlot::Out;
    if (text == "combo") return models::AnimationSlot::Combo;
    return std::nullopt;
}

}  // namespace

void drop_media(WorkerContext& ctx, command::DropMedia&& cmd) {
    const auto media_id = parse_id<models::MediaId>(cmd.media_id);
    if (!media_id) {
        log()->error("drop ignored: unparsable media id media={}", cmd.media_id);
        return;
    }
    const auto found = ctx.engine.project().media_pool.find(*media_id);
    if (found == ctx.engine.project().media_pool.end()) {
        log()->error("drop ignored: media not in pool media_id={}", media_id->value);
        return;
    }
    const models::MediaSource media = found->second;
    const models::Rational rate = ctx.engine.project().timeline.frame_rate;
    const std::int64_t desired = std::max<std::int64_t>(cmd.start_tick, 0);
    const models::TrackKind kind = edit_helpers::media_lane_kind(media);
    const std::int64_t length = edit_helpers::media_length(media, rate);
    const models::TimeRange source = edit_helpers::whole_source(media);

    if (kind == models::TrackKind::Video && cmd.insert) {
        if (const auto lane = lane_of_kind(ctx.engine.project().timeline, cmd.track_id, kind)) {
            ctx.engine.begin_history_group();
            auto inserted = ctx.engine.apply(engine::cmd::RippleInsert{*lane, *media_id, source, {desired, rate}});
            if (!inserted) {
                log()->error("ripple insert failed: {} media_id={} lane={} start_tick={}", inserted.error().message(),
                             media_id->value, lane->value, desired);
                roll_back_and_publish(ctx);
                return;
            }
            const auto clip = created_clip(*inserted);
            if (!clip) {
                log()->error("unexpected ripple-insert outcome: {} media_id={}", engine::to_string(*inserted),
                             media_id->value);
                roll_back_and_publish(ctx);
                return;
            }
            ctx.engine.end_history_group();
            log()->info("ripple-inserted clip from library drop clip={} lane={} media_id={} at={}", clip->value,
                        lane->value, media_id->value, desired);
            publish::publish_projection(ctx.engine, ctx.link);
            return;
        }
    }

    ctx.engine.begin_history_group();
    const models::Timeline& timeline = ctx.engine.project().timeline;
    std::optional<models::TrackId> lane = lane_of_kind(timeline, cmd.track_id, kind);
    if (!lane && kind == models::TrackKind::Video) {
        if (const auto main = timeline.main_track(); main && timeline.track(*main)->clips.empty()) {
            lane = main;
        }
    }
    std::int64_t start = desired;
    if (lane) {
        start = edit_helpers::first_fit(existing_lane(ctx.engine, *lane), desired, length);
    } else {
        auto created = edit_helpers::add_track(ctx.engine, kind,
                                               static_cast<std::size_t>(std::max<std::int64_t>(cmd.desired_row, 0)));
        if (!created) {
            log()->error("drop failed creating {} track: {} media_id={}", models::to_string(kind), created.error(),
                         media_id->value);
            (void)ctx.engine.rollback_history_group();
            return;
        }
        lane = *created;
    }
    auto added = ctx.engine.apply(engine::cmd::AddClip{*lane, *media_id, source, {start, rate}});
    if (!added) {
        log()->error("add clip failed: {} media_id={} track_id={} start_tick={}", added.error().message(),
                     media_id->value, lane->value, start);
        roll_back_and_publish(ctx);
        return;
    }
    const auto clip = created_clip(*added);
    if (!clip) {
        log()->error("unexpected add-clip outcome: {} media_id={}", engine::to_string(*added), media_id->value);
        roll_back_and_publish(ctx);
        return;
    }
    ctx.engine.end_history_group();
    log()->info("added clip from library drop clip={} track_id={} media_id={} start_tick={} desired={}", clip->value,
                lane->value, media_id->value, start, desired);
    publish::publish_projection(ctx.engine, ctx.link);
}

void drop_generated(WorkerContext& ctx, command::DropGenerated&& cmd) {
    const models::TrackKind kind = generated_lane_kind(cmd.generator);
    std::int64_t start = std::max<std::int64_t>(cmd.start_tick, 0);
    const std::int64_t duration = std::max<std::int64_t>(cmd.duration, 1);
    ctx.engine.begin_history_group();
    std::optional<models::TrackId> lane = lane_of_kind(ctx.engine.project().timeline, cmd.track_id, kind);
    if (lane) {
        start = edit_helpers::first_fit(existing_lane(ctx.engine, *lane), start, duration);
    } else {
        auto created = edit_helpers::add_track(ctx.engine, kind,
                                               static_cast<std::size_t>(std::max<std::int64_t>(cmd.desired_row, 0)));
        if (!created) {
            log()->error("generated drop failed creating {} track: {} generator={}", models::to_string(kind),
                         created.error(), models::to_string(kind));
            (void)ctx.engine.rollback_history_group();
            return;
        }
        lane = *created;
    }
    auto clip =
        edit_helpers::add_clip(ctx.engine, *lane, models::ClipSource{std::move(cmd.generator)}, duration, start);
    if (!clip) {
        log()->error("add generated clip failed: {} track_id={} start_tick={}", clip.error(), lane->value, start);
        roll_back_and_publish(ctx);
        return;
    }
    if (cmd.effect_id) {
        if (auto added = ctx.engine.apply(engine::cmd::AddEffect{*clip, *cmd.effect_id}); !added) {
            log()->error("effect drop failed adding effect: {} clip={} effect_id={}", added.error().message(),
                         clip->value, *cmd.effect_id);
            roll_back_and_publish(ctx);
            return;
        }
    }
    for (const auto& [slot_text, animation_id] : cmd.animations) {
        const auto slot = animation_slot(slot_text);
        if (!slot) {
            log()->warn("preset animation skipped: unknown slot slot={}", slot_text);
            continue;
        }
        if (models::AnimationPreset::find(animation_id) == nullptr) {
            log()->warn("preset animation skipped: unknown catalog id animation_id={}", animation_id);
            continue;
        }
        auto set = ctx.engine.apply(engine::cmd::SetClipAnimation{*clip, *slot, models::AnimationRef{animation_id}});
        if (!set) {
            log()->warn("preset animation skipped: {} clip={} animation_id={}", set.error().message(), clip->value,
                        animation_id);
        }
    }
    ctx.engine.end_history_group();
    log()->info("added generated clip from drop clip={} track_id={} start_tick={}", clip->value, lane->value, start);
    publish::publish_projection(ctx.engine, ctx.link);
}

void commit_project_name(WorkerContext& ctx, command::CommitProjectName&& cmd) {
    if (cmd.name == ctx.engine.project().name) {
        return;
    }
    if (auto renamed = ctx.engine.apply(engine::cmd::SetProjectName{std::move(cmd.name)}); !renamed) {
        log()->error("project rename failed: {}", renamed.error().message());
        return;
    }
    publish::publish_projection(ctx.engine, ctx.link);
}

}  // namespace morvane::desktop::clip_place
