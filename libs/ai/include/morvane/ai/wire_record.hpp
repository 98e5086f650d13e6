// The argument records of the edit tools and the value types inside them. Each type is described
// once (its name, description and fields with their keys, presence and texts; an enumeration's
// names and texts), and that one description drives both the strict reader, whose error texts go
// back to the model, and the JSON Schema the model is shown, so the two cannot drift.
//
// A record is a plain struct plus a description found by argument-dependent lookup:
//   const WireRecord<R>& wire_record(Tag<R>);   an enumeration:   const WireEnum& wire_enum(Tag<E>);
// A field's kind follows from its C++ type: std::uint64_t an id, std::uint32_t an index,
// std::uint8_t a byte, double a number, float a single-precision number, bool, std::string,
// std::vector (a list), std::array (a fixed array), another described type, or std::optional of
// any of these (none when absent or null).
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "morvane/ai/wire_texts.hpp"
#include "morvane/core/json_record.hpp"

namespace morvane::ai {

using Value = core::json::Value;
using ReadError = core::json::ReadError;
template <class T>
using Read = core::json::Read<T>;
template <class T>
using Tag = core::json::Tag<T>;
// A JSON Schema (fragment) in memory; its objects keep their keys in byte order.
using Schema = nlohmann::json;

// Bounds a record sets on a list's length. Only the schema states them; the reader takes a list
// of any length and the command's checks refuse a wrong one with their own text.
struct ListBounds {
    std::optional<std::size_t> min_items;
    std::optional<std::size_t> max_items;
};

// What an id field names. A plan's commands are rewritten from planned to live ids by it; media
// ids are never rewritten, since no edit creates a media-pool entry.
enum class IdRole : std::uint8_t { None, Clip, Track, Marker, Media };

// An id field's role follows from its key, which is the same in every record.
constexpr IdRole id_role(std::string_view key) {
    if (key == "clip" || key == "clips") return IdRole::Clip;
    if (key == "track" || key == "to_track") return IdRole::Track;
    if (key == "marker") return IdRole::Marker;
    if (key == "media") return IdRole::Media;
    return IdRole::None;
}

template <class R>
struct WireField : core::json::Field<R> {
    std::string_view description;  // empty: the type's own description stays
    Schema (*fragment)();          // the schema of the member's type, nullable when it is optional
    ListBounds bounds;
    IdRole role = IdRole::None;
    std::span<std::uint64_t> (*ids)(R&) = nullptr;  // the id or ids the field holds, when it holds ids
};

template <class R>
struct WireRecord {
    std::string_view name;  // the type name of titles and error texts ("struct AddTrack")
    std::string_view description;
    std::span<const WireField<R>> fields;
    core::json::UnknownKeys unknown_keys = core::json::UnknownKeys::Skip;
};

// An enumeration whose variants carry no data, written as a name or a single-key object.
struct WireEnum {
    std::string_view description;
    std::span<const core::json::Variant> variants;
    // Empty, or one text per variant ("" for a variant without one).
    std::span<const std::string_view> variant_descriptions;
    // An empty object also stands for "no data" as the single key's value: a type read from
    // entries set aside inside a tagged record meets that form.
    bool empty_map_is_unit = false;
};

template <class T>
concept WireRecordType = requires {
    { wire_record(Tag<T>{}) } -> std::same_as<const WireRecord<T>&>;
};
template <class T>
concept WireEnumType = std::is_enum_v<T> && requires {
    { wire_enum(Tag<T>{}) } -> std::same_as<const WireEnum&>;
};

// "N elements in sequence", "1 element in sequence": what a tagged record's array form took
// when elements are left over.
std::string elements_in_sequence(std::size_t taken);

// The variant a value names, by the enumeration's rules: a name, or an object with one key whose
// value is null.
Read<std::size_t> read_wire_variant(const Value& value, const WireEnum& description);

// The object form, or the array form from element `first` on; elements past the last field are
// left for the caller. The value must be an object or an array.
template <WireRecordType R>
Read<R> read_record_fields(const Value& value, std::size_t first = 0) {
    const WireRecord<R>& d = wire_record(Tag<R>{});
    R record{};
    const auto read = value.is_object() ? core::json::read_object_fields(value, d.fields, d.unknown_keys, record)
                                        : core::json::read_array_fields(value, first, d.name, d.fields, record);
    if (!read) return std::unexpected(read.error());
    return record;
}

// A whole record from the model's JSON: an object or an array, nothing partial on failure.
template <WireRecordType R>
Read<R> read_record(const Value& value) {
    const WireRecord<R>& d = wire_record(Tag<R>{});
    return core::json::read_fields(value, d.name, d.fields, d.unknown_keys, R{});
}

// Schema fragments of the field kinds.
Schema integer_fragment(std::string_view format);  // "uint64", "uint32"; "uint8" adds the maximum
Schema number_fragment(std::string_view format);   // "double", "float"
Schema list_fragment(Schema items, std::optional<std::size_t> min_items, std::optional<std::size_t> max_items);
Schema enum_fragment(const WireEnum& description);
// The same schema admitting null as well: a kind list gains "null", an enum list null, a const
// becomes an enum of it and null, a choice is wrapped in anyOf beside the null type.
Schema nullable(Schema schema);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <WireRecordType R>
Schema record_fragment();

// A type that is neither a plain kind, a list nor a described enumeration or record declares
// `Schema wire_fragment(Tag<T>)` beside itself.
template <class T>
Schema fragment_of() {
    if constexpr (IsOptional<T>::value) {
        return nullable(fragment_of<typename T::value_type>());
    } else if constexpr (IsVector<T>::value) {
        return list_fragment(fragment_of<typename T::value_type>(), std::nullopt, std::nullopt);
    } else if constexpr (IsArray<T>::value) {
        constexpr std::size_t n = std::tuple_size_v<T>;
        return list_fragment(fragment_of<typename T::value_type>(), n, n);
    } else if constexpr (WireEnumType<T>) {
        return enum_fragment(wire_enum(Tag<T>{}));
    } else if constexpr (WireRecordType<T>) {
        return record_fragment<T>();
    } else if constexpr (std::same_as<T, std::uint64_t>) {
        return integer_fragment("uint64");
    } else if constexpr (std::same_as<T, std::uint32_t>) {
        return integer_fragment("uint32");
    } else if constexpr (std::same_as<T, std::uint8_t>) {
        return integer_fragment("uint8");
    } else if constexpr (std::same_as<T, double>) {
        return number_fragment("double");
    } else if constexpr (std::same_as<T, float>) {
        return number_fragment("float");
    } else if constexpr (std::same_as<T, bool>) {
        return Schema{{"type", "boolean"}};
    } else if constexpr (std::same_as<T, std::string>) {
        return Schema{{"type", "string"}};
    } else {
        return wire_fragment(Tag<T>{});
    }
}

// A record's object schema: its fields' schemas under `properties` with their descriptions, the
// required keys in declaration order (no list when none is required), its own description.
template <WireRecordType R>
Schema record_fragment() {
    const WireRecord<R>& d = wire_record(Tag<R>{});
    Schema schema{{"type", "object"}, {"properties", Schema::object()}};
    Schema required = Schema::array();
    for (const WireField<R>& f : d.fields) {
        Schema property = f.fragment();
        if (f.bounds.min_items) property["minItems"] = *f.bounds.min_items;
        if (f.bounds.max_items) property["maxItems"] = *f.bounds.max_items;
        if (!f.description.empty()) property["description"] = f.description;
        schema["properties"][std::string(f.name)] = std::move(property);
        if (f.presence == core::json::Presence::Required) required.push_back(f.name);
    }
    if (!required.empty()) schema["required"] = std::move(required);
    if (d.unknown_keys == core::json::UnknownKeys::Refuse) schema["additionalProperties"] = false;
    if (!d.description.empty()) schema["description"] = d.description;
    return schema;
}

// The root schema of a tool's arguments, as the tool list shows it to the model.
template <WireRecordType R>
Schema schema_of() {
    Schema schema = record_fragment<R>();
    schema["title"] = wire_record(Tag<R>{}).name;
    schema["$schema"] = texts::kSchemaDialect;
    return schema;
}

template <class T>
inline constexpr bool kHoldsIds = std::same_as<T, std::uint64_t> || std::same_as<T, std::vector<std::uint64_t>>;

// The ids a member holds: one id, or every element of a list of ids.
template <auto Member>
constexpr std::span<std::uint64_t> (*id_access())(core::json::MemberRecord<Member>&) {
    using R = core::json::MemberRecord<Member>;
    using T = core::json::MemberType<Member>;
    if constexpr (std::same_as<T, std::uint64_t>) {
        return [](R& record) { return std::span<std::uint64_t>(&(record.*Member), 1); };
    } else if constexpr (std::same_as<T, std::vector<std::uint64_t>>) {
        return [](R& record) { return std::span<std::uint64_t>(record.*Member); };
    } else {
        return nullptr;
    }
}

// Field declarations: the key, the member, its description. A required member is a plain type
// (null is refused), an optional or default-none member a std::optional.
template <auto Member>
constexpr WireField<core::json::MemberRecord<Member>> required_field(std::string_view key,
                                                                     std::string_view description = {},
                                                                     ListBounds bounds = {}) {
    using T = core::json::MemberType<Member>;
    static_assert(!IsOptional<T>::value, "a required member never holds none");
    return {core::json::read_only_field<Member>(key, core::json::Presence::Required),
            description,
            &fragment_of<T>,
            bounds,
            kHoldsIds<T> ? id_role(key) : IdRole::None,
            id_access<Member>()};
}

// Absent or null gives none; an array form must still reach the element.
template <auto Member>
constexpr WireField<core::json::MemberRecord<Member>> optional_field(std::string_view key,
                                                                     std::string_view description = {}) {
    using T = core::json::MemberType<Member>;
    static_assert(IsOptional<T>::value, "an optional member holds none when left out");
    return {core::json::read_only_field<Member>(key, core::json::Presence::Optional), description, &fragment_of<T>, {}};
}

// Absent or null gives none, and so does an array form that ends before the element.
template <auto Member>
constexpr WireField<core::json::MemberRecord<Member>> default_none_field(std::string_view key,
                                                                         std::string_view description = {}) {
    using T = core::json::MemberType<Member>;
    static_assert(IsOptional<T>::value, "a default-none member holds none when left out");
    return {
        core::json::read_only_field<Member>(key, core::json::Presence::Defaulted), description, &fragment_of<T>, {}};
}

}  // namespace morvane::ai

// Described types read through the core codecs, so that optionals, lists and fixed arrays of
// them read by the same rules as every other field.
namespace morvane::core::json {

template <morvane::ai::WireEnumType E>
struct Codec<E> {
    static Read<E> read(const Value& value) {
        return map_read(morvane::ai::read_wire_variant(value, wire_enum(Tag<E>{})),
                        [](std::size_t index) { return static_cast<E>(index); });
    }
};

template <morvane::ai::WireRecordType R>
struct Codec<R> {
    static Read<R> read(const Value& value) { return morvane::ai::read_record<R>(value); }
};

}  // namespace morvane::core::json
