// The process-wide counters that issue every id of the model. Readers of stored documents raise
// a counter above each id they read, so ids issued later never collide with stored ones.
// Any thread: issuing and raising are atomic.
#pragma once

#include <cstdint>
#include <expected>

#include "morvane/core/id_counter.hpp"
#include "morvane/models/error.hpp"
#include "morvane/models/ids.hpp"

namespace morvane::models {

enum class IdCounterKind { Marker, Clip, LinkGroup, Media, Track, Template, Project };

// The counter itself (tests put it at a given value through it).
core::IdCounter& id_counter(IdCounterKind kind) noexcept;

// The next number of a counter. A counter raised to the largest 64-bit value by a document is
// exhausted: issuing fails with an "invalid parameter" text naming the counter instead of
// repeating an id, so the edit that needed the id fails before it changes anything.
std::expected<std::uint64_t, ModelError> next_number(IdCounterKind kind);

// Afterwards the counter is at least n + 1 (saturating). Never lowers it.
void raise_id_counter(IdCounterKind kind, std::uint64_t n) noexcept;

template <class IdType>
constexpr IdCounterKind counter_kind_of() noexcept;
template <>
constexpr IdCounterKind counter_kind_of<ClipId>() noexcept {
    return IdCounterKind::Clip;
}
template <>
constexpr IdCounterKind counter_kind_of<TrackId>() noexcept {
    return IdCounterKind::Track;
}
template <>
constexpr IdCounterKind counter_kind_of<MediaId>() noexcept {
    return IdCounterKind::Media;
}
template <>
constexpr IdCounterKind counter_kind_of<MarkerId>() noexcept {
    return IdCounterKind::Marker;
}

template <class IdType>
std::expected<IdType, ModelError> next_id() {
    auto number = next_number(counter_kind_of<IdType>());
    if (!number) {
        return std::unexpected(std::move(number.error()));
    }
    return IdType{*number};
}

template <class Tag>
void raise_id_counter(Id<Tag> id) noexcept {
    raise_id_counter(counter_kind_of<Id<Tag>>(), id.value);
}

inline std::expected<std::uint64_t, ModelError> next_link_group() { return next_number(IdCounterKind::LinkGroup); }
inline std::expected<std::uint64_t, ModelError> next_project_id() { return next_number(IdCounterKind::Project); }
inline std::expected<std::uint64_t, ModelError> next_template_id() { return next_number(IdCounterKind::Template); }

}  // namespace morvane::models
