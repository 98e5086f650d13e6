// Ripple insert: open a hole of the inserted length at the start and place the media range in
// it. The placement is the only step that can fail after a change, and its failure closes the
// hole again.
#include <algorithm>

#include "action/composite.hpp"
#include "morvane/core/log.hpp"

namespace morvane::engine::action {

CreatedClip ripple_insert(ApplyContext& context, const cmd::RippleInsert& command) {
    models::Project& project = context.project;
    const models::Rational rate = project.timeline.frame_rate;
    // The length add_clip gives the clip: the source duration at the timeline rate, at least a tick.
    const std::int64_t length = std::max<std::int64_t>(command.source.duration.rescale(rate).value, 1);

    auto shifted = shift_clips(project, command.track, command.start, models::RationalTime{length, rate});
    if (!shifted) {
        return std::unexpected(std::move(shifted.error()));
    }
    auto placed = project.add_clip(command.track, command.media, command.source, command.start);
    if (!placed) {
        if (auto closed = apply_entry(std::move(*shifted), context); !closed) {
            core::logger("morvane_engine::action::edit::ripple_insert")
                ->error("ripple-insert rollback failed; hole left open track={}", models::to_string(command.track));
        }
        return fail(std::move(placed.error()));
    }
    std::vector<UndoEntryPtr> members;
    members.push_back(std::move(*shifted));
    members.push_back(remove_clip_record(*placed));
    return Created<models::ClipId>{*placed, std::make_unique<CompoundEntry>(std::move(members))};
}

}  // namespace morvane::engine::action
