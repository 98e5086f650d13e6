#include "morvane/models/error.hpp"

#include "morvane/core/json_read.hpp"

namespace morvane::models {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

}  // namespace

std::string_view to_string(TrackKind kind) noexcept {
    switch (kind) {
        case TrackKind::Video: return "Video";
        case TrackKind::Audio: return "Audio";
        case TrackKind::Text: return "Text";
        case TrackKind::Sticker: return "Sticker";
        case TrackKind::Effect: return "Effect";
        case TrackKind::Filter: return "Filter";
        case TrackKind::Adjustment: return "Adjustment";
    }
    return "Video";
}

std::string_view to_string(SlotMedia accepts) noexcept {
    switch (accepts) {
        case SlotMedia::Any: return "Any";
        case SlotMedia::VideoOnly: return "VideoOnly";
        case SlotMedia::ImageOnly: return "ImageOnly";
        case SlotMedia::AudioOnly: return "AudioOnly";
    }
    return "Any";
}

std::string_view to_string(MediaKind kind) noexcept {
    switch (kind) {
        case MediaKind::Video: return "Video";
        case MediaKind::Audio: return "Audio";
        case MediaKind::Image: return "Image";
    }
    return "Video";
}

ProjectSchema ProjectSchema::current() { return ProjectSchema{2, "morvane.project", {}}; }

std::string to_string(const ProjectSchema& schema) {
    std::string out = "ProjectSchema { version: " + std::to_string(schema.version) +
                      ", kind: " + core::json::quote_for_message(schema.kind) + ", extensions: [";
    for (std::size_t i = 0; i < schema.extensions.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += core::json::quote_for_message(schema.extensions[i]);
    }
    out += "] }";
    return out;
}

ModelError::ModelError(const TimeError& error)
    : detail_(std::visit(Overloaded{[](const TimeError::RateMismatch& m) -> Detail {
                                        return RateMismatch{m.expected, m.received};
                                    },
                                    [](const TimeError::Overflow&) -> Detail { return TimeOverflow{}; }},
                         error.detail)) {}

std::string ModelError::message() const {
    using std::string;
    return std::visit(
        Overloaded{
            [](const UnsupportedSchema& e) {
                return "unsupported project schema (found " + to_string(e.found) + ", expected " +
                       to_string(e.expected) + ")";
            },
            [](const InvalidProjectFile& e) { return "invalid project file: " + e.text; },
            [](const UnknownTrack& e) { return "unknown track: " + to_string(e.id); },
            [](const UnknownMedia& e) { return "unknown media: " + to_string(e.id); },
            [](const UnknownClip& e) { return "unknown clip: " + to_string(e.id); },
            [](const DuplicateClip& e) { return "clip id " + to_string(e.id) + " already exists on the timeline"; },
            [](const UnknownMarker& e) { return "unknown marker: " + to_string(e.id); },
            [](const Overlap& e) { return "clip overlaps an existing clip on " + to_string(e.id); },
            [](const TrackKindMismatch& e) {
                return "track " + to_string(e.id) + " (" + string(to_string(e.kind)) + ") cannot hold this clip";
            },
            [](const MediaInUse& e) {
                return "media " + to_string(e.id) + " is still referenced by one or more clips";
            },
            [](const SourceOutOfBounds&) { return string("source range is outside the media bounds"); },
            [](const InvalidTimeRange&) {
                return string("invalid time range (negative or zero duration where positive required)");
            },
            [](const InvalidTransform& e) { return "invalid transform: " + e.text; },
            [](const InvalidParameter& e) { return "invalid parameter: " + e.text; },
            [](const RateMismatch& e) { return TimeError::rate_mismatch(e.expected, e.received).message(); },
            [](const TimeOverflow&) { return TimeError::overflow().message(); },
            [](const SlotMediaMismatch& e) {
                return "template slot " + to_string(e.slot) + " accepts " + string(to_string(e.accepted)) + " but " +
                       string(to_string(e.supplied)) + " media was supplied";
            },
            [](const SlotTooShort& e) {
                return "media supplied for template slot " + to_string(e.slot) + " cannot cover its locked duration";
            },
            [](const SlotRetimed& e) {
                return "template slot " + to_string(e.slot) +
                       " is speed-ramped or reversed; filling it is not supported";
            },
            [](const PickCountMismatch& e) {
                return std::to_string(e.picks) + " picks supplied for a template with " + std::to_string(e.slots) +
                       " fill slots";
            },
        },
        detail_);
}

}  // namespace morvane::models
