// Transitions between abutting clips: the built-in kinds, the edits addressed by a left clip, and
// the snapshot, prune and restore the engine runs around edits that move, cut or remove clips.
#include "morvane/models/transitions.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "edit_support.hpp"

namespace morvane::models {

using edit::fail;
using edit::Result;

namespace {

constexpr std::array<TransitionKind, 8> kKinds{{
    {"crossfade", "Cross Fade"},
    {"dip_to_black", "Dip to Black"},
    {"dip_to_white", "Dip to White"},
    {"wipe_left", "Wipe Left"},
    {"wipe_right", "Wipe Right"},
    {"wipe_up", "Wipe Up"},
    {"wipe_down", "Wipe Down"},
    {"slide", "Slide"},
}};

constexpr std::int64_t kNewTransitionTicks = 24;

bool holds_transitions(TrackKind kind) {
    return kind == TrackKind::Video || kind == TrackKind::Text || kind == TrackKind::Sticker;
}

// The track holding the left clip; a clip the index names but no track holds is unknown too.
Result<Track*> track_of_left(Timeline& timeline, ClipId left) {
    const auto track_id = timeline.track_of_clip(left);
    Track* track = track_id ? timeline.track(*track_id) : nullptr;
    if (track == nullptr || track->clip(left) == nullptr) {
        return edit::unknown_clip(left);
    }
    return track;
}

// The transition at the left clip's right junction, as a position in its track's list.
struct Junction {
    std::vector<Transition>* list;
    std::vector<Transition>::iterator at;
};

Result<Junction> junction_of(Timeline& timeline, ClipId left) {
    const auto track = track_of_left(timeline, left);
    if (!track) {
        return fail(track.error());
    }
    auto& list = (*track)->transitions;
    const auto at = std::find_if(list.begin(), list.end(), [&](const Transition& t) { return t.left == left; });
    if (at == list.end()) {
        return edit::invalid("clip has no transition at its right junction");
    }
    return Junction{&list, at};
}

}  // namespace

namespace transitions {

const TransitionKind* builtin(std::string_view id) noexcept {
    for (const TransitionKind& kind : kKinds) {
        if (kind.id == id) {
            return &kind;
        }
    }
    return nullptr;
}

std::span<const TransitionKind> catalog() noexcept { return kKinds; }

}  // namespace transitions

std::expected<void, ModelError> Project::add_transition(ClipId left, std::string_view transition_id) {
    if (transitions::builtin(transition_id) == nullptr) {
        return edit::invalid("unknown transition '" + std::string(transition_id) + "'");
    }
    const auto track = track_of_left(timeline, left);
    if (!track) {
        return fail(track.error());
    }
    Track& lane = **track;
    if (!holds_transitions(lane.kind)) {
        return edit::invalid("transitions aren't supported on " + std::string(to_string(lane.kind)) + " lanes");
    }
    const Int128 junction = std::as_const(lane).clip(left)->timeline.end_tick();
    for (const auto& [candidate_id, candidate] : lane.clips) {
        if (candidate_id != left && candidate.timeline.start.value == junction) {
            lane.upsert_transition(
                Transition::make(left, candidate_id, std::string(transition_id), kNewTransitionTicks));
            return {};
        }
    }
    return edit::invalid("clip has no abutting clip to its right");
}

std::expected<void, ModelError> Project::remove_transition(ClipId left) {
    const auto junction = junction_of(timeline, left);
    if (!junction) {
        return fail(junction.error());
    }
    junction->list->erase(junction->at);
    return {};
}

std::expected<void, ModelError> Project::set_transition(ClipId left, std::int64_t duration) {
    const auto junction = junction_of(timeline, left);
    if (!junction) {
        return fail(junction.error());
    }
    junction->at->duration = std::max<std::int64_t>(duration, 1);
    return {};
}

bool Project::any_transitions() const {
    for (const TrackId track_id : timeline.order) {
        const Track* track = timeline.track(track_id);
        if (track != nullptr && !track->transitions.empty()) {
            return true;
        }
    }
    return false;
}

TransitionSnapshot Project::snapshot_transitions() const {
    TransitionSnapshot snapshot;
    for (const TrackId track_id : timeline.order) {
        if (const Track* track = timeline.track(track_id)) {
            snapshot.emplace_back(track_id, track->transitions);
        }
    }
    return snapshot;
}

void Project::restore_transitions(TransitionSnapshot snapshot) {
    for (auto& [track_id, list] : snapshot) {
        if (Track* track = timeline.track(track_id)) {
            track->transitions = std::move(list);
            track->watch = TransitionWatch{};
        }
    }
}

DroppedTransitions Project::prune_watched_transitions() {
    DroppedTransitions dropped;
    for (const TrackId track_id : timeline.order) {
        if (Track* track = timeline.track(track_id)) {
            for (auto& [position, transition] : track->prune_watched_transitions()) {
                dropped.push_back(DroppedTransition{track_id, position, std::move(transition)});
            }
        }
    }
    return dropped;
}

void Project::reinsert_transitions(const DroppedTransitions& dropped) {
    for (const DroppedTransition& entry : dropped) {
        if (Track* track = timeline.track(entry.track)) {
            auto& list = track->transitions;
            const std::size_t at = std::min(entry.position, list.size());
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), entry.transition);
            track->touch(entry.transition.left);
            track->touch(entry.transition.right);
        }
    }
}

void Project::drop_transitions(const DroppedTransitions& dropped) {
    for (auto entry = dropped.rbegin(); entry != dropped.rend(); ++entry) {
        if (Track* track = timeline.track(entry->track);
            track != nullptr && entry->position < track->transitions.size()) {
            track->transitions.erase(track->transitions.begin() + static_cast<std::ptrdiff_t>(entry->position));
        }
    }
}

void Project::forget_transition_checks() {
    for (auto& [track_id, track] : timeline.tracks) {
        track.watch = TransitionWatch{};
    }
}

bool Project::prune_transitions() {
    bool pruned = false;
    for (const TrackId track_id : timeline.order) {
        if (Track* track = timeline.track(track_id)) {
            pruned = track->prune_transitions() || pruned;
        }
    }
    return pruned;
}

}  // namespace morvane::models
