#include "morvane/models/error.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "morvane/models/number_format.hpp"
#include "morvane/models/value_checks.hpp"

namespace morvane::models {
namespace {

TEST(ModelError, EveryVariantDisplaysItsText) {
    ProjectSchema v3 = ProjectSchema::current();
    v3.version = 3;
    const struct {
        ModelError error;
        ModelError::Kind kind;
        const char* text;
    } cases[] = {
        {ModelError::UnsupportedSchema{v3, ProjectSchema::current()}, ModelError::Kind::UnsupportedSchema,
         "unsupported project schema (found ProjectSchema { version: 3, kind: \"morvane.project\", extensions: [] }, "
         "expected ProjectSchema { version: 2, kind: \"morvane.project\", extensions: [] })"},
        {ModelError::UnsupportedSchema{ProjectSchema{1, "a\"b\\c\n", {"x", "y"}}, ProjectSchema::current()},
         ModelError::Kind::UnsupportedSchema,
         "unsupported project schema (found ProjectSchema { version: 1, kind: \"a\\\"b\\\\c\\n\", extensions: "
         "[\"x\", \"y\"] }, expected ProjectSchema { version: 2, kind: \"morvane.project\", extensions: [] })"},
        {ModelError::InvalidProjectFile{"missing schema"}, ModelError::Kind::InvalidProjectFile,
         "invalid project file: missing schema"},
        {ModelError::UnknownTrack{TrackId{4}}, ModelError::Kind::UnknownTrack, "unknown track: TrackId#4"},
        {ModelError::UnknownMedia{MediaId{9}}, ModelError::Kind::UnknownMedia, "unknown media: MediaId#9"},
        {ModelError::UnknownClip{ClipId{12}}, ModelError::Kind::UnknownClip, "unknown clip: ClipId#12"},
        {ModelError::DuplicateClip{ClipId{7}}, ModelError::Kind::DuplicateClip,
         "clip id ClipId#7 already exists on the timeline"},
        {ModelError::UnknownMarker{MarkerId{2}}, ModelError::Kind::UnknownMarker, "unknown marker: MarkerId#2"},
        {ModelError::Overlap{TrackId{3}}, ModelError::Kind::Overlap, "clip overlaps an existing clip on TrackId#3"},
        {ModelError::TrackKindMismatch{TrackId{2}, TrackKind::Text}, ModelError::Kind::TrackKindMismatch,
         "track TrackId#2 (Text) cannot hold this clip"},
        {ModelError::TrackKindMismatch{TrackId{5}, TrackKind::Audio}, ModelError::Kind::TrackKindMismatch,
         "track TrackId#5 (Audio) cannot hold this clip"},
        {ModelError::MediaInUse{MediaId{1}}, ModelError::Kind::MediaInUse,
         "media MediaId#1 is still referenced by one or more clips"},
        {ModelError::SourceOutOfBounds{}, ModelError::Kind::SourceOutOfBounds,
         "source range is outside the media bounds"},
        {ModelError::InvalidTimeRange{}, ModelError::Kind::InvalidTimeRange,
         "invalid time range (negative or zero duration where positive required)"},
        {ModelError::invalid_transform("scale must be positive"), ModelError::Kind::InvalidTransform,
         "invalid transform: scale must be positive"},
        {ModelError::invalid_parameter("x"), ModelError::Kind::InvalidParameter, "invalid parameter: x"},
        {ModelError::RateMismatch{{30000, 1001}, {24, 1}}, ModelError::Kind::RateMismatch,
         "rate mismatch: expected Rational { num: 30000, den: 1001 }, got Rational { num: 24, den: 1 }"},
        {ModelError::TimeOverflow{}, ModelError::Kind::TimeOverflow, "time arithmetic overflow"},
        {ModelError::SlotMediaMismatch{ClipId{8}, SlotMedia::VideoOnly, MediaKind::Image},
         ModelError::Kind::SlotMediaMismatch, "template slot ClipId#8 accepts VideoOnly but Image media was supplied"},
        {ModelError::SlotTooShort{ClipId{8}}, ModelError::Kind::SlotTooShort,
         "media supplied for template slot ClipId#8 cannot cover its locked duration"},
        {ModelError::SlotRetimed{ClipId{8}}, ModelError::Kind::SlotRetimed,
         "template slot ClipId#8 is speed-ramped or reversed; filling it is not supported"},
        {ModelError::PickCountMismatch{3, 2}, ModelError::Kind::PickCountMismatch,
         "3 picks supplied for a template with 2 fill slots"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.message(), c.text);
        EXPECT_EQ(c.error.kind(), c.kind) << c.text;
    }
}

TEST(ModelError, TimeErrorsConvertOneToOne) {
    const ModelError mismatch(TimeError::rate_mismatch({25, 1}, {24, 1}));
    EXPECT_EQ(mismatch, (ModelError(ModelError::RateMismatch{{25, 1}, {24, 1}})));
    EXPECT_EQ(ModelError(TimeError::overflow()), ModelError(ModelError::TimeOverflow{}));
}

TEST(FormatNumber, ShortestDigitsWithoutExponent) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {8192.0f, "8192"},
        {0.05f, "0.05"},
        {64.5f, "64.5"},
        {0.6f, "0.6"},
        {1000.0f, "1000"},
        {1e13f, "10000000000000"},
        {1e-7f, "0.0000001"},
        {-2.5f, "-2.5"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.2345678e-3f, "0.0012345678"},
        {123456.7f, "123456.7"},
        {3.4028235e38f, "340282350000000000000000000000000000000"},
        {std::nanf(""), "NaN"},
        {inf, "inf"},
        {-inf, "-inf"},
        {512.01f, "512.01"},
        {1.1920929e-7f, "0.00000011920929"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_number(c.value), c.text);
    }
    EXPECT_EQ(format_number(0.1), "0.1");
    EXPECT_EQ(format_number(1e21), "1000000000000000000000");
}

TEST(ValueChecks, LimitsAndTexts) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const char* const size = "invalid parameter: shape size must be positive and at most 8192 reference px";
    const char* const stroke = "invalid parameter: stroke width must be in 0..=512 reference px";
    const char* const radius = "invalid parameter: corner radius must be in 0..=8192 reference px";
    const char* const finite = "invalid transform: non-finite component";
    const char* const scale = "invalid transform: scale must be positive";
    const char* const opacity = "invalid transform: opacity must be in 0..=1";
    const char* const ratio = "invalid parameter: star inner_ratio must be in 0..=1";
    const struct {
        Check (*check)(float);
        float value;
        const char* failure;  // null when it passes
    } cases[] = {
        {check_shape_size, 8192.0f, nullptr},
        {check_shape_size, 8192.5f, size},
        {check_shape_size, 0.0f, size},
        {check_shape_size, -0.0f, size},
        {check_shape_size, nan, size},
        {check_shape_size, 1.0f, nullptr},
        {check_stroke_width, 0.0f, nullptr},
        {check_stroke_width, -0.0f, nullptr},
        {check_stroke_width, 512.0f, nullptr},
        {check_stroke_width, 512.01f, stroke},
        {check_stroke_width, -1.0f, stroke},
        {check_stroke_width, inf, stroke},
        {check_corner_radius, 8192.0f, nullptr},
        {check_corner_radius, 8193.0f, radius},
        {check_corner_radius, nan, radius},
        {check_finite, 1e30f, nullptr},
        {check_finite, -inf, finite},
        {check_finite, nan, finite},
        {check_scale, 0.0f, scale},
        {check_scale, -0.0f, scale},
        {check_scale, inf, finite},
        {check_scale, 0.001f, nullptr},
        {check_opacity, 1.0f, nullptr},
        {check_opacity, nan, finite},
        {check_opacity, -0.0f, nullptr},
        {check_opacity, 1.5f, opacity},
        {check_inner_ratio, 1.0f, nullptr},
        {check_inner_ratio, 1.01f, ratio},
        {check_inner_ratio, nan, ratio},
    };
    for (const auto& c : cases) {
        const Check result = c.check(c.value);
        if (c.failure == nullptr) {
            EXPECT_TRUE(result) << c.value;
        } else {
            ASSERT_FALSE(result) << c.value;
            EXPECT_EQ(result.error().message(), c.failure);
        }
    }
}

}  // namespace
}  // namespace morvane::models
