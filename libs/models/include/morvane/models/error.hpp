// The single error of the data model and the project document. Its message() is the text the
// user sees in the error dialog and the assistant receives for a rejected edit.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "morvane/models/ids.hpp"
#include "morvane/models/project_schema.hpp"
#include "morvane/models/slot_media.hpp"
#include "morvane/models/time.hpp"
#include "morvane/models/track_kind.hpp"

namespace morvane::models {

class ModelError {
public:
    // The variants, in their fixed order (Kind follows it).
    struct UnsupportedSchema {
        ProjectSchema found;
        ProjectSchema expected;
        bool operator==(const UnsupportedSchema&) const = default;
    };
    struct InvalidProjectFile {
        std::string text;
        bool operator==(const InvalidProjectFile&) const = default;
    };
    struct UnknownTrack {
        TrackId id;
        bool operator==(const UnknownTrack&) const = default;
    };
    struct UnknownMedia {
        MediaId id;
        bool operator==(const UnknownMedia&) const = default;
    };
    struct UnknownClip {
        ClipId id;
        bool operator==(const UnknownClip&) const = default;
    };
    struct DuplicateClip {
        ClipId id;
        bool operator==(const DuplicateClip&) const = default;
    };
    struct UnknownMarker {
        MarkerId id;
        bool operator==(const UnknownMarker&) const = default;
    };
    struct Overlap {
        TrackId id;
        bool operator==(const Overlap&) const = default;
    };
    struct TrackKindMismatch {
        TrackId id;
        TrackKind kind;
        bool operator==(const TrackKindMismatch&) const = default;
    };
    struct MediaInUse {
        MediaId id;
        bool operator==(const MediaInUse&) const = default;
    };
    struct SourceOutOfBounds {
        bool operator==(const SourceOutOfBounds&) const = default;
    };
    struct InvalidTimeRange {
        bool operator==(const InvalidTimeRange&) const = default;
    };
    struct InvalidTransform {
        std::string text;
        bool operator==(const InvalidTransform&) const = default;
    };
    struct InvalidParameter {
        std::string text;
        bool operator==(const InvalidParameter&) const = default;
    };
    struct RateMismatch {
        Rational expected;
        Rational received;
        bool operator==(const RateMismatch&) const = default;
    };
    struct TimeOverflow {
        bool operator==(const TimeOverflow&) const = default;
    };
    struct SlotMediaMismatch {
        ClipId slot;
        SlotMedia accepted;
        MediaKind supplied;
        bool operator==(const SlotMediaMismatch&) const = default;
    };
    struct SlotTooShort {
        ClipId slot;
        bool operator==(const SlotTooShort&) const = default;
    };
    struct SlotRetimed {
        ClipId slot;
        bool operator==(const SlotRetimed&) const = default;
    };
    struct PickCountMismatch {
        std::uint64_t picks;
        std::uint64_t slots;
        bool operator==(const PickCountMismatch&) const = default;
    };

    using Detail = std::variant<UnsupportedSchema, InvalidProjectFile, UnknownTrack, UnknownMedia, UnknownClip,
                                DuplicateClip, UnknownMarker, Overlap, TrackKindMismatch, MediaInUse, SourceOutOfBounds,
                                InvalidTimeRange, InvalidTransform, InvalidParameter, RateMismatch, TimeOverflow,
                                SlotMediaMismatch, SlotTooShort, SlotRetimed, PickCountMismatch>;

    enum class Kind {
        UnsupportedSchema,
        InvalidProjectFile,
        UnknownTrack,
        UnknownMedia,
        UnknownClip,
        DuplicateClip,
        UnknownMarker,
        Overlap,
        TrackKindMismatch,
        MediaInUse,
        SourceOutOfBounds,
        InvalidTimeRange,
        InvalidTransform,
        InvalidParameter,
        RateMismatch,
        TimeOverflow,
        SlotMediaMismatch,
        SlotTooShort,
        SlotRetimed,
        PickCountMismatch,
    };

    template <class V>
    requires std::is_constructible_v<Detail, V&&> ModelError(V&& detail)
        : detail_(std::forward<V>(detail)) {}  // NOLINT: implicit by design

    // The time types' own error, one to one into RateMismatch or TimeOverflow.
    ModelError(const TimeError& error);  // NOLINT: implicit, so time checks return model errors

    static ModelError invalid_parameter(std::string text) { return ModelError(InvalidParameter{std::move(text)}); }
    static ModelError invalid_transform(std::string text) { return ModelError(InvalidTransform{std::move(text)}); }

    Kind kind() const noexcept { return static_cast<Kind>(detail_.index()); }
    const Detail& detail() const noexcept { return detail_; }

    template <class V>
    const V* get_if() const noexcept {
        return std::get_if<V>(&detail_);
    }

    // The display text; never ends in a full stop or a line break.
    std::string message() const;

    bool operator==(const ModelError&) const = default;

private:
    Detail detail_;
};

inline std::ostream& operator<<(std::ostream& out, const ModelError& error) { return out << error.message(); }

}  // namespace morvane::models
