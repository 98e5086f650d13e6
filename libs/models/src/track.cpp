#include "morvane/models/track.hpp"

#include <algorithm>
#include <limits>

namespace morvane::models {
namespace {

std::unexpected<ModelError> mismatch(Rational expected, Rational received) {
    return std::unexpected(ModelError(ModelError::RateMismatch{expected, received}));
}

}  // namespace

bool accepts_generator(TrackKind kind, const ClipSource& content) noexcept {
    const Generator* generated = content.generated();
    if (generated == nullptr) {
        return kind == TrackKind::Video || kind == TrackKind::Audio;
    }
    const auto& value = generated->value;
    switch (kind) {
        case TrackKind::Video:
        case TrackKind::Audio: return false;
        case TrackKind::Text: return std::holds_alternative<Generator::Text>(value);
        case TrackKind::Sticker:
            return std::holds_alternative<Generator::SolidColor>(value) ||
                   std::holds_alternative<Generator::Shape>(value) ||
                   std::holds_alternative<Generator::Sticker>(value) ||
                   std::holds_alternative<Generator::Lottie>(value);
        case TrackKind::Effect: return std::holds_alternative<Generator::Effect>(value);
        case TrackKind::Filter: return std::holds_alternative<Generator::Filter>(value);
        case TrackKind::Adjustment: return std::holds_alternative<Generator::Adjustment>(value);
    }
    return false;
}

Transition Transition::make(ClipId left, ClipId right, std::string transition_id, std::int64_t duration) {
    return Transition{left, right, std::move(transition_id), std::max<std::int64_t>(duration, 1)};
}

Track Track::make(TrackId id, TrackKind kind, std::string name) {
    Track track;
    track.id = id;
    track.kind = kind;
    track.name = std::move(name);
    return track;
}

const Clip* Track::clip(ClipId clip_id) const {
    const auto it = clips.find(clip_id);
    return it == clips.end() ? nullptr : &it->second;
}

Clip* Track::clip(ClipId clip_id) {
    const auto it = clips.find(clip_id);
    if (it == clips.end()) {
        return nullptr;
    }
    touch(clip_id);
    return &it->second;
}

namespace {

void index_slot(PlacementIndex& index, const Clip& clip) {
    const PlacementIndex::Slot slot{clip.timeline.start.value, clip.timeline.duration.value, clip.timeline.start.rate};
    index.by_start.emplace(slot.start, clip.id);
    index.durations.insert(slot.duration);
    ++index.rates[{slot.rate.num, slot.rate.den}];
    index.empty_clips += slot.duration < 1 ? 1 : 0;
    index.slots.insert_or_assign(clip.id, slot);
}

void unindex_slot(PlacementIndex& index, ClipId id) {
    const auto found = index.slots.find(id);
    if (found == index.slots.end()) {
        return;
    }
    const PlacementIndex::Slot& slot = found->second;
    index.by_start.erase({slot.start, id});
    index.durations.erase(index.durations.find(slot.duration));
    const auto rate = index.rates.find({slot.rate.num, slot.rate.den});
    if (--rate->second == 0) {
        index.rates.erase(rate);
    }
    index.empty_clips -= slot.duration < 1 ? 1 : 0;
    index.slots.erase(found);
}

// Beyond this many suspects a query scans the lane as before.
constexpr std::size_t kMostSuspects = 64;

}  // namespace

void Track::settle_placement() {
    PlacementIndex& index = placement;
    if (!index.built) {
        index = PlacementIndex{};
        for (const auto& [clip_id, clip] : clips) {
            index_slot(index, clip);
        }
        index.built = true;
        return;
    }
    for (const ClipId clip_id : index.suspects) {
        unindex_slot(index, clip_id);
        if (const auto live = clips.find(clip_id); live != clips.end()) {
            index_slot(index, live->second);
        }
    }
    index.suspects.clear();
    if (index.slots.size() != clips.size()) {
        // The map changed behind the index's back (a clip put in or taken out directly).
        index.built = false;
        settle_placement();
    }
}

void Track::touch(ClipId clip_id) {
    if (placement.built) {
        if (placement.suspects.size() >= 4 * kMostSuspects) {
            // Reindexing the lane at its next settle is cheaper than a list without end.
            placement = PlacementIndex{};
        } else {
            placement.suspects.push_back(clip_id);
        }
    }
    if (!watch.checked) {
        return;  // the next check looks at every transition anyway
    }
    // A long run of edits without a check would grow the list without end; checking the whole
    // lane once is cheaper than that.
    constexpr std::size_t kMostTouched = 4096;
    if (watch.touched.size() >= kMostTouched) {
        watch.touched.clear();
        watch.checked = false;
        return;
    }
    watch.touched.push_back(clip_id);
}

std::vector<const Clip*> Track::clips_sorted() const {
    std::vector<const Clip*> sorted;
    sorted.reserve(clips.size());
    for (const auto& [clip_id, clip] : clips) {
        sorted.push_back(&clip);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Clip* a, const Clip* b) {
        if (a->timeline.start.value != b->timeline.start.value) {
            return a->timeline.start.value < b->timeline.start.value;
        }
        return a->id < b->id;
    });
    return sorted;
}

Int128 Track::end_tick() const noexcept {
    Int128 end = 0;
    bool any = false;
    for (const auto& [clip_id, clip] : clips) {
        const Int128 clip_end = clip.timeline.end_tick();
        end = any ? std::max(end, clip_end) : clip_end;
        any = true;
    }
    return end;
}

bool Track::clips_abut(ClipId left, ClipId right) const {
    const Clip* a = clip(left);
    const Clip* b = clip(right);
    return a != nullptr && b != nullptr && a->timeline.end_tick() == b->timeline.start.value;
}

std::expected<bool, ModelError> Track::check_overlap(const TimeRange& span, std::optional<ClipId> ignore) const {
    // With every clip at the span's rate and none empty, the answer is whether any clip
    // overlaps; the index finds the only clips that can, those starting within the longest
    // duration before the span's end. Anything else takes the scan below, in id order.
    const PlacementIndex& index = placement;
    const bool indexed =
        index.built && index.slots.size() == clips.size() && index.suspects.size() <= kMostSuspects &&
        index.empty_clips == 0 &&
        (index.rates.empty() || (index.rates.size() == 1 &&
                                 index.rates.begin()->first == std::pair{span.start.rate.num, span.start.rate.den}));
    const auto suspect = [&](ClipId clip_id) {
        return std::find(index.suspects.begin(), index.suspects.end(), clip_id) != index.suspects.end();
    };
    if (indexed) {
        bool regular = true;
        bool overlap = false;
        for (const ClipId clip_id : index.suspects) {
            const Clip* live = clip(clip_id);
            if (live == nullptr || (ignore && clip_id == *ignore)) {
                continue;
            }
            if (live->timeline.start.rate != span.start.rate || live->timeline.is_empty()) {
                regular = false;
                break;
            }
            overlap = overlap || (!span.is_empty() && live->timeline.overlaps(span));
        }
        if (regular) {
            if (overlap || span.is_empty() || index.by_start.empty()) {
                return overlap;
            }
            const Int128 span_end = span.end_tick();
            const Int128 reach = static_cast<Int128>(span.start.value) - *index.durations.rbegin();
            auto it = span_end > std::numeric_limits<std::int64_t>::max()
                          ? index.by_start.end()
                          : index.by_start.lower_bound({static_cast<std::int64_t>(span_end), ClipId{0}});
            while (it != index.by_start.begin()) {
                --it;
                if (static_cast<Int128>(it->first) <= reach) {
                    break;
                }
                if ((ignore && it->second == *ignore) || suspect(it->second)) {
                    continue;
                }
                const PlacementIndex::Slot& slot = index.slots.at(it->second);
                if (static_cast<Int128>(slot.start) + slot.duration > span.start.value) {
                    return true;
                }
            }
            return false;
        }
    }
    for (const auto& [clip_id, clip] : clips) {
        if (ignore && clip.id == *ignore) {
            continue;
        }
        if (clip.timeline.start.rate != span.start.rate) {
            return mismatch(span.start.rate, clip.timeline.start.rate);
        }
        if (!span.is_empty() && clip.timeline.overlaps(span)) {
            return true;
        }
    }
    return false;
}

std::optional<Int128> Track::furthest_end_meeting(Int128 start, Int128 end) const {
    std::optional<Int128> furthest;
    const auto meet = [&](Int128 clip_start, Int128 clip_end) {
        if (clip_start < end && clip_end > start && (!furthest || clip_end > *furthest)) {
            furthest = clip_end;
        }
    };
    const PlacementIndex& index = placement;
    if (!index.built || index.slots.size() != clips.size() || index.suspects.size() > kMostSuspects ||
        index.empty_clips != 0) {
        for (const auto& [clip_id, clip] : clips) {
            meet(clip.timeline.start.value, clip.timeline.end_tick());
        }
        return furthest;
    }
    const auto suspect = [&](ClipId clip_id) {
        return std::find(index.suspects.begin(), index.suspects.end(), clip_id) != index.suspects.end();
    };
    for (const ClipId clip_id : index.suspects) {
        if (const Clip* live = clip(clip_id)) {
            meet(live->timeline.start.value, live->timeline.end_tick());
        }
    }
    if (index.by_start.empty()) {
        return furthest;
    }
    // Only clips starting within the longest duration before `start` can reach past it.
    const Int128 reach = start - *index.durations.rbegin();
    auto it = end > std::numeric_limits<std::int64_t>::max()
                  ? index.by_start.end()
                  : (end <= std::numeric_limits<std::int64_t>::min()
                         ? index.by_start.begin()
                         : index.by_start.lower_bound({static_cast<std::int64_t>(end), ClipId{0}}));
    while (it != index.by_start.begin()) {
        --it;
        if (static_cast<Int128>(it->first) <= reach) {
            break;
        }
        if (suspect(it->second)) {
            continue;
        }
        const PlacementIndex::Slot& slot = index.slots.at(it->second);
        meet(slot.start, static_cast<Int128>(slot.start) + slot.duration);
    }
    return furthest;
}

std::expected<const Clip*, ModelError> Track::clip_at(RationalTime t) const {
    for (const auto& [clip_id, clip] : clips) {
        if (clip.timeline.start.rate != t.rate) {
            return mismatch(t.rate, clip.timeline.start.rate);
        }
        if (clip.timeline.contains(t.value)) {
            return &clip;
        }
    }
    return nullptr;
}

const Transition* Track::transition_from(ClipId left) const {
    for (const Transition& transition : transitions) {
        if (transition.left == left) {
            return &transition;
        }
    }
    return nullptr;
}

void Track::upsert_transition(Transition transition) {
    touch(transition.left);
    touch(transition.right);
    for (Transition& existing : transitions) {
        if (existing.left == transition.left) {
            existing = std::move(transition);
            return;
        }
    }
    transitions.push_back(std::move(transition));
}

bool Track::prune_transitions() {
    std::vector<Transition> kept;
    for (const Transition& transition : transitions) {
        if (clips_abut(transition.left, transition.right)) {
            kept.push_back(transition);
        }
    }
    watch.touched.clear();
    watch.checked = true;
    if (kept.size() == transitions.size()) {
        return false;
    }
    transitions = std::move(kept);
    return true;
}

std::vector<std::pair<std::size_t, Transition>> Track::prune_watched_transitions() {
    std::vector<std::pair<std::size_t, Transition>> dropped;
    if (watch.checked && watch.touched.empty()) {
        return dropped;
    }
    std::vector<ClipId>& touched = watch.touched;
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    const auto suspect = [&](const Transition& t) {
        return !watch.checked || std::binary_search(touched.begin(), touched.end(), t.left) ||
               std::binary_search(touched.begin(), touched.end(), t.right);
    };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        if (suspect(transitions[i]) && !clips_abut(transitions[i].left, transitions[i].right)) {
            dropped.emplace_back(i, std::move(transitions[i]));
            continue;
        }
        if (kept != i) {
            transitions[kept] = std::move(transitions[i]);
        }
        ++kept;
    }
    transitions.resize(kept);
    touched.clear();
    watch.checked = true;
    return dropped;
}

}  // namespace morvane::models
