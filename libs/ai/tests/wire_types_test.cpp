#include "morvane/ai/wire_types.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire_test_support.hpp"

namespace {

namespace ai = morvane::ai;
using ai::testing::Case;
using ai::testing::doc;
using ai::testing::outcome;
using ai::testing::read_ok;

// "#2" for the third variant, or the error.
template <class E>
std::string variant_of(std::string_view text) {
    const auto read = morvane::core::json::Codec<E>::read(doc(text));
    return read ? "#" + std::to_string(static_cast<int>(*read)) : read.error().message();
}

TEST(WireTypes, EnumerationsReadANameOrASingleKeyObject) {
    const std::vector<Case> levels = {
        {R"("smooth")", "#1"},
        {R"({"max_smooth": null})", "#2"},
        {R"("recommended")", "#0"},
        {R"({"max_smooth": 1})", "invalid type: integer `1`, expected unit"},
        {R"({"max_smooth": {}})", "invalid type: map, expected unit"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {R"({"smooth": null, "max_smooth": null})", "invalid value: map, expected map with a single key"},
        // the form is checked before the name, the name before the value
        {R"({"Smooth": 1})", "unknown variant `Smooth`, expected one of `recommended`, `smooth`, `max_smooth`"},
        {R"("Smooth")", "unknown variant `Smooth`, expected one of `recommended`, `smooth`, `max_smooth`"},
        {R"(" smooth")", "unknown variant ` smooth`, expected one of `recommended`, `smooth`, `max_smooth`"},
        {R"("1")", "unknown variant `1`, expected one of `recommended`, `smooth`, `max_smooth`"},
        {R"(1)", "invalid type: integer `1`, expected string or map"},
        {R"(null)", "invalid type: null, expected string or map"},
        {R"(["smooth"])", "invalid type: sequence, expected string or map"},
    };
    for (const auto& c : levels) EXPECT_EQ(variant_of<ai::WireStabilizeLevel>(c.text), c.outcome) << c.text;

    const std::vector<Case> others = {
        {R"(0)", "invalid type: integer `0`, expected string or map"},
        {R"("sticker")", "#3"},
        {R"({"video": null, "audio": null})", "invalid value: map, expected map with a single key"},
    };
    for (const auto& c : others) EXPECT_EQ(variant_of<ai::WireTrackKind>(c.text), c.outcome) << c.text;

    EXPECT_EQ(variant_of<ai::WireClipParam>(R"("volume")"), "#4");
    EXPECT_EQ(variant_of<ai::WireClipParam>(R"({"scale": null})"), "#1");
    EXPECT_EQ(variant_of<ai::WireClipParam>(R"("Scale")"),
              "unknown variant `Scale`, expected one of `position`, `scale`, `rotation`, `opacity`, `volume`");
    EXPECT_EQ(variant_of<ai::WireCanvasAspect>(R"("auto")"), "#0");
    EXPECT_EQ(variant_of<ai::WireCanvasAspect>(R"("21:9")"), "#5");
    EXPECT_EQ(variant_of<ai::WireCanvasAspect>(R"("16:10")"),
              "unknown variant `16:10`, expected one of `auto`, `16:9`, `9:16`, `1:1`, `4:5`, `21:9`");
    EXPECT_EQ(variant_of<ai::WireEasing>(R"("ease_in_out")"), "#3");
    EXPECT_EQ(variant_of<ai::WireMarkerColor>(R"("green")"), "#7");
    EXPECT_EQ(variant_of<ai::WireAnimationSlot>(R"("combo")"), "#2");
    EXPECT_EQ(variant_of<ai::WireAudioRole>(R"("extracted")"), "#3");
    EXPECT_EQ(variant_of<ai::WireMaskKind>(R"("star")"), "#5");
}

TEST(WireTypes, AShapeAlsoTakesAnEmptyObjectAsNoData) {
    const std::vector<Case> cases = {
        {R"("ellipse")", "#1"},
        {R"({"ellipse": {}})", "#1"},
        {R"({"ellipse": null})", "#1"},
        {R"({"ellipse": {"a": 1}})", "invalid type: map, expected unit"},
        {R"({"ellipse": []})", "invalid type: sequence, expected unit"},
        {R"({"circle": {}})", "unknown variant `circle`, expected `rectangle` or `ellipse`"},
        {R"("triangle")", "unknown variant `triangle`, expected `rectangle` or `ellipse`"},
    };
    for (const auto& c : cases) EXPECT_EQ(variant_of<ai::WireShape>(c.text), c.outcome) << c.text;
    EXPECT_EQ(variant_of<ai::WireMaskKind>(R"({"star": {}})"), "invalid type: map, expected unit");
}

TEST(WireTypes, NestedRecordsReadBothFormsAndSkipUnknownKeys) {
    EXPECT_EQ(read_ok<ai::WireFilter>(R"({"id": "vivid"})"), (ai::WireFilter{"vivid", std::nullopt}));
    EXPECT_EQ(read_ok<ai::WireFilter>(R"({"id": "vivid", "strength": 1, "intensity": null})"),
              (ai::WireFilter{"vivid", std::nullopt}));
    EXPECT_EQ(read_ok<ai::WireFilter>(R"(["warm", 0.5])"), (ai::WireFilter{"warm", 0.5}));
    EXPECT_EQ(read_ok<ai::WireMask>(R"(["heart"])"),
              (ai::WireMask{ai::WireMaskKind::Heart, std::nullopt, std::nullopt}));
    EXPECT_EQ(read_ok<ai::WireMask>(R"({"kind": {"circle": null}, "feather": 0.25, "invert": true})"),
              (ai::WireMask{ai::WireMaskKind::Circle, 0.25, true}));
    EXPECT_EQ(read_ok<ai::WireChromaKey>(R"({"rgb": [0, 255, 0], "shadow": 1})"),
              (ai::WireChromaKey{{0, 255, 0}, std::nullopt, 1.0}));

    const std::vector<Case> filters = {
        {R"("vivid")", "invalid type: string \"vivid\", expected struct WireFilter"},
        {R"({"intensity": 1})", "missing field `id`"},
        {R"([])", "invalid length 0, expected struct WireFilter with 2 elements"},
        {R"(["vivid", 0.5, 1])", "invalid length 3, expected fewer elements in array"},
        {R"({"id": 5})", "invalid type: integer `5`, expected a string"},
    };
    for (const auto& c : filters) EXPECT_EQ(outcome<ai::WireFilter>(c.text), c.outcome) << c.text;
    const std::vector<Case> masks = {
        {R"({"feather": 1})", "missing field `kind`"},
        {R"({"kind": "oval"})",
         "unknown variant `oval`, expected one of `linear`, `mirror`, `circle`, `rectangle`, `heart`, `star`"},
        {R"({"kind": "star", "invert": 1})", "invalid type: integer `1`, expected a boolean"},
        {R"([])", "invalid length 0, expected struct WireMask with 3 elements"},
    };
    for (const auto& c : masks) EXPECT_EQ(outcome<ai::WireMask>(c.text), c.outcome) << c.text;
    const std::vector<Case> chromas = {
        {R"({"rgb": [0, 255, 0, 0]})", "invalid length 4, expected fewer elements in array"},
        {R"({"rgb": [0, 255]})", "invalid length 2, expected an array of length 3"},
        {R"({"rgb": [0, 256, 0]})", "invalid value: integer `256`, expected u8"},
        {R"({"strength": 1})", "missing field `rgb`"},
        {R"([])", "invalid length 0, expected struct WireChromaKey with 3 elements"},
    };
    for (const auto& c : chromas) EXPECT_EQ(outcome<ai::WireChromaKey>(c.text), c.outcome) << c.text;
}

TEST(WireTypes, GeneratorsTakeTheirFormFromTheTag) {
    using Gen = ai::WireGenerator;
    const std::vector<std::pair<std::string, Gen>> reads = {
        {R"({"type": "text", "content": "Hello"})", Gen{Gen::Text{"Hello"}}},
        {R"({"content": " Hello ", "type": "text"})", Gen{Gen::Text{" Hello "}}},
        {R"({"type": "text", "content": "Hello", "rgba": [1, 2, 3, 4]})", Gen{Gen::Text{"Hello"}}},
        {R"(["text", "Hello"])", Gen{Gen::Text{"Hello"}}},
        {R"({"type": "solid", "rgba": [0, 0, 0, 255]})", Gen{Gen::Solid{{0, 0, 0, 255}}}},
        {R"({"type": "shape", "shape": "ellipse", "rgba": [255, 0, 0, 255]})",
         Gen{Gen::Shape{ai::WireShape::Ellipse, {255, 0, 0, 255}, std::nullopt, std::nullopt}}},
        {R"({"type": "shape", "shape": {"ellipse": {}}, "rgba": [255, 0, 0, 255], "width": 300, "height": null})",
         Gen{Gen::Shape{ai::WireShape::Ellipse, {255, 0, 0, 255}, 300.0f, std::nullopt}}},
        {R"(["shape", "rectangle", [1, 2, 3, 4]])", Gen{Gen::Shape{ai::WireShape::Rectangle, {1, 2, 3, 4}, {}, {}}}},
        {R"(["shape", "rectangle", [1, 2, 3, 4], 0.5])",
         Gen{Gen::Shape{ai::WireShape::Rectangle, {1, 2, 3, 4}, 0.5f, {}}}},
        {R"(["shape", "rectangle", [1, 2, 3, 4], 1, 2])",
         Gen{Gen::Shape{ai::WireShape::Rectangle, {1, 2, 3, 4}, 1.0f, 2.0f}}},
    };
    for (const auto& [text, expected] : reads) EXPECT_EQ(read_ok<Gen>(text), expected) << text;

    const std::vector<Case> failures = {
        {R"("text")", "invalid type: string \"text\", expected internally tagged enum WireGenerator"},
        {R"(null)", "invalid type: null, expected internally tagged enum WireGenerator"},
        {R"(7)", "invalid type: integer `7`, expected internally tagged enum WireGenerator"},
        {R"({"content": "Hello"})", "missing field `type`"},
        {R"([])", "missing field `type`"},
        {R"({"type": 1, "content": "Hello"})", "invalid type: integer `1`, expected variant identifier"},
        {R"([1, "Hello"])", "invalid type: integer `1`, expected variant identifier"},
        {R"({"type": null})", "invalid type: null, expected variant identifier"},
        {R"({"type": "image"})", "unknown variant `image`, expected one of `text`, `solid`, `shape`"},
        {R"({"type": "circle"})", "unknown variant `circle`, expected one of `text`, `solid`, `shape`"},
        {R"({"type": "Text", "content": "Hello"})", "unknown variant `Text`, expected one of `text`, `solid`, `shape`"},
        // the tag is read before the form's entries, wherever it stands
        {R"({"content": 5, "type": "image"})", "unknown variant `image`, expected one of `text`, `solid`, `shape`"},
        {R"({"type": "text"})", "missing field `content`"},
        {R"({"type": "text", "content": 5})", "invalid type: integer `5`, expected a string"},
        {R"(["text", "Hello", "x"])", "invalid length 2, expected 1 element in sequence"},
        {R"(["shape", "ellipse", [0, 0, 0, 0], 1, 2, 3])", "invalid length 5, expected 4 elements in sequence"},
        {R"(["text"])", "invalid length 0, expected struct variant WireGenerator::Text with 1 element"},
        {R"(["solid"])", "invalid length 0, expected struct variant WireGenerator::Solid with 1 element"},
        {R"(["shape", "ellipse"])", "invalid length 1, expected struct variant WireGenerator::Shape with 4 elements"},
        {R"({"type": "shape", "shape": "circle", "rgba": [0, 0, 0, 255]})",
         "unknown variant `circle`, expected `rectangle` or `ellipse`"},
        {R"({"type": "shape", "rgba": [0, 0, 0, 255]})", "missing field `shape`"},
        {R"({"type": "solid", "rgba": [0, 0, 0]})", "invalid length 3, expected an array of length 4"},
        {R"({"type": "solid", "rgba": [0, 0, 0, 0, 0]})", "invalid length 5, expected fewer elements in array"},
        {R"({"type": "solid", "rgba": [0, 0, 0, 256]})", "invalid value: integer `256`, expected u8"},
        {R"({"type": "solid", "rgba": [0, 0, 0, 1.5]})", "invalid type: floating point `1.5`, expected u8"},
        {R"({"type": "solid", "rgba": "red"})", "invalid type: string \"red\", expected an array of length 4"},
        {R"({"type": "shape", "shape": "ellipse", "rgba": [0, 0, 0, 0], "width": "wide"})",
         "invalid type: string \"wide\", expected f32"},
        {R"({"type": "shape", "shape": "ellipse", "rgba": [0, 0, 0, 0], "width": 1e39})",
         "invalid value: floating point `1e+39`, expected a finite f32"},
    };
    for (const auto& c : failures) EXPECT_EQ(outcome<Gen>(c.text), c.outcome) << c.text;
}

TEST(WireTypes, EnumerationFragmentsFollowWhichVariantsAreDescribed) {
    EXPECT_EQ(ai::fragment_of<ai::WireCanvasAspect>().dump(),
              R"({"description":"Canvas aspect-ratio presets the agent may pick.","oneOf":[)"
              R"({"enum":["16:9","9:16","1:1","4:5","21:9"],"type":"string"},)"
              R"({"const":"auto","description":"Follow the footage: canvas shape and size derive from the largest\n)"
              R"(video media on the timeline (the default).","type":"string"}]})");
    EXPECT_EQ(ai::fragment_of<ai::WireTrackKind>().dump(),
              R"({"description":"Track lane categories the agent may create or target.\n\nThe engine has more kinds )"
              R"((effect / filter / adjustment lanes); the agent\ncannot create those yet — it applies effects, )"
              R"(filters, and adjustments to\nclips directly instead.","oneOf":[)"
              R"({"const":"video","description":"Footage and other imported picture media.","type":"string"},)"
              R"({"const":"audio","description":"Imported sound media.","type":"string"},)"
              R"({"const":"text","description":"Titles and captions.","type":"string"},)"
              R"({"const":"sticker","description":"Graphic overlays: solid colors and shapes.","type":"string"}]})");
    EXPECT_EQ(ai::fragment_of<ai::WireEasing>().dump(),
              R"({"description":"Interpolation toward the next keyframe. (Custom bezier curves exist in\nthe engine )"
              R"x(but are inspector-only; the agent surface stays simple.)","enum":["linear","ease_in","ease_out",)x"
              R"("ease_in_out"],"type":"string"})");
    const ai::Schema params = ai::fragment_of<ai::WireClipParam>();
    ASSERT_EQ(params["oneOf"].size(), 5u);
    EXPECT_EQ(params["oneOf"][3]["description"], "Layer opacity 0.0\u20131.0.");
    EXPECT_EQ(params["oneOf"][4]["const"], "volume");

    const std::vector<std::pair<ai::Schema, std::string>> lists = {
        {ai::fragment_of<ai::WireAnimationSlot>(), R"(["in","out","combo"])"},
        {ai::fragment_of<ai::WireAudioRole>(), R"(["music","sfx","voiceover","extracted"])"},
        {ai::fragment_of<ai::WireMarkerColor>(), R"(["teal","blue","purple","pink","red","orange","yellow","green"])"},
        {ai::fragment_of<ai::WireStabilizeLevel>(), R"(["recommended","smooth","max_smooth"])"},
        {ai::fragment_of<ai::WireMaskKind>(), R"(["linear","mirror","circle","rectangle","heart","star"])"},
        {ai::fragment_of<ai::WireShape>(), R"(["rectangle","ellipse"])"},
    };
    for (const auto& [fragment, names] : lists) {
        EXPECT_EQ(fragment["enum"].dump(), names);
        EXPECT_EQ(fragment["type"], "string") << names;
        EXPECT_EQ(fragment.size(), 3u) << names;
    }
    EXPECT_TRUE(lists[0].first["description"].get<std::string>().starts_with("Animation slot ("));
    EXPECT_TRUE(lists[3].first["description"].get<std::string>().starts_with("Stabilization strength presets"));
    EXPECT_TRUE(lists[4].first["description"].get<std::string>().starts_with("Mask shape kinds ("));

    // the nullable forms of optional members
    EXPECT_EQ(ai::fragment_of<std::optional<ai::WireStabilizeLevel>>()["enum"].dump(),
              R"(["recommended","smooth","max_smooth",null])");
    EXPECT_EQ(ai::fragment_of<std::optional<ai::WireStabilizeLevel>>()["type"].dump(), R"(["string","null"])");
    EXPECT_EQ(ai::fragment_of<std::optional<ai::WireCanvasAspect>>().dump(),
              R"({"anyOf":[)" + ai::fragment_of<ai::WireCanvasAspect>().dump() + R"(,{"type":"null"}]})");
    EXPECT_EQ(ai::fragment_of<std::optional<ai::WireMask>>()["type"].dump(), R"(["object","null"])");
}

TEST(WireTypes, RecordFragmentsCarryTheirMembersTexts) {
    EXPECT_EQ(
        ai::fragment_of<ai::WireMask>().dump(),
        R"({"description":"A shaped alpha mask on a media-backed visual clip.","properties":{)"
        R"("feather":{"description":"Edge softness, 0 (hard) … 1 (fully feathered). Defaults to 0.",)"
        R"("format":"double","type":["number","null"]},)"
        R"("invert":{"description":"Keep the outside instead of the inside.","type":["boolean","null"]},)"
        R"("kind":{"description":"Mask shape kinds (the mask presets of the editor).","enum":["linear",)"
        R"("mirror","circle","rectangle","heart","star"],"type":"string"}},"required":["kind"],"type":"object"})");
    EXPECT_EQ(ai::fragment_of<ai::WireChromaKey>().dump(),
              R"({"description":"Chroma key settings for green-screen style removal.","properties":{)"
              R"("rgb":{"description":"Key color as `[red, green, blue]`, each 0-255.","items":{"format":"uint8",)"
              R"("maximum":255,"minimum":0,"type":"integer"},"maxItems":3,"minItems":3,"type":"array"},)"
              R"("shadow":{"description":"Shadow retention, 0 … 1. Defaults to 0.","format":"double",)"
              R"("type":["number","null"]},"strength":{"description":"Keying strength (tolerance), 0 … 1. )"
              R"(Defaults to 0.","format":"double","type":["number","null"]}},"required":["rgb"],"type":"object"})");
}

TEST(WireTypes, TheGeneratorFragmentIsAChoiceOfThreeTaggedForms) {
    const std::string rgba = R"("rgba":{"description":"Fill color as `[red, green, blue, alpha]`, each 0-255.",)"
                             R"("items":{"format":"uint8","maximum":255,"minimum":0,"type":"integer"},"maxItems":4,)"
                             R"("minItems":4,"type":"array"})";
    EXPECT_EQ(ai::fragment_of<ai::WireGenerator>().dump(),
              R"({"description":"Synthetic clip content the agent may create.","oneOf":[)"
              R"({"description":"A title / text layer (rendered with the default style; styling is\npreserved when )"
              R"(replacing the text of an existing text clip).","properties":{"content":{"description":)"
              R"("The text to display.","type":"string"},"type":{"const":"text","type":"string"}},)"
              R"("required":["type","content"],"type":"object"},)"
              R"({"description":"A solid color fill covering the canvas.","properties":{)" +
                  rgba +
                  R"(,"type":{"const":"solid","type":"string"}},"required":["type","rgba"],"type":"object"},)"
                  R"({"description":"A filled vector shape centered on the canvas.","properties":{)"
                  R"("height":{"description":"Height in reference pixels. Omit to keep the clip's current )"
                  R"(size.","format":"float","type":["number","null"]},)" +
                  rgba +
                  R"(,"shape":{"description":"Geometry of a generated shape clip.","enum":["rectangle","ellipse"],)"
                  R"("type":"string"},"type":{"const":"shape","type":"string"},"width":{"description":"Width in )"
                  R"(reference pixels (1080px-tall canvas). Omit to keep the\nclip's current size when editing an )"
                  R"(existing shape.","format":"float","type":["number","null"]}},"required":["type","shape","rgba"],)"
                  R"("type":"object"}]})");
}

}  // namespace
