#include <string>
#include <vector>

#include "morvane/models/id_counters.hpp"
#include "morvane/models/persist/template_records.hpp"
#include "persist_test_support.hpp"
#include "template_test_support.hpp"

namespace morvane::models {
namespace {

using namespace testing;

constexpr std::string_view kCategories =
    "one of `trending`, `travel`, `lifestyle`, `birthday`, `wedding`, `slideshow`, `vlog`, `gaming`, `business`, "
    "`education`, `other`";

TEST(TemplateMetaRecord, WritesOnlyWhatIsSetAndTheCategoryAlways) {
    EXPECT_EQ(written(TemplateMeta{.name = "Trip", .category = TemplateCategory::Other}),
              "{\n  \"name\": \"Trip\",\n  \"category\": \"other\"\n}");
    const TemplateMeta full{
        .name = "Trip",
        .author = "",
        .category = TemplateCategory::Wedding,
        .tags = {""},
        .cover = RationalTime{48, {24, 1}},
        .description = "Two days",
    };
    EXPECT_EQ(
        written_compact(full),
        R"({"name":"Trip","author":"","category":"wedding","tags":[""],"cover":{"value":48,"rate":{"num":24,"den":1}},)"
        R"("description":"Two days"})");
    expect_round_trip(full);
}

TEST(TemplateMetaRecord, EveryCategoryReadsBackUnderItsName) {
    for (int i = 0; i <= static_cast<int>(TemplateCategory::Other); ++i) {
        const auto category = static_cast<TemplateCategory>(i);
        EXPECT_EQ(written(category), "\"" + std::string(to_string(category)) + "\"");
        expect_round_trip(category);
    }
}

TEST(TemplateMetaRecord, MissingKeysTakeTheirDefaults) {
    EXPECT_EQ(read_ok<TemplateMeta>(R"({"name": "Trip"})"), TemplateMeta{.name = "Trip"});
    EXPECT_EQ(read_ok<TemplateMeta>(R"(["Trip"])"), TemplateMeta{.name = "Trip"});
    EXPECT_EQ(read_ok<TemplateMeta>(R"({"name": "Trip", "author": null, "cover": null, "description": null})"),
              TemplateMeta{.name = "Trip"});
    EXPECT_EQ(read_ok<TemplateMeta>(R"({"name": "First", "name": "Last", "category": {"travel": null}})"),
              (TemplateMeta{.name = "Last", .category = TemplateCategory::Travel}));
    EXPECT_EQ(
        read_ok<TemplateMeta>(R"(["Trip", null, "vlog", ["a", "b"], null, "d"])"),
        (TemplateMeta{.name = "Trip", .category = TemplateCategory::Vlog, .tags = {"a", "b"}, .description = "d"}));
}

TEST(TemplateMetaRecord, RefusesWhatItCannotHold) {
    expect_outcomes<TemplateMeta>({
        {R"({"category": "travel"})", "missing field `name`"},
        {R"({"name": null})", "invalid type: null, expected a string"},
        {R"({"name": "Trip", "category": "Travel"})", "unknown variant `Travel`, expected " + std::string(kCategories)},
        {R"({"name": "Trip", "category": {"travel": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"name": "Trip", "category": {}})", "invalid value: map, expected map with a single key"},
        {R"({"name": "Trip", "category": null})", "invalid type: null, expected string or map"},
        {R"({"name": "Trip", "tags": null})", "invalid type: null, expected a sequence"},
        {R"({"name": "Trip", "tags": [1]})", "invalid type: integer `1`, expected a string"},
        {R"([])", "invalid length 0, expected struct TemplateMeta with 6 elements"},
        {R"(["Trip", null, "vlog", [], null, null, 7])", "invalid length 7, expected fewer elements in array"},
        {R"("Trip")", "invalid type: string \"Trip\", expected struct TemplateMeta"},
    });
}

class TemplateRecordTest : public ::testing::Test {
protected:
    // A template document with `schema` (a JSON text) as its own schema member.
    std::string document(std::string_view schema, std::uint64_t id = 7) {
        return R"({"schema": )" + std::string(schema) + R"(, "id": )" + std::to_string(id) +
               R"(, "meta": {"name": "Trip"}, "project": )" + written(project_) + "}";
    }

    Project project_ = template_project();
};

TEST_F(TemplateRecordTest, WritesItsFourKeysInOrderAndReadsThemBack) {
    Template record = Template::make(project_, TemplateMeta{.name = "Trip"}).value();
    record.project.schema = ProjectSchema{1, "morvane.project", {"ext"}};
    const std::string text = written(record);
    EXPECT_LT(text.find("\n  \"schema\""), text.find("\n  \"id\""));
    EXPECT_LT(text.find("\n  \"id\""), text.find("\n  \"meta\""));
    EXPECT_LT(text.find("\n  \"meta\""), text.find("\n  \"project\""));
    expect_round_trip(record);
}

TEST_F(TemplateRecordTest, ItsSchemaIsTheRecordFormAlone) {
    // The project inside keeps the forms of a project file: a bare version there reads.
    core::json::Value inner_bare = parsed(document(R"({"version": 2, "kind": "morvane.template"})"));
    inner_bare["project"]["schema"] = 2u;
    const auto read = persist::read<Template>(inner_bare);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(read->project.schema, ProjectSchema::current());

    expect_outcomes<Template>({
        {document(R"({"version": 2, "kind": "morvane.template"})"), "read"},
        {document(R"([2, "morvane.template", ["x"]])"), "read"},
        {document("2"), "invalid type: integer `2`, expected struct ProjectSchema"},
        {document(R"({"version": 2})"), "missing field `kind`"},
        {document(R"([2])"), "invalid length 1, expected struct ProjectSchema with 3 elements"},
        {R"({"schema_version": {"version": 2, "kind": "morvane.template"}, "id": 1, "meta": {"name": "a"}, "project": )" +
             written(project_) + "}",
         "missing field `schema`"},
        {R"([{"version": 2, "kind": "morvane.template"}, 1, {"name": "a"}])",
         "invalid length 3, expected struct Template with 4 elements"},
        {"7", "invalid type: integer `7`, expected struct Template"},
    });
}

TEST_F(TemplateRecordTest, ReadingRaisesTheTemplateCounterOnly) {
    const std::uint64_t projects = id_counter(IdCounterKind::Project).peek();
    read_ok<Template>(document(R"({"version": 2, "kind": "morvane.template"})", 1'000'000'007));
    EXPECT_GE(id_counter(IdCounterKind::Template).peek(), 1'000'000'008u);
    EXPECT_EQ(id_counter(IdCounterKind::Project).peek(), std::max(projects, project_.id + 1));
}

}  // namespace
}  // namespace morvane::models
