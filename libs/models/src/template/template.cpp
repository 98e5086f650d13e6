#include "morvane/models/template.hpp"

#include <algorithm>

#include "morvane/models/id_counters.hpp"

namespace morvane::models {
namespace {

// The fill slots in slot order: marker order, then clip id. Clips whose marker accepts audio
// only are never filled; tracks outside the lane order are not looked at.
std::vector<const Clip*> fill_slots(const Timeline& timeline) {
    std::vector<const Clip*> slots;
    slots.reserve(4);
    for (const TrackId id : timeline.order) {
        const Track* track = timeline.track(id);
        if (track == nullptr) continue;
        for (const auto& [clip_id, clip] : track->clips) {
            if (clip.replaceable && clip.replaceable->accepts != SlotMedia::AudioOnly) slots.push_back(&clip);
        }
    }
    std::sort(slots.begin(), slots.end(), [](const Clip* a, const Clip* b) {
        return a->replaceable->order != b->replaceable->order ? a->replaceable->order < b->replaceable->order
                                                              : a->id < b->id;
    });
    return slots;
}

std::expected<Int128, ModelError> checked_product(std::initializer_list<Int128> factors) {
    Int128 product = 1;
    for (const Int128 f : factors) {
        if (__builtin_mul_overflow(product, f, &product))
            return std::unexpected(ModelError(ModelError::TimeOverflow{}));
    }
    return product;
}

// The media ticks a slot consumes: its timeline duration through its speed, at the media's
// rate, rounded up and at least one tick.
std::expected<std::int64_t, ModelError> needed_ticks(const Clip& slot, Rational timeline_rate, Rational media_rate) {
    if (!timeline_rate.is_valid() || !slot.speed.is_valid() || !media_rate.is_valid()) {
        return std::unexpected(ModelError::invalid_parameter(
            "template slot " + to_string(slot.id) + " cannot be filled: frame rates and speed must be positive"));
    }
    auto numerator = checked_product({slot.timeline.duration.value, timeline_rate.den, slot.speed.num, media_rate.num});
    if (!numerator) return std::unexpected(numerator.error());
    auto denominator = checked_product({timeline_rate.num, slot.speed.den, media_rate.den});
    if (!denominator) return std::unexpected(denominator.error());
    Int128 needed = *numerator / *denominator;
    if (*numerator % *denominator > 0) ++needed;
    needed = std::max<Int128>(needed, 1);
    if (needed > std::numeric_limits<std::int64_t>::max())
        return std::unexpected(ModelError(ModelError::TimeOverflow{}));
    return static_cast<std::int64_t>(needed);
}

// Where in the media the slot begins, at the media's rate.
std::int64_t start_tick(const std::optional<RationalTime>& start, Rational media_rate) {
    if (!start || !start->rate.is_valid() || !media_rate.is_valid()) return 0;
    if (start->rate == media_rate) return start->value;
    return start->rescale(media_rate).value;
}

// One pick into one slot of the copy.
std::expected<void, ModelError> fill_slot(Project& copy, const Clip& slot, const TemplatePick& pick) {
    const SlotMedia accepts = slot.replaceable->accepts;
    const MediaKind kind = media_kind(pick.media);
    if (!slot_accepts(accepts, kind))
        return std::unexpected(ModelError(ModelError::SlotMediaMismatch{slot.id, accepts, kind}));
    if (slot.reversed || slot.has_speed_curve()) return std::unexpected(ModelError(ModelError::SlotRetimed{slot.id}));

    const Rational media_rate = pick.media.frame_rate;
    auto needed = needed_ticks(slot, copy.timeline.frame_rate, media_rate);
    if (!needed) return std::unexpected(needed.error());
    const std::int64_t start = start_tick(pick.start, media_rate);
    if (start < 0) return std::unexpected(ModelError(ModelError::SlotTooShort{slot.id}));
    if (!pick.media.is_image && static_cast<Int128>(start) + *needed > pick.media.duration.value) {
        return std::unexpected(ModelError(ModelError::SlotTooShort{slot.id}));
    }

    const MediaId media = copy.add_media(pick.media);
    return copy.replace_clip_media(slot.id, media, TimeRange{{start, media_rate}, {*needed, media_rate}});
}

}  // namespace

MediaKind media_kind(const MediaSource& media) noexcept {
    if (media.is_image) return MediaKind::Image;
    if (media.width == 0 && media.has_audio) return MediaKind::Audio;
    return MediaKind::Video;
}

bool slot_accepts(SlotMedia accepts, MediaKind kind) noexcept {
    switch (accepts) {
        case SlotMedia::Any: return kind == MediaKind::Video || kind == MediaKind::Image;
        case SlotMedia::VideoOnly: return kind == MediaKind::Video;
        case SlotMedia::ImageOnly: return kind == MediaKind::Image;
        case SlotMedia::AudioOnly: return kind == MediaKind::Audio;
    }
    return false;
}

ProjectSchema Template::current_schema() { return ProjectSchema{2, "morvane.template", {}}; }

std::expected<Template, ModelError> Template::make(Project project, TemplateMeta meta) {
    const auto id = next_template_id();
    if (!id) return std::unexpected(id.error());
    Template created;
    created.id = *id;
    created.meta = std::move(meta);
    created.project = std::move(project);
    return created;
}

std::size_t Template::slot_count() const { return fill_slots(project.timeline).size(); }

std::expected<Project, ModelError> Template::instantiate(std::span<const TemplatePick> picks) const {
    const std::vector<const Clip*> slots = fill_slots(project.timeline);
    if (picks.size() > slots.size()) {
        return std::unexpected(ModelError(ModelError::PickCountMismatch{picks.size(), slots.size()}));
    }
    Project copy = project;
    const auto project_id = next_project_id();
    if (!project_id) return std::unexpected(project_id.error());
    copy.id = *project_id;
    // The slots point into the template, which stays unchanged; every change goes to the copy.
    for (std::size_t i = 0; i < picks.size(); ++i) {
        if (auto filled = fill_slot(copy, *slots[i], picks[i]); !filled) return std::unexpected(filled.error());
    }
    return copy;
}

}  // namespace morvane::models
