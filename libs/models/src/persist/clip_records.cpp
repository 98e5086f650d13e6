#include "morvane/models/persist/clip_records.hpp"

#include <optional>

#include "morvane/models/id_counters.hpp"

namespace morvane::models {

namespace json = core::json;
using json::omit_when_absent;
using json::omit_when_empty;
using json::omit_when_equal;
using json::Presence;
using json::Read;
using json::Value;
using json::Writer;

namespace {

constexpr Presence kDefaulted = Presence::Defaulted;

// The link group id: null without a group, a number that raises the link counter as it is read.
struct LinkCodec {
    static Read<std::optional<std::uint64_t>> read(const Value& value) {
        auto link = json::Codec<std::optional<std::uint64_t>>::read(value);
        if (link && *link) raise_id_counter(IdCounterKind::LinkGroup, **link);
        return link;
    }
    static void write(Writer& w, const std::optional<std::uint64_t>& link) {
        json::Codec<std::optional<std::uint64_t>>::write(w, link);
    }
};

// A parameter at its neutral constant 1 is left out; a keyframed one is always written.
template <ScalarParam Clip::*Member>
bool omit_when_constant_one(const Clip& clip) {
    const auto* constant = (clip.*Member).as_constant();
    return constant != nullptr && constant->value == 1.0f;
}

template <auto Member>
constexpr json::Field<Clip> optional_field(std::string_view name) {
    return json::field<Member>(name, kDefaulted, omit_when_absent<Member>);
}

template <bool Clip::*Member>
constexpr json::Field<Clip> flag_written_when_true(std::string_view name) {
    return json::field<Member>(name, kDefaulted, omit_when_equal<Member, false>);
}

const json::Field<Clip> kClipFields[] = {
    json::field<&Clip::id>("id"),
    json::field<&Clip::content>("content"),
    json::field<&Clip::timeline>("timeline"),
    flag_written_when_true<&Clip::freeze_frame>("freeze_frame"),
    json::field<&Clip::link, LinkCodec>("link", kDefaulted),
    json::field<&Clip::transform>("transform", kDefaulted),
    json::field<&Clip::speed>("speed", kDefaulted, [](const Clip& c) { return c.speed.num == c.speed.den; }),
    flag_written_when_true<&Clip::reversed>("reversed"),
    json::field<&Clip::speed_curve>("speed_curve", kDefaulted, omit_when_constant_one<&Clip::speed_curve>),
    json::field<&Clip::preserve_pitch>("preserve_pitch", kDefaulted, omit_when_equal<&Clip::preserve_pitch, true>),
    json::field<&Clip::volume>("volume", kDefaulted, omit_when_constant_one<&Clip::volume>),
    json::field<&Clip::fade_in>("fade_in", kDefaulted, omit_when_equal<&Clip::fade_in, std::int64_t{0}>),
    json::field<&Clip::fade_out>("fade_out", kDefaulted, omit_when_equal<&Clip::fade_out, std::int64_t{0}>),
    flag_written_when_true<&Clip::denoise>("denoise"),
    json::field<&Clip::crop>("crop", kDefaulted, [](const Clip& c) { return c.crop == CropRect{}; }),
    flag_written_when_true<&Clip::flip_h>("flip_h"),
    flag_written_when_true<&Clip::flip_v>("flip_v"),
    json::field<&Clip::effects>("effects", kDefaulted, omit_when_empty<&Clip::effects>),
    json::field<&Clip::beats>("beats", kDefaulted, omit_when_empty<&Clip::beats>),
    optional_field<&Clip::mask>("mask"),
    optional_field<&Clip::chroma_key>("chroma_key"),
    optional_field<&Clip::stabilize>("stabilize"),
    optional_field<&Clip::filter>("filter"),
    optional_field<&Clip::lut>("lut"),
    json::field<&Clip::adjust>("adjust", kDefaulted, [](const Clip& c) { return c.adjust == ColorAdjustments{}; }),
    optional_field<&Clip::animation_in>("animation_in"),
    optional_field<&Clip::animation_out>("animation_out"),
    optional_field<&Clip::animation_combo>("animation_combo"),
    optional_field<&Clip::audio_role>("audio_role"),
    optional_field<&Clip::replaceable>("replaceable"),
    flag_written_when_true<&Clip::text_editable>("text_editable"),
};
const json::Record<Clip> kClip{"Clip", kClipFields};

}  // namespace

Read<Clip> read_stored(const Value& value, json::Tag<Clip>) { return json::read_record(value, kClip); }
void write_stored(Writer& w, const Clip& clip) { json::write_record(w, clip, kClip); }

}  // namespace morvane::models
