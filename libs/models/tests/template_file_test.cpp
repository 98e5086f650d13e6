#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "morvane/core/json_parse.hpp"
#include "morvane/models/persist/project_file.hpp"
#include "template_test_support.hpp"

namespace morvane::models {
namespace {

using namespace testing;

class TemplateFileTest : public ::testing::Test {
protected:
    TemplateFileTest() {
        project_.timeline.insert_clip(kMainLane, slot_clip(1, 1, 0, 48, Replaceable{0, SlotMedia::Any, "Intro"}))
            .value();
        project_.timeline.insert_clip(kAudioLane, slot_clip(2, 1, 0, 48, slot(0, SlotMedia::AudioOnly))).value();
    }

    Template made(TemplateMeta meta = {.name = "Trip"}) { return Template::make(project_, std::move(meta)).value(); }

    // The saved text of a template, parsed, for documents made by hand from it.
    core::json::Value saved_document(const Template& design) {
        const fs::path file = folder_ / "document.morvanet";
        EXPECT_TRUE(design.save(file).has_value());
        return core::json::parse(file_text(file)).value();
    }

    std::string load_outcome(const fs::path& path) {
        const auto loaded = Template::load(path);
        return loaded ? std::string("loaded") : loaded.error().message();
    }

    std::string load_text_outcome(std::string_view text) {
        const fs::path file = folder_ / "hand-made.morvanet";
        write_file(file, text);
        return load_outcome(file);
    }

    Project project_ = template_project();
    TempFolder folder_;
};

TEST_F(TemplateFileTest, SavesTheTemplateDocumentWithOneFinalLineFeed) {
    const Template design = made({.name = "Trip", .category = TemplateCategory::Other});
    const fs::path file = folder_ / "template.morvanet";
    ASSERT_TRUE(design.save(file).has_value());
    const std::string text = file_text(file);

    const std::string head =
        "{\n  \"schema\": {\n    \"version\": 2,\n    \"kind\": \"morvane.template\"\n  },\n  \"id\": " +
        std::to_string(design.id) +
        ",\n  \"meta\": {\n    \"name\": \"Trip\",\n    \"category\": \"other\"\n  },\n  \"project\": {\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_TRUE(text.ends_with("\n}\n") && !text.ends_with("\n\n")) << text.substr(text.size() - 8);

    ASSERT_TRUE(design.save(file).has_value());
    EXPECT_EQ(file_text(file), text);
    EXPECT_EQ(listing(folder_.path()).size(), 1u);  // no hidden sibling left behind
}

TEST_F(TemplateFileTest, LoadsWhatItSaved) {
    const Template design = made({
        .name = "Trip",
        .author = "Ana",
        .category = TemplateCategory::Travel,
        .tags = {"summer", "beach"},
        .cover = RationalTime{36, {24, 1}},
        .description = "Three shots",
    });
    const fs::path file = folder_ / "template.morvanet";
    ASSERT_TRUE(design.save(file).has_value());
    EXPECT_EQ(Template::load(file), design);
}

TEST_F(TemplateFileTest, SavesTheCurrentTemplateSchemaWhateverTheTemplateHolds) {
    Template design = made();
    design.schema = ProjectSchema{1, "morvane.template", {"old-extension"}};
    design.project.schema = ProjectSchema{1, "morvane.project", {"kept"}};
    const Template before = design;
    const fs::path file = folder_ / "template.morvanet";
    ASSERT_TRUE(design.save(file).has_value());
    EXPECT_EQ(design, before);

    auto loaded = Template::load(file);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(loaded->schema, Template::current_schema());
    EXPECT_EQ(loaded->project.schema, (ProjectSchema{1, "morvane.project", {"kept"}}));
}

TEST_F(TemplateFileTest, AVersionOneTemplateLoadsAsVersionOne) {
    core::json::Value document = saved_document(made());
    document["schema"] = {{"version", 1}, {"kind", "morvane.template"}, {"extensions", {"x"}}};
    const fs::path file = folder_ / "v1.morvanet";
    write_file(file, document.dump());

    auto loaded = Template::load(file);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(loaded->schema, (ProjectSchema{1, "morvane.template", {"x"}}));
    ASSERT_TRUE(loaded->save(file).has_value());
    EXPECT_EQ(Template::load(file)->schema, Template::current_schema());
}

// The file is replaced through a hidden sibling, never truncated in place: a reader holding the
// old file keeps the old bytes, and a failed save leaves the old file whole.
TEST_F(TemplateFileTest, SavingReplacesTheFileAndAFailedSaveLeavesItWhole) {
    const fs::path file = folder_ / "template.morvanet";
    write_file(file, "installed template");
    const fs::path witness = folder_ / "witness";
    fs::create_hard_link(file, witness);

    ASSERT_TRUE(made().save(file).has_value());
    EXPECT_EQ(file_text(witness), "installed template");
    EXPECT_NE(file_text(file), "installed template");

    Template unwritable = made();
    unwritable.project.media_pool.at(MediaId{1}).path = "media/\xff.mp4";
    const std::string saved = file_text(file);
    const auto failed = unwritable.save(file);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind(), TemplateSaveError::Kind::Encode);
    EXPECT_EQ(failed.error().message(), "path contains invalid UTF-8 characters");
    EXPECT_EQ(file_text(file), saved);

    const fs::path link = folder_ / "link.morvanet";
    fs::create_symlink(witness, link);
    const auto through_link = made().save(link);
    ASSERT_FALSE(through_link.has_value());
    EXPECT_EQ(through_link.error().kind(), TemplateSaveError::Kind::Write);
    EXPECT_EQ(file_text(witness), "installed template");

    const auto nowhere = made().save(folder_ / "missing" / "template.morvanet");
    ASSERT_FALSE(nowhere.has_value());
    EXPECT_NE(nowhere.error().message().find("No such file or directory"), std::string::npos)
        << nowhere.error().message();
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    EXPECT_EQ(listing(folder_.path()).size(), 3u);  // the file, the witness and the link
}

TEST_F(TemplateFileTest, RefusesFilesThatAreNoTemplate) {
    const fs::path project_file = folder_ / "project.morvane";
    ASSERT_TRUE(persist::save_project(project_, project_file).has_value());

    core::json::Value schema_version_only = saved_document(made());
    schema_version_only["schema_version"] = schema_version_only["schema"];
    schema_version_only.erase("schema");
    core::json::Value version_three = saved_document(made());
    version_three["schema"]["version"] = 3;
    core::json::Value wrong_case = saved_document(made());
    wrong_case["schema"]["kind"] = "Morvane.Template";
    core::json::Value capital_category = saved_document(made());
    capital_category["meta"]["category"] = "Travel";
    core::json::Value no_category = saved_document(made());
    no_category["meta"].erase("category");

    const std::string found_project = R"(ProjectSchema { version: 2, kind: "morvane.project", extensions: [] })";
    const std::string expected =
        R"(, expected ProjectSchema { version: 2, kind: "morvane.template", extensions: [] }))";
    struct Case {
        const char* name;
        std::string text;
        std::string outcome;
    };
    const Case cases[] = {
        {"project file", file_text(project_file), "unsupported project schema (found " + found_project + expected},
        {"bare schema number", R"({"schema": 2})", "unsupported project schema (found " + found_project + expected},
        {"version 3", version_three.dump(),
         R"(unsupported project schema (found ProjectSchema { version: 3, kind: "morvane.template", extensions: [] })" +
             expected},
        {"kind in another case", wrong_case.dump(),
         R"(unsupported project schema (found ProjectSchema { version: 2, kind: "Morvane.Template", extensions: [] })" +
             expected},
        {"schema_version only", schema_version_only.dump(), "invalid project file: missing field `schema`"},
        {"category with a capital", capital_category.dump(),
         "invalid project file: unknown variant `Travel`, expected one of `trending`, `travel`, `lifestyle`, "
         "`birthday`, `wedding`, `slideshow`, `vlog`, `gaming`, `business`, `education`, `other`"},
        {"no category", no_category.dump(), "loaded"},
        {"no schema", R"({"id": 1})", "invalid project file: missing schema"},
        {"schema in no form", R"({"schema": "2"})",
         "invalid project file: invalid schema: data did not match any variant of untagged enum Repr"},
        {"not JSON", "{", "invalid project file: EOF while parsing an object at line 1 column 1"},
        {"not UTF-8", "{\"schema\": \"\xff\"}", "invalid project file: stream did not contain valid UTF-8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load_text_outcome(c.text), c.outcome) << c.name;
    }
    EXPECT_EQ(load_outcome(folder_ / "missing.morvanet"), "invalid project file: No such file or directory");
    EXPECT_EQ(load_outcome(folder_.path()), "invalid project file: Is a directory");
    // A FIFO is refused without a read that would wait for a writer.
    const fs::path pipe = folder_ / "pipe.morvanet";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(load_outcome(pipe), "invalid project file: not a regular file");
    write_file(folder_ / "no-category.morvanet", no_category.dump());
    EXPECT_EQ(Template::load(folder_ / "no-category.morvanet")->meta.category, TemplateCategory::Trending);
}

TEST_F(TemplateFileTest, LoadingRaisesTheIdCountersAndNormalisesTheLanes) {
    core::json::Value document = saved_document(made());
    document["id"] = 2'000'000'040;
    std::swap(document["project"]["timeline"]["order"][0], document["project"]["timeline"]["order"][1]);
    const fs::path file = folder_ / "ids.morvanet";
    write_file(file, document.dump());

    auto loaded = Template::load(file);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_GE(made().id, 2'000'000'041u);
    EXPECT_EQ(loaded->project.timeline.order, project_.timeline.order);
}

}  // namespace
}  // namespace morvane::models
