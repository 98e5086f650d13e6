#include "morvane/ai/wire_types.hpp"

#include <utility>

namespace morvane::ai {

namespace {

using core::json::UnknownKeys;
using core::json::Variant;

constexpr Variant kTrackKinds[] = {{"video"}, {"audio"}, {"text"}, {"sticker"}};
constexpr std::string_view kTrackKindTexts[] = {texts::kTrackKindVideo, texts::kTrackKindAudio, texts::kTrackKindText,
                                                texts::kTrackKindSticker};
constexpr Variant kClipParams[] = {{"position"}, {"scale"}, {"rotation"}, {"opacity"}, {"volume"}};
constexpr std::string_view kClipParamTexts[] = {texts::kClipParamPosition, texts::kClipParamScale,
                                                texts::kClipParamRotation, texts::kClipParamOpacity,
                                                texts::kClipParamVolume};
constexpr Variant kEasings[] = {{"linear"}, {"ease_in"}, {"ease_out"}, {"ease_in_out"}};
constexpr Variant kMarkerColors[] = {{"teal"}, {"blue"},   {"purple"}, {"pink"},
                                     {"red"},  {"orange"}, {"yellow"}, {"green"}};
constexpr Variant kCanvasAspects[] = {{"auto"}, {"16:9"}, {"9:16"}, {"1:1"}, {"4:5"}, {"21:9"}};
constexpr std::string_view kCanvasAspectTexts[] = {texts::kCanvasAspectAuto, {}, {}, {}, {}, {}};
constexpr Variant kStabilizeLevels[] = {{"recommended"}, {"smooth"}, {"max_smooth"}};
constexpr Variant kAnimationSlots[] = {{"in"}, {"out"}, {"combo"}};
constexpr Variant kAudioRoles[] = {{"music"}, {"sfx"}, {"voiceover"}, {"extracted"}};
constexpr Variant kMaskKinds[] = {{"linear"}, {"mirror"}, {"circle"}, {"rectangle"}, {"heart"}, {"star"}};
constexpr Variant kShapes[] = {{"rectangle"}, {"ellipse"}};

const WireEnum kTrackKind{texts::kTrackKind, kTrackKinds, kTrackKindTexts};
const WireEnum kClipParam{texts::kClipParam, kClipParams, kClipParamTexts};
const WireEnum kEasing{texts::kEasing, kEasings};
const WireEnum kMarkerColor{texts::kMarkerColor, kMarkerColors};
const WireEnum kCanvasAspect{texts::kCanvasAspect, kCanvasAspects, kCanvasAspectTexts};
const WireEnum kStabilizeLevel{texts::kStabilizeLevel, kStabilizeLevels};
const WireEnum kAnimationSlot{texts::kAnimationSlot, kAnimationSlots};
const WireEnum kAudioRole{texts::kAudioRole, kAudioRoles};
const WireEnum kMaskKind{texts::kMaskKind, kMaskKinds};
// Only ever read from the entries a generator sets aside, where "no data" may be an empty object.
const WireEnum kShape{texts::kShape, kShapes, {}, true};

const WireField<WireFilter> kFilterFields[] = {
    required_field<&WireFilter::id>("id", texts::kFilterId),
    default_none_field<&WireFilter::intensity>("intensity", texts::kFilterIntensity),
};
const WireRecord<WireFilter> kFilter{"WireFilter", texts::kFilter, kFilterFields};

const WireField<WireMask> kMaskFields[] = {
    required_field<&WireMask::kind>("kind"),
    default_none_field<&WireMask::feather>("feather", texts::kMaskFeather),
    default_none_field<&WireMask::invert>("invert", texts::kMaskInvert),
};
const WireRecord<WireMask> kMask{"WireMask", texts::kMask, kMaskFields};

const WireField<WireChromaKey> kChromaKeyFields[] = {
    required_field<&WireChromaKey::rgb>("rgb", texts::kChromaKeyRgb),
    default_none_field<&WireChromaKey::strength>("strength", texts::kChromaKeyStrength),
    default_none_field<&WireChromaKey::shadow>("shadow", texts::kChromaKeyShadow),
};
const WireRecord<WireChromaKey> kChromaKey{"WireChromaKey", texts::kChromaKey, kChromaKeyFields};

// The forms' names complete "struct ... with N elements" of a short array form.
const WireField<WireGenerator::Text> kTextFields[] = {
    required_field<&WireGenerator::Text::content>("content", texts::kGeneratorContent),
};
const WireRecord<WireGenerator::Text> kText{"variant WireGenerator::Text", texts::kGeneratorText, kTextFields};

const WireField<WireGenerator::Solid> kSolidFields[] = {
    required_field<&WireGenerator::Solid::rgba>("rgba", texts::kGeneratorRgba),
};
const WireRecord<WireGenerator::Solid> kSolid{"variant WireGenerator::Solid", texts::kGeneratorSolid, kSolidFields};

const WireField<WireGenerator::Shape> kShapeFields[] = {
    required_field<&WireGenerator::Shape::shape>("shape"),
    required_field<&WireGenerator::Shape::rgba>("rgba", texts::kGeneratorRgba),
    default_none_field<&WireGenerator::Shape::width>("width", texts::kGeneratorWidth),
    default_none_field<&WireGenerator::Shape::height>("height", texts::kGeneratorHeight),
};
const WireRecord<WireGenerator::Shape> kShapeForm{"variant WireGenerator::Shape", texts::kGeneratorShape, kShapeFields};

// The tag values, in the order of the forms in WireGenerator::form.
constexpr Variant kGeneratorTags[] = {{"text"}, {"solid"}, {"shape"}};

Read<std::size_t> read_generator_tag(const Value& tag) {
    if (!tag.is_string()) return std::unexpected(core::json::invalid_type(tag, texts::kVariantIdentifier));
    return core::json::map_read(core::json::read_variant(tag, kGeneratorTags),
                                [](core::json::VariantChoice choice) { return choice.index; });
}

template <class Form>
Read<WireGenerator> read_form(const Value& set_aside, std::size_t first) {
    auto form = read_record_fields<Form>(set_aside, first);
    if (!form) return std::unexpected(std::move(form.error()));
    if (set_aside.is_array()) {
        const std::size_t count = set_aside.size() - first;
        const std::size_t taken = wire_record(Tag<Form>{}).fields.size();
        if (count > taken) return std::unexpected(ReadError::invalid_length(count, elements_in_sequence(taken)));
    }
    return WireGenerator{std::move(*form)};
}

template <class Form>
Schema form_fragment(std::string_view tag) {
    Schema schema = record_fragment<Form>();
    schema["properties"]["type"] = Schema{{"type", "string"}, {"const", tag}};
    Schema required = Schema::array({"type"});
    for (Schema& key : schema["required"]) required.push_back(std::move(key));
    schema["required"] = std::move(required);
    return schema;
}

}  // namespace

const WireEnum& wire_enum(Tag<WireTrackKind>) { return kTrackKind; }
const WireEnum& wire_enum(Tag<WireClipParam>) { return kClipParam; }
const WireEnum& wire_enum(Tag<WireEasing>) { return kEasing; }
const WireEnum& wire_enum(Tag<WireMarkerColor>) { return kMarkerColor; }
const WireEnum& wire_enum(Tag<WireCanvasAspect>) { return kCanvasAspect; }
const WireEnum& wire_enum(Tag<WireStabilizeLevel>) { return kStabilizeLevel; }
const WireEnum& wire_enum(Tag<WireAnimationSlot>) { return kAnimationSlot; }
const WireEnum& wire_enum(Tag<WireAudioRole>) { return kAudioRole; }
const WireEnum& wire_enum(Tag<WireMaskKind>) { return kMaskKind; }
const WireEnum& wire_enum(Tag<WireShape>) { return kShape; }

const WireRecord<WireFilter>& wire_record(Tag<WireFilter>) { return kFilter; }
const WireRecord<WireMask>& wire_record(Tag<WireMask>) { return kMask; }
const WireRecord<WireChromaKey>& wire_record(Tag<WireChromaKey>) { return kChromaKey; }
const WireRecord<WireGenerator::Text>& wire_record(Tag<WireGenerator::Text>) { return kText; }
const WireRecord<WireGenerator::Solid>& wire_record(Tag<WireGenerator::Solid>) { return kSolid; }
const WireRecord<WireGenerator::Shape>& wire_record(Tag<WireGenerator::Shape>) { return kShapeForm; }

Read<WireGenerator> read_stored(const Value& value, Tag<WireGenerator>) {
    const Value* tag = nullptr;
    std::size_t first = 0;
    if (value.is_object()) {
        // Every other key is the form's: a form ignores keys it does not know, "type" among them.
        const auto entry = value.find("type");
        if (entry != value.end()) tag = &*entry;
    } else if (value.is_array()) {
        if (!value.empty()) tag = &value[0];
        first = 1;
    } else {
        return std::unexpected(core::json::invalid_type(value, texts::kGeneratorExpected));
    }
    if (tag == nullptr) return std::unexpected(ReadError::missing_field("type"));
    const auto form = read_generator_tag(*tag);
    if (!form) return std::unexpected(form.error());
    switch (*form) {
        case 0: return read_form<WireGenerator::Text>(value, first);
        case 1: return read_form<WireGenerator::Solid>(value, first);
        default: return read_form<WireGenerator::Shape>(value, first);
    }
}

Schema wire_fragment(Tag<WireGenerator>) {
    return Schema{
        {"description", texts::kGenerator},
        {"oneOf", Schema::array({form_fragment<WireGenerator::Text>(kGeneratorTags[0].name),
                                 form_fragment<WireGenerator::Solid>(kGeneratorTags[1].name),
                                 form_fragment<WireGenerator::Shape>(kGeneratorTags[2].name)})},
    };
}

std::string_view display_name(WireClipParam param) {
    static constexpr std::string_view kNames[] = {"Position", "Scale", "Rotation", "Opacity", "Volume"};
    return kNames[static_cast<std::size_t>(param)];
}

std::string_view display_name(WireTrackKind kind) {
    static constexpr std::string_view kNames[] = {"Video", "Audio", "Text", "Sticker"};
    return kNames[static_cast<std::size_t>(kind)];
}

std::string_view display_name(WireMarkerColor color) {
    static constexpr std::string_view kNames[] = {"Teal", "Blue", "Purple", "Pink", "Red", "Orange", "Yellow", "Green"};
    return kNames[static_cast<std::size_t>(color)];
}

}  // namespace morvane::ai
