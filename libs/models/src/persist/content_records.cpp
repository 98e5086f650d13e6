#include "morvane/models/persist/content_records.hpp"

#include <string>
#include <variant>

namespace morvane::models {

namespace json = core::json;
using json::Presence;
using json::Read;
using json::ReadError;
using json::Value;
using json::Variant;
using json::Writer;

namespace {

constexpr Presence kDefaulted = Presence::Defaulted;

const json::Field<ShapePathPoint> kPointFields[] = {
    json::field<&ShapePathPoint::anchor>("anchor"),
    json::field<&ShapePathPoint::handle_in>("handle_in"),
    json::field<&ShapePathPoint::handle_out>("handle_out"),
};
const json::Record<ShapePathPoint> kPoint{"ShapePathPoint", kPointFields};

const json::Field<ShapePath> kPathFields[] = {
    json::field<&ShapePath::points>("points"),
    json::field<&ShapePath::closed>("closed"),
};
const json::Record<ShapePath> kPath{"ShapePath", kPathFields};

const json::Field<ShapeStroke> kStrokeFields[] = {
    json::field<&ShapeStroke::rgba>("rgba"),
    json::field<&ShapeStroke::width>("width"),
};
const json::Record<ShapeStroke> kStroke{"ShapeStroke", kStrokeFields};

const json::Field<ShapeKind::Polygon> kPolygonFields[] = {json::field<&ShapeKind::Polygon::sides>("sides")};
const json::Record<ShapeKind::Polygon> kPolygon{"Polygon", kPolygonFields};

const json::Field<ShapeKind::Star> kStarFields[] = {
    json::field<&ShapeKind::Star::points>("points"),
    json::field<&ShapeKind::Star::inner_ratio>("inner_ratio", kDefaulted),
};
const json::Record<ShapeKind::Star> kStar{"Star", kStarFields};

// In the order of ShapeKind's alternatives.
constexpr Variant kShapeKinds[] = {
    {"Rectangle"}, {"Ellipse"}, {"Polygon", Variant::Data::Struct}, {"Star", Variant::Data::Struct}, {"Line"},
    {"Arrow"},     {"Heart"},   {"Path", Variant::Data::Newtype},
};

// The alternative at `index` without data.
template <class V, std::size_t... I>
V unit_alternative(std::size_t index, std::index_sequence<I...>) {
    V value;
    (void)((index == I ? (value.template emplace<I>(), true) : false) || ...);
    return value;
}

const json::Field<Generator::Text> kTextFields[] = {
    json::field<&Generator::Text::content>("content"),
    json::field<&Generator::Text::style>("style", kDefaulted),
};
const json::Record<Generator::Text> kText{"Text", kTextFields};

const json::Field<Generator::SolidColor> kSolidFields[] = {json::field<&Generator::SolidColor::rgba>("rgba")};
const json::Record<Generator::SolidColor> kSolid{"SolidColor", kSolidFields};

bool corner_is_zero(const Generator::Shape& shape) {
    const auto* constant = shape.corner_radius.as_constant();
    return constant != nullptr && constant->value == 0.0f;
}

const json::Field<Generator::Shape> kShapeFields[] = {
    json::field<&Generator::Shape::shape>("shape"),
    json::field<&Generator::Shape::rgba>("rgba", kDefaulted),
    json::field<&Generator::Shape::width>("width", kDefaulted),
    json::field<&Generator::Shape::height>("height", kDefaulted),
    json::field<&Generator::Shape::corner_radius>("corner_radius", kDefaulted, corner_is_zero),
    json::field<&Generator::Shape::stroke>("stroke", kDefaulted, json::omit_when_absent<&Generator::Shape::stroke>),
};
const json::Record<Generator::Shape> kShape{"Shape", kShapeFields};

const json::Field<Generator::Sticker> kStickerFields[] = {
    json::field<&Generator::Sticker::asset>("asset", kDefaulted),
};
const json::Record<Generator::Sticker> kSticker{"Sticker", kStickerFields};

const json::Field<Generator::Lottie> kLottieFields[] = {
    json::field<&Generator::Lottie::path, json::PathTextCodec<json::PathText::ReadAsString>>("path"),
    json::field<&Generator::Lottie::width>("width"),
    json::field<&Generator::Lottie::height>("height"),
};
const json::Record<Generator::Lottie> kLottie{"Lottie", kLottieFields};

// In the order of Generator's alternatives; the data kinds only serve the unknown-name text.
constexpr Variant kGenerators[] = {
    {"Text"}, {"SolidColor"}, {"Shape"}, {"Sticker"}, {"Lottie"}, {"Effect"}, {"Filter"}, {"Adjustment"},
};

template <class Body>
Read<Generator> generator_body(const Value& data, const json::Record<Body>& table) {
    if (!data.is_object()) {
        return std::unexpected(json::invalid_type(data, std::string("struct variant Tagged::").append(table.name)));
    }
    auto body = json::read_record_object(data, table);
    if (!body) return std::unexpected(body.error());
    return Generator{std::move(*body)};
}

Read<Generator> generator_alternative(std::size_t index, const Value& data) {
    switch (index) {
        case 0: return generator_body(data, kText);
        case 1: return generator_body(data, kSolid);
        case 2: return generator_body(data, kShape);
        case 3: return generator_body(data, kSticker);
        case 4: return generator_body(data, kLottie);
        default:
            if (!data.is_null()) return std::unexpected(json::invalid_type(data, "unit"));
            return Generator{unit_alternative<decltype(Generator::value)>(index, std::make_index_sequence<8>{})};
    }
}

std::size_t generator_index(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kGenerators); ++i) {
        if (kGenerators[i].name == name) return i;
    }
    return std::size(kGenerators);
}

const json::Field<ClipSource::Media> kMediaFields[] = {
    json::field<&ClipSource::Media::media>("media"),
    json::field<&ClipSource::Media::source>("source"),
};
const json::Record<ClipSource::Media> kMedia{"Media", kMediaFields};

constexpr Variant kSources[] = {{"Media", Variant::Data::Struct}, {"Generated", Variant::Data::Newtype}};

// Writes {"Name": body}.
template <class Body>
void write_tagged(Writer& w, std::string_view name, const Body& body, const json::Record<Body>& table) {
    w.begin_object();
    w.key(name);
    json::write_record(w, body, table);
    w.end_object();
}

}  // namespace

Read<ShapePathPoint> read_stored(const Value& value, json::Tag<ShapePathPoint>) {
    return json::read_record(value, kPoint);
}
void write_stored(Writer& w, const ShapePathPoint& point) { json::write_record(w, point, kPoint); }

Read<ShapePath> read_stored(const Value& value, json::Tag<ShapePath>) { return json::read_record(value, kPath); }
void write_stored(Writer& w, const ShapePath& path) { json::write_record(w, path, kPath); }

Read<ShapeStroke> read_stored(const Value& value, json::Tag<ShapeStroke>) { return json::read_record(value, kStroke); }
void write_stored(Writer& w, const ShapeStroke& stroke) { json::write_record(w, stroke, kStroke); }

Read<ShapeKind> read_stored(const Value& value, json::Tag<ShapeKind>) {
    const auto choice = json::read_variant(value, kShapeKinds);
    if (!choice) return std::unexpected(choice.error());
    switch (choice->index) {
        case 2: {
            auto polygon = json::read_record_object(*choice->data, kPolygon);
            if (!polygon) return std::unexpected(polygon.error());
            return ShapeKind{*polygon};
        }
        case 3: {
            auto star = json::read_record_object(*choice->data, kStar);
            if (!star) return std::unexpected(star.error());
            return ShapeKind{std::move(*star)};
        }
        case 7: {
            auto path = json::read_record(*choice->data, kPath);
            if (!path) return std::unexpected(path.error());
            return ShapeKind{std::move(*path)};
        }
        default:
            return ShapeKind{unit_alternative<decltype(ShapeKind::kind)>(choice->index, std::make_index_sequence<8>{})};
    }
}

void write_stored(Writer& w, const ShapeKind& shape) {
    const std::string_view name = kShapeKinds[shape.kind.index()].name;
    if (const auto* polygon = std::get_if<ShapeKind::Polygon>(&shape.kind)) {
        write_tagged(w, name, *polygon, kPolygon);
    } else if (const auto* star = std::get_if<ShapeKind::Star>(&shape.kind)) {
        write_tagged(w, name, *star, kStar);
    } else if (const auto* path = std::get_if<ShapeKind::Path>(&shape.kind)) {
        write_tagged(w, name, *path, kPath);
    } else {
        w.string(name);
    }
}

Read<Generator> read_stored(const Value& value, json::Tag<Generator>) {
    if (value.is_string()) {
        const std::string& name = value.get_ref<const std::string&>();
        const std::size_t index = generator_index(name);
        if (index == 3) return Generator{Generator::Sticker{}};
        if (index < 5 || index == std::size(kGenerators)) {
            return std::unexpected(ReadError::unknown_variant(name, kGenerators));
        }
        return generator_alternative(index, Value());
    }
    if (value.is_object()) {
        if (value.empty()) return std::unexpected(ReadError::invalid_type("map", "enum"));
        const auto first = value.begin();
        const std::size_t index = generator_index(first.key());
        if (index == std::size(kGenerators)) {
            return std::unexpected(ReadError::unknown_variant(first.key(), kGenerators));
        }
        auto generator = generator_alternative(index, first.value());
        if (generator && value.size() > 1) {
            return std::unexpected(ReadError::invalid_length(value.size(), "fewer elements in map"));
        }
        return generator;
    }
    return std::unexpected(json::invalid_type(value, "a Generator variant (bare string or single-key map)"));
}

void write_stored(Writer& w, const Generator& generator) {
    const std::string_view name = kGenerators[generator.value.index()].name;
    std::visit(
        [&](const auto& body) {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, Generator::Text>) {
                write_tagged(w, name, body, kText);
            } else if constexpr (std::is_same_v<Body, Generator::SolidColor>) {
                write_tagged(w, name, body, kSolid);
            } else if constexpr (std::is_same_v<Body, Generator::Shape>) {
                write_tagged(w, name, body, kShape);
            } else if constexpr (std::is_same_v<Body, Generator::Sticker>) {
                write_tagged(w, name, body, kSticker);
            } else if constexpr (std::is_same_v<Body, Generator::Lottie>) {
                write_tagged(w, name, body, kLottie);
            } else {
                w.string(name);
            }
        },
        generator.value);
}

Read<ClipSource> read_stored(const Value& value, json::Tag<ClipSource>) {
    const auto choice = json::read_variant(value, kSources);
    if (!choice) return std::unexpected(choice.error());
    if (choice->index == 0) {
        auto media = json::read_record_object(*choice->data, kMedia);
        if (!media) return std::unexpected(media.error());
        return ClipSource{std::move(*media)};
    }
    auto generator = read_stored(*choice->data, json::Tag<Generator>{});
    if (!generator) return std::unexpected(generator.error());
    return ClipSource{std::move(*generator)};
}

void write_stored(Writer& w, const ClipSource& source) {
    if (const auto* media = source.media()) {
        write_tagged(w, "Media", *media, kMedia);
        return;
    }
    w.begin_object();
    w.key("Generated");
    write_stored(w, *source.generated());
    w.end_object();
}

}  // namespace morvane::models
