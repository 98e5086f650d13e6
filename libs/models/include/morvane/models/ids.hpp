// Typed 64-bit ids of the model's records. Each type prints as its name, "#" and the number
// ("ClipId#12"), so an id can never be mixed up with another kind of id or with a count.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace morvane::models {

template <class Tag>
struct Id {
    std::uint64_t value = 0;

    static constexpr std::string_view type_name = Tag::name;

    auto operator<=>(const Id&) const = default;
};

struct ClipIdTag {
    static constexpr std::string_view name = "ClipId";
};
struct TrackIdTag {
    static constexpr std::string_view name = "TrackId";
};
struct MediaIdTag {
    static constexpr std::string_view name = "MediaId";
};
struct MarkerIdTag {
    static constexpr std::string_view name = "MarkerId";
};

using ClipId = Id<ClipIdTag>;
using TrackId = Id<TrackIdTag>;
using MediaId = Id<MediaIdTag>;
using MarkerId = Id<MarkerIdTag>;

template <class Tag>
std::string to_string(Id<Tag> id) {
    std::string text(Tag::name);
    text += '#';
    text += std::to_string(id.value);
    return text;
}

template <class Tag>
std::ostream& operator<<(std::ostream& out, Id<Tag> id) {
    return out << to_string(id);
}

}  // namespace morvane::models

template <class Tag>
struct std::hash<morvane::models::Id<Tag>> {
    std::size_t operator()(morvane::models::Id<Tag> id) const noexcept { return std::hash<std::uint64_t>{}(id.value); }
};
