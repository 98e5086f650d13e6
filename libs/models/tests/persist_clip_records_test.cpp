// The stored form of a clip: which of its 31 keys are written, what a reader puts in place of a
// missing one, the array form and the counters that reading raises.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/persist/clip_records.hpp"
#include "persist_test_support.hpp"

namespace morvane::models {
namespace {

using testing::expect_outcomes;
using testing::read_ok;
using testing::written_compact;

constexpr std::string_view kContent = R"({"Generated": "Effect"})";
constexpr std::string_view kSpan = R"({"start": [0, [24, 1]], "duration": [24, [24, 1]]})";

std::string clip_object(std::string_view extra = "", std::string_view id = "41") {
    return "{\"id\": " + std::string(id) + ", \"content\": " + std::string(kContent) +
           ", \"timeline\": " + std::string(kSpan) + std::string(extra) + "}";
}

Clip plain() { return testing::generated_clip(41, Generator{Generator::Effect{}}, 0, 24); }

const std::string kSpanWritten =
    R"({"start":{"value":0,"rate":{"num":24,"den":1}},"duration":{"value":24,"rate":{"num":24,"den":1}}})";
const std::string kTransformWritten = R"({"position":[0.0,0.0],"scale":1.0,"rotation":0.0,"opacity":1.0})";

TEST(PersistClipRecords, ClipAtItsDefaultsWritesFiveKeys) {
    EXPECT_EQ(written_compact(plain()), R"({"id":41,"content":{"Generated":"Effect"},"timeline":)" + kSpanWritten +
                                            R"(,"link":null,"transform":)" + kTransformWritten + "}");
    const Clip read = read_ok<Clip>(clip_object());
    EXPECT_EQ(read, plain());
    EXPECT_EQ(read.speed, (Rational{1, 1}));
    EXPECT_TRUE(read.preserve_pitch);
    EXPECT_FALSE(read.link.has_value());
    EXPECT_GE(id_counter(IdCounterKind::Clip).peek(), 42u);
}

TEST(PersistClipRecords, EachMemberIsWrittenOnlyAwayFromItsDefault) {
    const struct {
        std::string name;
        void (*change)(Clip&);
        std::string written;  // the member as it appears in the compact text; empty: not written
    } cases[] = {
        {"speed 2/2",
         [](Clip& c) {
             c.speed = {2, 2};
         },
         ""},
        {"speed 0/0",
         [](Clip& c) {
             c.speed = {0, 0};
         },
         ""},
        {"speed 1/2",
         [](Clip& c) {
             c.speed = {1, 2};
         },
         R"("speed":{"num":1,"den":2})"},
        {"preserve_pitch true", [](Clip& c) { c.preserve_pitch = true; }, ""},
        {"preserve_pitch false", [](Clip& c) { c.preserve_pitch = false; }, R"("preserve_pitch":false)"},
        {"volume constant 1", [](Clip& c) { c.volume = ScalarParam::constant(1.0f); }, ""},
        {"volume keyframed at 1",
         [](Clip& c) {
             c.volume = ScalarParam::keyframed({{0, 1.0f, {}}});
         },
         R"("volume":{"kf":[{"t":0,"v":1.0}]})"},
        {"volume 0.5", [](Clip& c) { c.volume = ScalarParam::constant(0.5f); }, R"("volume":0.5)"},
        {"speed_curve NaN", [](Clip& c) { c.speed_curve = ScalarParam::constant(std::nanf("")); },
         R"("speed_curve":null)"},
        {"crop full",
         [](Clip& c) {
             c.crop = CropRect{-0.0f, 0.0f, 1.0f, 1.0f};
         },
         ""},
        {"crop half",
         [](Clip& c) {
             c.crop = CropRect{0.0f, 0.0f, 1.0f, 0.5f};
         },
         R"("crop":{"x":0.0,"y":0.0,"w":1.0,"h":0.5})"},
        {"adjust contrast", [](Clip& c) { c.adjust.contrast = 0.25f; }, R"("adjust":{"contrast":0.25})"},
        {"fade_in", [](Clip& c) { c.fade_in = 3; }, R"("fade_in":3)"},
        {"reversed", [](Clip& c) { c.reversed = true; }, R"("reversed":true)"},
        {"beats",
         [](Clip& c) {
             c.beats = {4, 2};
         },
         R"("beats":[4,2])"},
        {"link", [](Clip& c) { c.link = 9; }, R"("link":9)"},
        {"stabilize", [](Clip& c) { c.stabilize = StabilizeLevel::Smooth; }, R"("stabilize":"smooth")"},
        {"audio_role", [](Clip& c) { c.audio_role = AudioRole::Voiceover; }, R"("audio_role":"voiceover")"},
        {"text_editable", [](Clip& c) { c.text_editable = true; }, R"("text_editable":true)"},
    };
    const std::string base = written_compact(plain());
    for (const auto& c : cases) {
        Clip clip = plain();
        c.change(clip);
        const std::string text = written_compact(clip);
        if (c.written.empty()) {
            EXPECT_EQ(text, base) << c.name;
        } else {
            EXPECT_NE(text.find(c.written), std::string::npos) << c.name << ": " << text;
        }
    }
}

TEST(PersistClipRecords, KeysAreWrittenInDeclarationOrder) {
    Clip clip = plain();
    clip.freeze_frame = clip.reversed = clip.denoise = clip.flip_h = clip.flip_v = clip.text_editable = true;
    clip.preserve_pitch = false;
    clip.speed = {1, 2};
    clip.speed_curve = clip.volume = ScalarParam::constant(2.0f);
    clip.fade_in = clip.fade_out = 1;
    clip.crop.w = 0.5f;
    clip.effects = {EffectInstance{"blur", {}}};
    clip.beats = {1};
    clip.mask = Mask{};
    clip.chroma_key = ChromaKey{};
    clip.stabilize = StabilizeLevel::Recommended;
    clip.filter = Filter{"warm", 0.8f};
    clip.lut = Lut{"/a.cube", 0.8f};
    clip.adjust.exposure = 1.0f;
    clip.animation_in = clip.animation_out = clip.animation_combo = AnimationRef{"x"};
    clip.audio_role = AudioRole::Sfx;
    clip.replaceable = Replaceable{};
    const std::string text = testing::written(clip);
    std::size_t last = 0;
    for (std::string_view key :
         {"id",           "content",      "timeline",      "freeze_frame",    "link",       "transform",
          "speed",        "reversed",     "speed_curve",   "preserve_pitch",  "volume",     "fade_in",
          "fade_out",     "denoise",      "crop",          "flip_h",          "flip_v",     "effects",
          "beats",        "mask",         "chroma_key",    "stabilize",       "filter",     "lut",
          "adjust",       "animation_in", "animation_out", "animation_combo", "audio_role", "replaceable",
          "text_editable"}) {
        const std::size_t at = text.find("\n  \"" + std::string(key) + "\": ");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    testing::expect_round_trip(clip);
}

TEST(PersistClipRecords, NullsAndMissingKeys) {
    expect_outcomes<Clip>({
        {clip_object(R"(, "mask": null, "lut": null, "animation_in": null, "replaceable": null)"), "read"},
        {clip_object(R"(, "ID": 3)"), "read"},
        {clip_object(R"(, "reversed": null)"), "invalid type: null, expected a boolean"},
        {clip_object(R"(, "effects": null)"), "invalid type: null, expected a sequence"},
        {clip_object(R"(, "adjust": null)"), "invalid type: null, expected struct ColorAdjustments"},
        {clip_object(R"(, "speed": null)"), "invalid type: null, expected struct Rational"},
        {clip_object(R"(, "fade_in": 1.5)"), "invalid type: floating point `1.5`, expected i64"},
        {R"({"ID": 1, "content": {"Generated": "Effect"}, "timeline": [[0, [24, 1]], [1, [24, 1]]]})",
         "missing field `id`"},
        {R"({"id": 1})", "missing field `content`"},
        {R"({"id": 1, "content": {"Generated": "Effect"}})", "missing field `timeline`"},
        {"[]", "invalid length 0, expected struct Clip with 31 elements"},
        {R"([1, {"Generated": "Effect"}])", "invalid length 2, expected struct Clip with 31 elements"},
        {"\"clip\"", "invalid type: string \"clip\", expected struct Clip"},
    });
    EXPECT_TRUE(read_ok<Clip>(clip_object(R"(, "mask": null)")).mask == std::nullopt);
    EXPECT_EQ(read_ok<Clip>(clip_object(R"(, "speed": [2, 2])")).speed, (Rational{2, 2}));
}

TEST(PersistClipRecords, ArrayForm) {
    const std::string three = "[41, " + std::string(kContent) + ", " + std::string(kSpan) + "]";
    EXPECT_EQ(read_ok<Clip>(three), plain());
    std::string full = "[41, " + std::string(kContent) + ", " + std::string(kSpan) +
                       ", true, 5, {}, [1, 2], true, 1.0, false, 0.5, 1, 2, true, [0, 0, 1, 1], true, true, [], "
                       "[3], null, null, \"max_smooth\", null, null, {}, null, null, null, \"music\", null, true";
    const Clip read = read_ok<Clip>(full + "]");
    EXPECT_TRUE(read.freeze_frame && read.reversed && read.denoise && read.flip_h && read.flip_v && read.text_editable);
    EXPECT_EQ(read.link, 5u);
    EXPECT_EQ(read.speed, (Rational{1, 2}));
    EXPECT_FALSE(read.preserve_pitch);
    EXPECT_EQ(read.beats, std::vector<std::int64_t>{3});
    EXPECT_EQ(read.stabilize, StabilizeLevel::MaxSmooth);
    EXPECT_EQ(read.audio_role, AudioRole::Music);
    EXPECT_EQ(testing::read_outcome<Clip>(full + ", 0]"), "invalid length 32, expected fewer elements in array");
}

TEST(PersistClipRecords, LinkRaisesTheLinkCounterOnlyWhenSet) {
    const std::uint64_t before = id_counter(IdCounterKind::LinkGroup).peek();
    EXPECT_FALSE(read_ok<Clip>(clip_object(R"(, "link": null)")).link.has_value());
    EXPECT_EQ(id_counter(IdCounterKind::LinkGroup).peek(), before);
    const std::uint64_t link = before + 1000;
    EXPECT_EQ(read_ok<Clip>(clip_object(", \"link\": " + std::to_string(link))).link, link);
    EXPECT_EQ(id_counter(IdCounterKind::LinkGroup).peek(), link + 1);
}

}  // namespace
}  // namespace morvane::models
