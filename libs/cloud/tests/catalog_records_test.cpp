#include "morvane/cloud/catalog_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_outcome.hpp"

namespace morvane::cloud {
namespace {

using testing::Case;
using testing::outcome;

// A document of one entry: the four required keys plus `extra` (",\"key\":value" pieces).
std::string one_entry(const std::string& extra, const std::string& kind = R"("sfx")") {
    return R"({"entries":[{"id":"e","kind":)" + kind + R"(,"name":"n","file_url":"f")" + extra + "}]}";
}

TEST(CatalogRecords, MinimalEntryTakesEveryDefault) {
    const auto doc = CatalogResponse::from_json(one_entry(""));
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->entries.size(), 1u);
    CatalogEntry expected;
    expected.id = "e";
    expected.kind = CatalogKind::Sfx;
    expected.name = "n";
    expected.file_url = "f";
    EXPECT_EQ(doc->entries[0], expected);
    const auto empty = CatalogResponse::from_json(R"({"entries":[]})");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->entries.empty());
}

TEST(CatalogRecords, FullEntryInBothFormsAndOrderKept) {
    const std::string full =
        R"({"id":"a","kind":"lut","name":"N","category":"c","tags":["x","y"],"file_url":"f","preview_url":"p",)"
        R"("size_bytes":18446744073709551615,"checksum_sha256":"ab","min_schema_version":4294967295,"author":"au",)"
        R"("license":"li","duration_seconds":3,"slot_count":2,"foreign":{"k":[{}]}})";
    const std::string positional =
        R"(["a","lut","N","c",["x","y"],"f","p",18446744073709551615,"ab",4294967295,"au","li",3,2])";
    const auto doc = CatalogResponse::from_json(R"({"entries":[)" + full + "," + positional + "," +
                                                R"({"id":"a","kind":"template","name":"M","file_url":"g"}]})");
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    ASSERT_EQ(doc->entries.size(), 3u);
    const CatalogEntry expected{"a",  CatalogKind::Lut, "N",  "c",  {"x", "y"}, "f", "p", 18446744073709551615u,
                                "ab", 4294967295u,      "au", "li", 3.0,        2u};
    EXPECT_EQ(doc->entries[0], expected);
    EXPECT_EQ(doc->entries[1], expected);
    EXPECT_EQ(doc->entries[2].name, "M");
    EXPECT_EQ(doc->entries[2].kind, CatalogKind::Template);
    const auto positional_doc = CatalogResponse::from_json(R"([[["a","sfx","N","",[],"f"]]])");
    ASSERT_TRUE(positional_doc.has_value());
    EXPECT_EQ(positional_doc->entries[0].file_url, "f");
}

TEST(CatalogRecords, KindsReadByExactTextWithOtherForTheRest) {
    struct KindCase {
        std::string kind;
        CatalogKind expected;
    };
    const std::vector<KindCase> kinds = {
        {R"("template")", CatalogKind::Template}, {R"("text_preset")", CatalogKind::TextPreset},
        {R"("sfx")", CatalogKind::Sfx},           {R"("lut")", CatalogKind::Lut},
        {R"("lottie")", CatalogKind::Lottie},     {R"("skill")", CatalogKind::Skill},
        {R"("music")", CatalogKind::Other},       {R"("Template")", CatalogKind::Other},
        {R"({"lut":null})", CatalogKind::Lut},
    };
    for (const KindCase& c : kinds) {
        const auto doc = CatalogResponse::from_json(one_entry("", c.kind));
        ASSERT_TRUE(doc.has_value()) << c.kind;
        EXPECT_EQ(doc->entries[0].kind, c.expected) << c.kind;
    }
}

TEST(CatalogRecords, AnyFaultFailsTheWholeDocument) {
    const std::vector<Case> cases = {
        {"{}", "missing field `entries` at line 1 column 2"},
        {R"({"entries":null})", "invalid type: null, expected a sequence at line 1 column 15"},
        {R"({"entries":{}})", "invalid type: map, expected a sequence at line 1 column 12"},
        {one_entry("", "null"), "expected value at line 1 column 30"},
        {R"({"entries":[{"id":"e","kind":"sfx","name":"n","file_url":"f"},{"id":"e2","kind":"sfx","name":"n"}]})",
         "missing field `file_url` at line 1 column 97"},
        {one_entry(R"(,"category":null)"), "invalid type: null, expected a string at line 1 column 76"},
        {one_entry(R"(,"tags":["a",1])"), "invalid type: integer `1`, expected a string at line 1 column 74"},
        {one_entry(R"(,"tags":null)"), "invalid type: null, expected a sequence at line 1 column 72"},
        {one_entry(R"(,"size_bytes":-1)"), "invalid value: integer `-1`, expected u64 at line 1 column 76"},
        {one_entry(R"(,"size_bytes":1.5)"), "invalid type: floating point `1.5`, expected u64 at line 1 column 77"},
        {one_entry(R"(,"min_schema_version":4294967296)"),
         "invalid value: integer `4294967296`, expected u32 at line 1 column 92"},
        {one_entry(R"(,"slot_count":1e0)"), "invalid type: floating point `1.0`, expected u32 at line 1 column 77"},
        {one_entry(R"(,"duration_seconds":"3")"), "invalid type: string \"3\", expected f64 at line 1 column 83"},
        {one_entry(R"(,"preview_url":5)"), "invalid type: integer `5`, expected a string at line 1 column 76"},
        {R"({"entries":[["e","sfx","n"]]})",
         "invalid length 5, expected struct CatalogEntry with 14 elements at line 1 column 27"},
        {R"({"entries":[["e","sfx","n","c",[]]]})",
         "invalid length 5, expected struct CatalogEntry with 14 elements at line 1 column 34"},
        {R"({"entries":[["e","sfx"]]})",
         "invalid length 2, expected struct CatalogEntry with 14 elements at line 1 column 23"},
        {R"({"entries":[["e"]]})",
         "invalid length 1, expected struct CatalogEntry with 14 elements at line 1 column 17"},
        {R"({"entries":[[]]})", "invalid length 0, expected struct CatalogEntry with 14 elements at line 1 column 14"},
        {R"({"entries":[["e","sfx","n","",[],"f",null,0,"",null,"","",null,null,1]]})",
         "trailing characters at line 1 column 69"},
        {"[]", "invalid length 0, expected struct CatalogResponse with 1 element at line 1 column 2"},
        {R"({"entries":["e"]})", "invalid type: string \"e\", expected struct CatalogEntry at line 1 column 15"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(CatalogResponse::from_json(c.body)), c.outcome) << c.body;
}

}  // namespace
}  // namespace morvane::cloud
