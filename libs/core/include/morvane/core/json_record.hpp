// One descriptor table per stored record drives both its writer and its reader, so that the
// object and array forms, required and defaulted keys, second spellings, unknown keys and the
// error texts behave the same for every record. A field names its key, whether a reader may
// leave it out, how its value is read and written, and when the writer leaves it out.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "morvane/core/json_read.hpp"
#include "morvane/core/json_writer.hpp"

namespace morvane::core::json {

template <class T>
struct Tag {};

// How a value type is read and written. Plain types, optionals and lists have one here. A
// library's own type gets one by declaring, in the type's namespace,
//   Read<T> read_stored(const Value&, Tag<T>);  and  void write_stored(Writer&, const T&);
// or by specialising Codec, or by handing a codec to field() directly.
template <class T, class = void>
struct Codec {
    static Read<T> read(const Value& value) { return read_stored(value, Tag<T>{}); }
    static void write(Writer& w, const T& value) { write_stored(w, value); }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
    static Read<T> read(const Value& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return read_bool(value);
        } else if constexpr (std::is_same_v<T, float>) {
            return read_f32(value);
        } else if constexpr (std::is_same_v<T, double>) {
            return read_f64(value);
        } else {
            return read_integer<T>(value);
        }
    }
    static void write(Writer& w, T value) { write_value(w, value); }
};

template <>
struct Codec<std::string> {
    static Read<std::string> read(const Value& value) { return read_string(value); }
    static void write(Writer& w, const std::string& value) { w.string(value); }
};

template <>
struct Codec<std::filesystem::path> {
    static Read<std::filesystem::path> read(const Value& value) { return read_path(value); }
    static void write(Writer& w, const std::filesystem::path& value) { w.path(value); }
};

// A file path a record keeps as the bytes of a string. It is written by the path rule, so bytes
// that are not UTF-8 fail the write with the path's text instead of reaching the file; it reads
// either by the path rule (expectation "path string") or as any string ("a string").
enum class PathText { ReadAsPath, ReadAsString };
template <PathText Mode>
struct PathTextCodec {
    static Read<std::string> read(const Value& value) {
        if constexpr (Mode == PathText::ReadAsPath) {
            return map_read(read_path(value), [](std::filesystem::path path) { return path.native(); });
        } else {
            return read_string(value);
        }
    }
    static void write(Writer& w, const std::string& path) { w.path(std::filesystem::path(path)); }
};

// null reads as absent; an absent value is written as null (fields that leave it out instead
// say so with omit_when_absent).
template <class T>
struct Codec<std::optional<T>> {
    static Read<std::optional<T>> read(const Value& value) {
        if (value.is_null()) return std::optional<T>{};
        return map_read(Codec<T>::read(value), [](T v) { return std::optional<T>(std::move(v)); });
    }
    static void write(Writer& w, const std::optional<T>& value) {
        if (value) {
            Codec<T>::write(w, *value);
        } else {
            w.null();
        }
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static Read<std::vector<T>> read(const Value& value) {
        return read_list<T>(value, [](const Value& element) { return Codec<T>::read(element); });
    }
    static void write(Writer& w, const std::vector<T>& list) {
        w.begin_array();
        for (const T& element : list) Codec<T>::write(w, element);
        w.end_array();
    }
};

// Exactly N elements (a point, a colour).
template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
    static Read<std::array<T, N>> read(const Value& value) {
        return read_fixed_array<T, N>(value, [](const Value& element) { return Codec<T>::read(element); });
    }
    static void write(Writer& w, const std::array<T, N>& items) {
        w.begin_array();
        for (const T& element : items) Codec<T>::write(w, element);
        w.end_array();
    }
};

// An enumeration without data, stored as the names of a Variant table in code order.
template <class E, const auto& Variants>
struct UnitEnumCodec {
    static Read<E> read(const Value& value) { return read_unit_enum<E>(value, Variants); }
    static void write(Writer& w, E value) { w.string(Variants[static_cast<std::size_t>(value)].name); }
};

enum class Presence {
    Required,   // a missing key fails; an array form must reach it
    Optional,   // a missing key keeps the record's read default; an array form must still reach it
    Defaulted,  // a missing key keeps the record's read default; an array form may end before it
};

enum class UnknownKeys {
    Skip,    // an unknown key's value is passed over unexamined
    Refuse,  // an unknown key fails the read, naming every key the record knows
};

template <class R>
struct Field {
    std::string_view name;
    Presence presence;
    Read<void> (*read)(const Value&, R&);
    void (*write)(Writer&, const R&);
    bool (*omit)(const R&) = nullptr;  // the writer leaves the key out when this holds
    std::string_view alias = {};       // a second spelling accepted on read
};

template <class R>
struct Record {
    std::string_view name;  // the type name of the error texts ("struct Rational")
    std::span<const Field<R>> fields;
    R defaults{};  // what a reader starts from: every defaulted field at its read default
};

namespace detail {

template <class M>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
    using record = R;
    using type = T;
};

}  // namespace detail

template <auto Member>
using MemberRecord = typename detail::MemberOf<decltype(Member)>::record;
template <auto Member>
using MemberType = typename detail::MemberOf<decltype(Member)>::type;

namespace detail {

template <auto Member, class C>
Read<void> read_member(const Value& value, MemberRecord<Member>& record) {
    auto read = C::read(value);
    if (!read) return std::unexpected(std::move(read.error()));
    record.*Member = std::move(*read);
    return {};
}

}  // namespace detail

// A field stored in one member of the record, read and written by a codec.
template <auto Member, class C = Codec<MemberType<Member>>>
constexpr Field<MemberRecord<Member>> field(std::string_view name, Presence presence = Presence::Required,
                                            bool (*omit)(const MemberRecord<Member>&) = nullptr,
                                            std::string_view alias = {}) {
    using R = MemberRecord<Member>;
    return Field<R>{
        name,
        presence,
        &detail::read_member<Member, C>,
        [](Writer& w, const R& record) { C::write(w, record.*Member); },
        omit,
        alias,
    };
}

// A field of a record that is only ever read, never written back: its value type needs a
// reader and nothing else.
template <auto Member, class C = Codec<MemberType<Member>>>
constexpr Field<MemberRecord<Member>> read_only_field(std::string_view name, Presence presence = Presence::Required) {
    using R = MemberRecord<Member>;
    return Field<R>{
        name,
        presence,
        &detail::read_member<Member, C>,
        nullptr,
    };
}

// Omission rules for the common cases. Floats compare by value: -0.0 equals 0.0, NaN nothing.
template <auto Member, auto Default>
bool omit_when_equal(const MemberRecord<Member>& record) {
    return record.*Member == Default;
}
template <auto Member>
bool omit_when_absent(const MemberRecord<Member>& record) {
    return !(record.*Member).has_value();
}
template <auto Member>
bool omit_when_empty(const MemberRecord<Member>& record) {
    return (record.*Member).empty();
}

template <class R>
void write_record(Writer& w, const R& record, const Record<R>& table) {
    w.begin_object();
    for (const Field<R>& f : table.fields) {
        assert(f.write != nullptr);
        if (f.omit != nullptr && f.omit(record)) continue;
        w.key(f.name);
        f.write(w, record);
    }
    w.end_object();
}

// The object form over any table of fields (Field<R>, or a type derived from it that carries more
// about each field): keys in the tree's (byte) order, both spellings of one field refused, then
// the first missing required field in declaration order. Fields the object lacks keep what
// `record` held.
template <class R, class F>
Read<void> read_object_fields(const Value& object, std::span<const F> fields, UnknownKeys unknown_keys, R& record) {
    static_assert(std::is_base_of_v<Field<R>, F>);
    assert(object.is_object() && fields.size() <= 64);
    std::uint64_t seen = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        bool known = false;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field<R>& f = fields[i];
            if (f.name != key && (f.alias.empty() || f.alias != key)) continue;
            known = true;
            const std::uint64_t bit = std::uint64_t{1} << i;
            if ((seen & bit) != 0) return std::unexpected(ReadError::duplicate_field(f.name));
            seen |= bit;
            if (auto read = f.read(it.value(), record); !read) return std::unexpected(std::move(read.error()));
            break;
        }
        if (!known && unknown_keys == UnknownKeys::Refuse) {
            std::vector<std::string_view> names;
            names.reserve(fields.size());
            for (const Field<R>& f : fields) names.push_back(f.name);
            return std::unexpected(ReadError::unknown_field(key, names));
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field<R>& f = fields[i];
        if (f.presence == Presence::Required && (seen & (std::uint64_t{1} << i)) == 0) {
            return std::unexpected(ReadError::missing_field(f.name));
        }
    }
    return {};
}

// The array form over any table of fields, from element `first` on: element first + i is field
// i; the array may stop only before defaulted fields, and a short one fails with the position
// of the field it lacks (counted from `first`) and "struct <type_name> with N elements". Elements
// past the last field are left for the caller, which knows how its form names them.
template <class R, class F>
Read<void> read_array_fields(const Value& array, std::size_t first, std::string_view type_name,
                             std::span<const F> fields, R& record) {
    static_assert(std::is_base_of_v<Field<R>, F>);
    assert(array.is_array() && first <= array.size());
    const std::size_t length = array.size() - first;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field<R>& f = fields[i];
        if (i < length) {
            if (auto read = f.read(array[first + i], record); !read) return std::unexpected(std::move(read.error()));
        } else if (f.presence != Presence::Defaulted) {
            return std::unexpected(ReadError::invalid_length(i, struct_with_elements(type_name, fields.size())));
        }
    }
    return {};
}

template <class R>
Read<R> read_record_object(const Value& object, const Record<R>& table) {
    R record = table.defaults;
    if (auto read = read_object_fields(object, table.fields, UnknownKeys::Skip, record); !read) {
        return std::unexpected(std::move(read.error()));
    }
    return record;
}

// A whole record over any table of fields, starting from `record`: an object or an array (a long
// one fails once every field has been read); any other value fails naming the record's type.
template <class R, class F>
Read<R> read_fields(const Value& value, std::string_view type_name, std::span<const F> fields, UnknownKeys unknown_keys,
                    R record) {
    Read<void> read;
    if (value.is_object()) {
        read = read_object_fields(value, fields, unknown_keys, record);
    } else if (value.is_array()) {
        read = read_array_fields(value, 0, type_name, fields, record);
        if (read && value.size() > fields.size()) {
            return std::unexpected(ReadError::invalid_length(value.size(), kFewerElements));
        }
    } else {
        return std::unexpected(invalid_type(value, std::string("struct ").append(type_name)));
    }
    if (!read) return std::unexpected(std::move(read.error()));
    return record;
}

template <class R>
Read<R> read_record(const Value& value, const Record<R>& table) {
    return read_fields(value, table.name, table.fields, UnknownKeys::Skip, table.defaults);
}

// A codec for a record type from its table, for use as a field's codec or a Codec specialisation.
template <class R, const Record<R>& Table>
struct RecordCodec {
    static Read<R> read(const Value& value) { return read_record(value, Table); }
    static void write(Writer& w, const R& record) { write_record(w, record, Table); }
};

}  // namespace morvane::core::json
