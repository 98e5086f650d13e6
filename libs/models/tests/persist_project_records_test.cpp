// Stored forms of the project document, its schema record (both reading forms), its metadata,
// and the media pool with its entries.
#include <gtest/gtest.h>

#include "morvane/models/id_counters.hpp"
#include "morvane/models/persist/project_records.hpp"
#include "persist_test_support.hpp"

namespace morvane::models {
namespace {

using testing::expect_outcomes;
using testing::parsed;
using testing::read_ok;
using testing::written_compact;

using MediaPool = std::map<MediaId, MediaSource>;
using PoolCodec = persist::IdMapCodec<MediaId, MediaSource>;

const std::string kUntagged = "data did not match any variant of untagged enum Repr";

std::string schema_record_outcome(std::string_view text) {
    const auto read = persist::read_schema_record(parsed(text));
    return read ? to_string(*read) : read.error().message();
}

TEST(PersistProjectRecords, SchemaReadsAsRecordOrBareVersionInsideAProject) {
    const struct {
        std::string text;
        std::string either_or;  // the project's schema member
        std::string record;     // a template's schema: the record form alone
    } cases[] = {
        {R"({"version": 2, "kind": "morvane.project"})",
         R"(ProjectSchema { version: 2, kind: "morvane.project", extensions: [] })",
         R"(ProjectSchema { version: 2, kind: "morvane.project", extensions: [] })"},
        {R"([1, "k", ["a"]])", R"(ProjectSchema { version: 1, kind: "k", extensions: ["a"] })",
         R"(ProjectSchema { version: 1, kind: "k", extensions: ["a"] })"},
        {"2", R"(ProjectSchema { version: 2, kind: "morvane.project", extensions: [] })",
         "invalid type: integer `2`, expected struct ProjectSchema"},
        {R"({"version": 2})", kUntagged, "missing field `kind`"},
        {R"({"kind": "k"})", kUntagged, "missing field `version`"},
        {R"({})", kUntagged, "missing field `version`"},
        {"[2]", kUntagged, "invalid length 1, expected struct ProjectSchema with 3 elements"},
        {"[]", kUntagged, "invalid length 0, expected struct ProjectSchema with 3 elements"},
        {R"([2, "k", [], 1])", kUntagged, "invalid length 4, expected fewer elements in array"},
        {"-1", kUntagged, "invalid type: integer `-1`, expected struct ProjectSchema"},
        {"4294967296", kUntagged, "invalid type: integer `4294967296`, expected struct ProjectSchema"},
        {"null", kUntagged, "invalid type: null, expected struct ProjectSchema"},
        {R"({"version": 2, "kind": "k", "extensions": null})", kUntagged, "invalid type: null, expected a sequence"},
    };
    for (const auto& c : cases) {
        const auto either = persist::read<ProjectSchema>(parsed(c.text));
        EXPECT_EQ(either ? to_string(*either) : either.error().message(), c.either_or) << c.text;
        EXPECT_EQ(schema_record_outcome(c.text), c.record) << c.text;
    }
    EXPECT_EQ(written_compact(ProjectSchema::current()), R"({"version":2,"kind":"morvane.project"})");
    EXPECT_EQ(written_compact(ProjectSchema{1, "k", {"a", "b"}}), R"({"version":1,"kind":"k","extensions":["a","b"]})");
}

TEST(PersistProjectRecords, MetadataOmitsEmptyTextsButKeepsAPresentAuthor) {
    EXPECT_EQ(testing::written(ProjectMetadata{}), "{}");
    EXPECT_EQ(written_compact(ProjectMetadata{"", std::string(), ""}), R"({"author":""})");
    EXPECT_EQ(written_compact(ProjectMetadata{"", std::nullopt, "rules"}), R"({"agent_rules":"rules"})");
    EXPECT_EQ(read_ok<ProjectMetadata>("{}"), ProjectMetadata{});
    EXPECT_EQ(read_ok<ProjectMetadata>("[]"), ProjectMetadata{});
    EXPECT_EQ(read_ok<ProjectMetadata>(R"(["d", null, "r"])"), (ProjectMetadata{"d", std::nullopt, "r"}));
    expect_outcomes<ProjectMetadata>({
        {R"({"author": null})", "read"},
        {R"({"description": null})", "invalid type: null, expected a string"},
        {R"({"agent_rules": 1})", "invalid type: integer `1`, expected a string"},
        {R"(["d", "a", "r", 4])", "invalid length 4, expected fewer elements in array"},
        {"\"m\"", "invalid type: string \"m\", expected struct ProjectMetadata"},
    });
}

TEST(PersistProjectRecords, MediaSource) {
    const MediaSource video{MediaId{3}, "/m/a.mp4", 1920, 1080, {30, 1}, {300, {30, 1}}, true, false};
    EXPECT_EQ(written_compact(video),
              R"({"id":3,"path":"/m/a.mp4","width":1920,"height":1080,"frame_rate":{"num":30,"den":1},)"
              R"("duration":{"value":300,"rate":{"num":30,"den":1}},"has_audio":true})");
    MediaSource image = video;
    image.is_image = true;
    EXPECT_TRUE(written_compact(image).ends_with(R"("has_audio":true,"is_image":true})"));
    testing::expect_round_trip(video);
    testing::expect_round_trip(image);
    EXPECT_FALSE(read_ok<MediaSource>(R"([3, "/a", 1, 2, [1, 1], [1, [1, 1]], false])").is_image);
    expect_outcomes<MediaSource>({
        {R"([3, "/a", 1, 2, [1, 1], [1, [1, 1]]])", "invalid length 6, expected struct MediaSource with 8 elements"},
        {R"([3, "/a", 1, 2, [1, 1], [1, [1, 1]], false, true, 0])",
         "invalid length 9, expected fewer elements in array"},
        {R"({"id": 3, "path": "/a", "width": 1, "height": 2, "frame_rate": [1, 1], "duration": [1, [1, 1]]})",
         "missing field `has_audio`"},
        {R"({"path": "/a"})", "missing field `id`"},
        {R"([3, null, 1, 2, [1, 1], [1, [1, 1]], false])", "invalid type: null, expected path string"},
        {R"([3, "/a", 4294967296, 2, [1, 1], [1, [1, 1]], false])",
         "invalid value: integer `4294967296`, expected u32"},
        {R"([3, "/a", 1920.0, 2, [1, 1], [1, [1, 1]], false])", "invalid type: floating point `1920.0`, expected u32"},
        {R"([3, "/a", 1, 2, null, [1, [1, 1]], false])", "invalid type: null, expected struct Rational"},
        {R"([3, "/a", 1, 2, [1, 1], null, false])", "invalid type: null, expected struct RationalTime"},
        {R"([3, "/a", 1, 2, [1, 1], [1, [1, 1]], false, null])", "invalid type: null, expected a boolean"},
        {"1", "invalid type: integer `1`, expected struct MediaSource"},
    });
}

TEST(PersistProjectRecords, MediaPoolPairs) {
    MediaPool pool;
    for (std::uint64_t id : {12u, 3u, 7u}) {
        pool.emplace(MediaId{id}, MediaSource{MediaId{id}, "/m", 1, 1, {1, 1}, {1, {1, 1}}, false, false});
    }
    core::json::Writer w;
    PoolCodec::write(w, pool);
    const std::string text = testing::compact(*std::move(w).finish());
    EXPECT_LT(text.find("[3,{"), text.find("[7,{"));
    EXPECT_LT(text.find("[7,{"), text.find("[12,{"));

    const std::string entry = R"([41, "/b", 1, 1, [1, 1], [1, [1, 1]], false])";
    const auto read = PoolCodec::read(
        parsed("[[40, " + entry + "], [5, " + entry + "], [5, " + R"([5, "/c", 1, 1, [1, 1], [1, [1, 1]], false]]])"));
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(read->at(MediaId{40}).id, MediaId{41});
    EXPECT_EQ(read->at(MediaId{5}).path, "/c");
    EXPECT_GE(id_counter(IdCounterKind::Media).peek(), 42u);
    const auto as_object = PoolCodec::read(parsed("{}"));
    ASSERT_FALSE(as_object.has_value());
    EXPECT_EQ(as_object.error().message(), "invalid type: map, expected a sequence");
}

TEST(PersistProjectRecords, ProjectKeysArrayFormAndCounter) {
    const std::string timeline = R"({"frame_rate": [24, 1], "tracks": [], "order": [], "clip_index": []})";
    const Project read = read_ok<Project>(R"({"schema_version": 1, "id": 4100041, "name": "n", "metadata": {},
                                               "media": [], "timeline": )" +
                                          timeline + "}");
    EXPECT_EQ(read.schema, (ProjectSchema{1, "morvane.project", {}}));
    EXPECT_GE(id_counter(IdCounterKind::Project).peek(), 4100042u);
    expect_outcomes<Project>({
        {"[2, 5, \"n\", {}, [], " + timeline + "]", "read"},
        {"[2, 5, \"n\", {}, []]", "invalid length 5, expected struct Project with 6 elements"},
        {"[2, 5, \"n\", {}, [], " + timeline + ", 0]", "invalid length 7, expected fewer elements in array"},
        {R"({"schema": 2, "schema_version": 2})", "duplicate field `schema`"},
        {R"({"schema": "2", "id": 5})", kUntagged},
        {R"({"schema": 2, "id": 5, "name": "n", "media": [], "timeline": )" + timeline + "}",
         "missing field `metadata`"},
        {R"({"schema": 2, "id": 5, "metadata": {}, "timeline": )" + timeline + "}", "missing field `name`"},
        {R"({"schema": 2, "id": 5, "name": null})", "invalid type: null, expected a string"},
        {"0", "invalid type: integer `0`, expected struct Project"},
    });
}

}  // namespace
}  // namespace morvane::models
