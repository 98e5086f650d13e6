#include "morvane/models/persist/media_records.hpp"

#include <filesystem>

namespace morvane::models {

namespace json = core::json;
using json::Presence;
using json::Read;
using json::Value;
using json::Writer;

namespace {

// The pool keeps the path's bytes as a string; it is stored as a file path, so bytes that are
// not UTF-8 fail the write instead of reaching the file.
struct PathTextCodec {
    static Read<std::string> read(const Value& value) {
        return json::map_read(json::read_path(value), [](std::filesystem::path path) { return path.native(); });
    }
    static void write(Writer& w, const std::string& path) { w.path(std::filesystem::path(path)); }
};

const json::Field<MediaSource> kMediaFields[] = {
    json::field<&MediaSource::id>("id"),
    json::field<&MediaSource::path, PathTextCodec>("path"),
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
