#include "morvane/models/persist/timeline_records.hpp"

#include <array>
#include <cstdint>

namespace morvane::models {

namespace json = core::json;
using json::Presence;
using json::Read;
using json::Value;
using json::Writer;

namespace {

constexpr Presence kDefaulted = Presence::Defaulted;

constexpr json::Variant kTrackKinds[] = {{"Video"},  {"Audio"},  {"Text"},      {"Sticker"},
                                         {"Effect"}, {"Filter"}, {"Adjustment"}};
using TrackKindCodec = json::UnitEnumCodec<TrackKind, kTrackKinds>;

constexpr json::Variant kMarkerColors[] = {{"teal"}, {"blue"},   {"purple"}, {"pink"},
                                           {"red"},  {"orange"}, {"yellow"}, {"green"}};
using MarkerColorCodec = json::UnitEnumCodec<MarkerColor, kMarkerColors>;

constexpr json::Variant kCanvasAspects[] = {{"auto"}, {"16:9"}, {"9:16"}, {"1:1"}, {"4:5"}, {"21:9"}};
using CanvasAspectCodec = json::UnitEnumCodec<CanvasAspect, kCanvasAspects>;

using Background = std::array<std::uint8_t, 3>;

struct BackgroundCodec {
    static Read<Background> read(const Value& value) {
        return json::read_fixed_array<std::uint8_t, 3>(value, json::read_integer<std::uint8_t>);
    }
    static void write(Writer& w, const Background& rgb) {
        w.begin_array();
        for (std::uint8_t channel : rgb) w.unsigned_integer(channel);
        w.end_array();
    }
};

const json::Field<CanvasSettings> kCanvasFields[] = {
    json::field<&CanvasSettings::aspect>("aspect", kDefaulted,
                                         json::omit_when_equal<&CanvasSettings::aspect, CanvasAspect::Auto>),
    json::field<&CanvasSettings::background, BackgroundCodec>(
        "background", kDefaulted, [](const CanvasSettings& c) { return c.background == Background{}; }),
};
const json::Record<CanvasSettings> kCanvas{"CanvasSettings", kCanvasFields};

const json::Field<Marker> kMarkerFields[] = {
    json::field<&Marker::id>("id"),
    json::field<&Marker::tick>("tick"),
    json::field<&Marker::name>("name"),
    json::field<&Marker::color>("color"),
};
const json::Record<Marker> kMarker{"Marker", kMarkerFields};

const json::Field<Transition> kTransitionFields[] = {
    json::field<&Transition::left>("left"),
    json::field<&Transition::right>("right"),
    json::field<&Transition::transition_id>("transition_id"),
    json::field<&Transition::duration>("duration"),
};
const json::Record<Transition> kTransition{"Transition", kTransitionFields};

// The four lane flags are always written; only a reader gives them their default.
const json::Field<Track> kTrackFields[] = {
    json::field<&Track::id>("id"),
    json::field<&Track::kind>("kind"),
    json::field<&Track::name>("name"),
    json::field<&Track::enabled>("enabled"),
    json::field<&Track::muted>("muted"),
    json::field<&Track::locked>("locked", kDefaulted),
    json::field<&Track::pinned>("pinned", kDefaulted),
    json::field<&Track::main>("main", kDefaulted),
    json::field<&Track::duck_source>("duck_source", kDefaulted),
    json::field<&Track::clips, persist::IdMapCodec<ClipId, Clip>>("clips"),
    json::field<&Track::transitions>("transitions", kDefaulted, json::omit_when_empty<&Track::transitions>),
};
const json::Record<Track> kTrack{"Track", kTrackFields};

// The timeline's own rate is divided by everywhere, so an unusable one is refused on reading.
constexpr char kPositiveFrameRate[] = "a positive frame rate";

const json::Field<Timeline> kTimelineFields[] = {
    json::field<&Timeline::frame_rate, persist::PositiveRationalCodec<kPositiveFrameRate>>("frame_rate"),
    json::field<&Timeline::tracks, persist::IdMapCodec<TrackId, Track>>("tracks"),
    json::field<&Timeline::order>("order"),
    json::field<&Timeline::clip_index, persist::IdMapCodec<ClipId, TrackId>>("clip_index"),
    json::field<&Timeline::markers>("markers", kDefaulted, json::omit_when_empty<&Timeline::markers>),
    json::field<&Timeline::canvas>("canvas", kDefaulted, [](const Timeline& t) { return t.canvas.is_default(); }),
};
const json::Record<Timeline> kTimeline{"Timeline", kTimelineFields};

}  // namespace

Read<TrackKind> read_stored(const Value& value, json::Tag<TrackKind>) { return TrackKindCodec::read(value); }
void write_stored(Writer& w, TrackKind kind) { TrackKindCodec::write(w, kind); }

Read<MarkerColor> read_stored(const Value& value, json::Tag<MarkerColor>) { return MarkerColorCodec::read(value); }
void write_stored(Writer& w, MarkerColor color) { MarkerColorCodec::write(w, color); }

Read<CanvasAspect> read_stored(const Value& value, json::Tag<CanvasAspect>) { return CanvasAspectCodec::read(value); }
void write_stored(Writer& w, CanvasAspect aspect) { CanvasAspectCodec::write(w, aspect); }

Read<CanvasSettings> read_stored(const Value& value, json::Tag<CanvasSettings>) {
    return json::read_record(value, kCanvas);
}
void write_stored(Writer& w, const CanvasSettings& canvas) { json::write_record(w, canvas, kCanvas); }

Read<Marker> read_stored(const Value& value, json::Tag<Marker>) { return json::read_record(value, kMarker); }
void write_stored(Writer& w, const Marker& marker) { json::write_record(w, marker, kMarker); }

Read<Transition> read_stored(const Value& value, json::Tag<Transition>) {
    return json::read_record(value, kTransition);
}
void write_stored(Writer& w, const Transition& transition) { json::write_record(w, transition, kTransition); }

Read<Track> read_stored(const Value& value, json::Tag<Track>) { return json::read_record(value, kTrack); }
void write_stored(Writer& w, const Track& track) { json::write_record(w, track, kTrack); }

Read<Timeline> read_stored(const Value& value, json::Tag<Timeline>) { return json::read_record(value, kTimeline); }
void write_stored(Writer& w, const Timeline& timeline) { json::write_record(w, timeline, kTimeline); }

}  // namespace morvane::models
