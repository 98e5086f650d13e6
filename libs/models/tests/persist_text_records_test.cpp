#include "morvane/models/persist/text_records.hpp"

#include <gtest/gtest.h>

#include "persist_test_support.hpp"

namespace morvane::models {
namespace {

using testing::expect_outcomes;
using testing::expect_round_trip;
using testing::read_ok;
using testing::written;
using testing::written_compact;

constexpr const char* kDefaultStyle =
    R"({"font":"","size":90.0,"bold":false,"italic":false,"underline":false,"case":"Normal",)"
    R"("fill":[255,255,255,255],"letter_spacing":0.0,"line_spacing":1.2,"align_h":"Center","align_v":"Middle",)"
    R"("wrap":true,"stroke":null,"background":null,"shadow":null})";

TEST(PersistText, EmptyStylesReadAsTheDefaultStyle) {
    EXPECT_EQ(read_ok<TextStyle>("{}"), TextStyle{});
    EXPECT_EQ(read_ok<TextStyle>("[]"), TextStyle{});
    EXPECT_EQ(written_compact(TextStyle{}), kDefaultStyle);
    EXPECT_EQ(written(TextStyle{}).substr(0, 36), "{\n  \"font\": \"\",\n  \"size\": 90.0,\n  \"b");

    const TextStyle three = read_ok<TextStyle>("[\"Inter\", 48, true]");
    EXPECT_EQ(three, (TextStyle{.font = "Inter", .size = 48.0f, .bold = true}));
    EXPECT_TRUE(three.wrap);
    EXPECT_EQ(three.fill, (Rgba{255, 255, 255, 255}));

    const std::string sixteen =
        "[\"\", 90, false, false, false, \"Normal\", [255, 255, 255, 255], 0, 1.2, \"Center\", \"Middle\", true,"
        " null, null, null, null]";
    EXPECT_EQ(read_ok<TextStyle>(sixteen), TextStyle{});
    EXPECT_EQ(testing::read_outcome<TextStyle>(sixteen.substr(0, sixteen.size() - 1) + ", 1]"),
              "invalid length 17, expected fewer elements in array");

    // A key spelled otherwise is skipped and the real key keeps its default; a repeated key keeps
    // its last value.
    EXPECT_EQ(read_ok<TextStyle>("{\"Font\": \"Inter\", \"letterSpacing\": 3, \"size\": 10, \"size\": 20}"),
              (TextStyle{.size = 20.0f}));
}

TEST(PersistText, EveryKeyIsWrittenAndThePresetOnlyWhenPresent) {
    TextStyle full{
        .font = "Noto Sans",
        .size = 64.5f,
        .bold = true,
        .italic = true,
        .underline = true,
        .text_case = TextCase::Title,
        .fill = Rgba{10, 20, 30, 40},
        .letter_spacing = -1.5f,
        .line_spacing = 0.9f,
        .align_h = TextAlignH::Right,
        .align_v = TextAlignV::Bottom,
        .wrap = false,
        .stroke = TextStroke{Rgba{0, 0, 0, 255}, 2.0f},
        .background = TextBackground{Rgba{255, 0, 0, 128}, 0.25f},
        .shadow = TextShadow{Rgba{0, 0, 0, 200}, 0.5f, 4.0f},
        .effect_preset = "neon",
    };
    EXPECT_EQ(
        written_compact(full),
        R"({"font":"Noto Sans","size":64.5,"bold":true,"italic":true,"underline":true,"case":"Title",)"
        R"("fill":[10,20,30,40],"letter_spacing":-1.5,"line_spacing":0.9,"align_h":"Right","align_v":"Bottom",)"
        R"("wrap":false,"stroke":{"rgba":[0,0,0,255],"width":2.0},"background":{"rgba":[255,0,0,128],"radius":0.25},)"
        R"("shadow":{"rgba":[0,0,0,200],"blur":0.5,"distance":4.0},"effect_preset":"neon"})");
    expect_round_trip(full);
    full.effect_preset = "";
    expect_round_trip(full);
    EXPECT_NE(written_compact(full).find(R"("effect_preset":"")"), std::string::npos);

    for (const char* text : {"{\"stroke\": null, \"background\": null, \"shadow\": null, \"effect_preset\": null}",
                             "[\"\", 90, false, false, false, \"Normal\", [255, 255, 255, 255], 0, 1.2, \"Center\","
                             " \"Middle\", true, null, null, null, null]"}) {
        EXPECT_EQ(read_ok<TextStyle>(text), TextStyle{}) << text;
    }
    EXPECT_EQ(read_ok<TextStyle>("{\"effect_preset\": \"unknown-preset\"}").effect_preset, "unknown-preset");
}

TEST(PersistText, StyleFailuresNameTheExpectation) {
    const char* cases_list = "expected one of `Normal`, `Upper`, `Lower`, `Title`";
    expect_outcomes<TextStyle>({
        {"{\"case\": \"upper\"}", std::string("unknown variant `upper`, ") + cases_list},
        {"{\"case\": {\"Upper\": null}}", "read"},
        {"{\"case\": {\"Upper\": 0}}", "invalid type: integer `0`, expected unit"},
        {"{\"align_h\": {}}", "invalid value: map, expected map with a single key"},
        {"{\"align_h\": \"left\"}", "unknown variant `left`, expected one of `Left`, `Center`, `Right`"},
        {"{\"align_v\": \"center\"}", "unknown variant `center`, expected one of `Top`, `Middle`, `Bottom`"},
        {"{\"align_v\": 1}", "invalid type: integer `1`, expected string or map"},
        {"{\"size\": 48}", "read"},
        {"{\"size\": \"48\"}", "invalid type: string \"48\", expected f32"},
        {"{\"size\": null}", "invalid type: null, expected f32"},
        {"{\"fill\": [255, 255, 255]}", "invalid length 3, expected an array of length 4"},
        {"{\"fill\": [255, 255, 255, 255, 255]}", "invalid length 5, expected fewer elements in array"},
        {"{\"fill\": [256, 0, 0, 0]}", "invalid value: integer `256`, expected u8"},
        {"{\"fill\": [-1, 0, 0, 0]}", "invalid value: integer `-1`, expected u8"},
        {"{\"fill\": [255.0, 0, 0, 0]}", "invalid type: floating point `255.0`, expected u8"},
        {"{\"fill\": \"white\"}", "invalid type: string \"white\", expected an array of length 4"},
        {"{\"bold\": 1}", "invalid type: integer `1`, expected a boolean"},
        {"{\"wrap\": null}", "invalid type: null, expected a boolean"},
        {"{\"font\": null}", "invalid type: null, expected a string"},
        {"{\"effect_preset\": 5}", "invalid type: integer `5`, expected a string"},
        {"\"bold\"", "invalid type: string \"bold\", expected struct TextStyle"},
        {"{\"stroke\": {\"rgba\": [0, 0, 0, 255]}}", "missing field `width`"},
        {"{\"stroke\": {\"width\": 2}}", "missing field `rgba`"},
        {"{\"stroke\": [[0, 0, 0, 255], 2]}", "read"},
        {"{\"stroke\": [[0, 0, 0, 255]]}", "invalid length 1, expected struct TextStroke with 2 elements"},
        {"{\"stroke\": [[0, 0, 0, 255], 2, 3]}", "invalid length 3, expected fewer elements in array"},
        {"{\"shadow\": [[0, 0, 0, 255], 1]}", "invalid length 2, expected struct TextShadow with 3 elements"},
        {"{\"shadow\": {\"rgba\": [0, 0, 0, 255]}}", "missing field `blur`"},
        {"{\"background\": \"box\"}", "invalid type: string \"box\", expected struct TextBackground"},
        {"{\"background\": [[0, 0, 0, 255]]}", "invalid length 1, expected struct TextBackground with 2 elements"},
    });
    EXPECT_EQ(read_ok<TextStyle>("{\"stroke\": [[0, 0, 0, 255], 2]}").stroke, (TextStroke{Rgba{0, 0, 0, 255}, 2.0f}));
    EXPECT_EQ(read_ok<TextCase>("{\"Upper\": null}"), TextCase::Upper);
}

}  // namespace
}  // namespace morvane::models
