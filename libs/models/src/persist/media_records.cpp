#include "morvane/models/persist/media_records.hpp"

namespace morvane::models {

namespace json = core::json;
using json::Presence;
using json::Read;
using json::Value;
using json::Writer;

namespace {

const json::Field<MediaSource> kMediaFields[] = {
    json::field<&MediaSource::id>("id"),
    json::field<&MediaSource::path, json::PathTextCodec<json::PathText::ReadAsPath>>("path"),
    json::field<&MediaSource::width>("width"),
    json::field<&MediaSource::height>("height"),
    json::field<&MediaSource::frame_rate>("frame_rate"),
    json::field<&MediaSource::duration>("duration"),
    json::field<&MediaSource::has_audio>("has_audio"),
    json::field<&MediaSource::is_image>("is_image", Presence::Defaulted,
                                        json::omit_when_equal<&MediaSource::is_image, false>),
};
const json::Record<MediaSource> kMedia{"MediaSource", kMediaFields};

}  // namespace

Read<MediaSource> read_stored(const Value& value, json::Tag<MediaSource>) { return json::read_record(value, kMedia); }
void write_stored(Writer& w, const MediaSource& source) { json::write_record(w, source, kMedia); }

}  // namespace morvane::models
