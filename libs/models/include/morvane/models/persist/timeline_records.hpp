// Stored forms of the edit timeline and of everything in it but the clips themselves: the canvas,
// the lanes with their clip maps and transitions, the markers, the lane order and the clip index.
// The maps keyed by ids are stored as [id, value] pairs in ascending id order; reading any id
// raises its counter at once.
#pragma once

#include <map>
#include <utility>

#include "morvane/core/json_record.hpp"
#include "morvane/models/persist/clip_records.hpp"
#include "morvane/models/persist/time_records.hpp"
#include "morvane/models/timeline.hpp"
#include "morvane/models/track.hpp"

namespace morvane::models {

core::json::Read<TrackKind> read_stored(const core::json::Value& value, core::json::Tag<TrackKind>);
void write_stored(core::json::Writer& w, TrackKind kind);

core::json::Read<MarkerColor> read_stored(const core::json::Value& value, core::json::Tag<MarkerColor>);
void write_stored(core::json::Writer& w, MarkerColor color);

core::json::Read<CanvasAspect> read_stored(const core::json::Value& value, core::json::Tag<CanvasAspect>);
void write_stored(core::json::Writer& w, CanvasAspect aspect);

core::json::Read<CanvasSettings> read_stored(const core::json::Value& value, core::json::Tag<CanvasSettings>);
void write_stored(core::json::Writer& w, const CanvasSettings& canvas);

core::json::Read<Marker> read_stored(const core::json::Value& value, core::json::Tag<Marker>);
void write_stored(core::json::Writer& w, const Marker& marker);

core::json::Read<Transition> read_stored(const core::json::Value& value, core::json::Tag<Transition>);
void write_stored(core::json::Writer& w, const Transition& transition);

core::json::Read<Track> read_stored(const core::json::Value& value, core::json::Tag<Track>);
void write_stored(core::json::Writer& w, const Track& track);

core::json::Read<Timeline> read_stored(const core::json::Value& value, core::json::Tag<Timeline>);
void write_stored(core::json::Writer& w, const Timeline& timeline);

namespace persist {

// A map keyed by a typed id, stored as [id, value] pairs sorted by id. A key repeated in the
// document replaces the earlier entry; the key is not compared with any id inside the value.
template <class K, class V>
struct IdMapCodec {
    static core::json::Read<std::map<K, V>> read(const core::json::Value& value) {
        std::map<K, V> map;
        auto read = core::json::read_map(
            value, [](const core::json::Value& key) { return core::json::Codec<K>::read(key); },
            [](const core::json::Value& item) { return core::json::Codec<V>::read(item); },
            [&map](K key, V item) { map.insert_or_assign(key, std::move(item)); });
        if (!read) return std::unexpected(std::move(read.error()));
        return map;
    }
    static void write(core::json::Writer& w, const std::map<K, V>& map) {
        core::json::write_sorted_entries(
            w, map, [](core::json::Writer& out, const V& item) { core::json::Codec<V>::write(out, item); });
    }
};

}  // namespace persist

}  // namespace morvane::models
