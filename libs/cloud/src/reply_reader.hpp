// The pull reader of the service's replies. A reply goes straight into its record, token by
// token, so a fault can name the line and column where reading stopped and a key met twice is
// refused (a tree keeps only the last). Each record is one descriptor (its type name and fields
// in declaration order: key, presence, how the value is pulled) driving the object form, the
// positional form, duplicates and the type and length texts. Scalars are judged by core's
// readers, so their type texts are the stored records' own.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "morvane/cloud/read_error.hpp"
#include "morvane/core/json_record.hpp"
#include "morvane/core/json_scan.hpp"

namespace morvane::cloud::detail {

namespace json = core::json;
using json::Value;

template <class T>
using Tag = json::Tag<T>;

// An enumeration read from its name, or from a single-key object whose value is null. Names
// outside the table read as `other` when the type has a catch-all, else fail.
struct ReplyEnum {
    std::span<const json::Variant> variants;
    std::optional<std::size_t> other;
};

class Reader {
public:
    explicit Reader(std::string_view text) : scan_(text) {}

    // A syntax fault at the byte `at` (the end of the text for an unexpected end).
    ReadError syntax(json::ParseError::Kind kind, std::size_t at) const;
    ReadError syntax(const json::Scanner::Fault& fault) const { return syntax(fault.kind, fault.offset); }
    // A record fault, placed after everything read so far.
    ReadError fault(const json::ReadError& error) const;

    // Skips white space to the next value and returns its first byte.
    ReadResult<char> peek_value();
    // A string, number, true, false or null. A container in its place stands as an empty one,
    // read up to its opening bracket, for the caller's type fault.
    ReadResult<Value> scalar_or_shape();
    // The object or array whose opening bracket is the current byte; refused past the depth limit.
    ReadResult<void> open();
    // The next key of an open object (`first`: nothing read in it yet), read up to the key's
    // closing quote; none once the closing brace is read.
    ReadResult<std::optional<std::string>> next_key(bool& first);
    ReadResult<void> colon();
    // Whether an open array holds a further element; false once its closing bracket is read.
    ReadResult<bool> next_element(bool& first);
    // The closing bracket of an array whose elements have all been taken.
    ReadResult<void> end_array();
    // Passes over one well-formed value of any depth, without recursion.
    ReadResult<void> skip_value();
    // An enumeration's variant from its name or its single-key object.
    ReadResult<std::size_t> variant(const ReplyEnum& description);
    // Only white space may follow the record.
    ReadResult<void> finish();

private:
    // The next member or element of the open container closed by `closer`, up to its first byte;
    // false once the closer is read.
    ReadResult<bool> next_item(bool& first, char closer);

    json::Scanner scan_;
    std::size_t depth_ = 0;  // open containers
};

template <class R>
struct ReplyField {
    std::string_view name;
    json::Presence presence;  // Required, or Defaulted: absent (also at the end of the array form) keeps the default
    ReadResult<void> (*pull)(Reader&, R&);
};

template <class R>
struct ReplyRecord {
    std::string_view name;  // the type name of the error texts ("Me" for "struct Me")
    std::span<const ReplyField<R>> fields;
};

template <class T>
concept ReplyRecordType = requires {
    reply_record(Tag<T>{});
};
template <class T>
concept ReplyEnumType = std::is_enum_v<T> && requires {
    reply_enum(Tag<T>{});
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
ReadResult<T> pull_value(Reader& reader);

template <class R>
ReadResult<R> pull_record(Reader& reader, const ReplyRecord<R>& d) {
    auto first_byte = reader.peek_value();
    if (!first_byte) return std::unexpected(first_byte.error());
    R record{};
    if (*first_byte == '{') {
        if (auto opened = reader.open(); !opened) return std::unexpected(opened.error());
        std::uint64_t seen = 0;
        bool first = true;
        for (;;) {
            auto key = reader.next_key(first);
            if (!key) return std::unexpected(key.error());
            if (!*key) break;
            std::size_t i = 0;
            while (i < d.fields.size() && d.fields[i].name != **key) ++i;
            if (i < d.fields.size() && (seen & (std::uint64_t{1} << i)) != 0) {
                return std::unexpected(reader.fault(json::ReadError::duplicate_field(d.fields[i].name)));
            }
            if (auto c = reader.colon(); !c) return std::unexpected(c.error());
            const auto read = i < d.fields.size() ? d.fields[i].pull(reader, record) : reader.skip_value();
            if (!read) return std::unexpected(read.error());
            seen |= i < d.fields.size() ? std::uint64_t{1} << i : 0;
        }
        for (std::size_t i = 0; i < d.fields.size(); ++i) {
            if (d.fields[i].presence == json::Presence::Required && (seen & (std::uint64_t{1} << i)) == 0) {
                return std::unexpected(reader.fault(json::ReadError::missing_field(d.fields[i].name)));
            }
        }
        return record;
    }
    if (*first_byte == '[') {
        if (auto opened = reader.open(); !opened) return std::unexpected(opened.error());
        bool first = true;
        for (std::size_t i = 0; i < d.fields.size(); ++i) {
            auto more = reader.next_element(first);
            if (!more) return std::unexpected(more.error());
            if (*more) {
                if (auto read = d.fields[i].pull(reader, record); !read) return std::unexpected(read.error());
                continue;
            }
            // The array has ended: the rest keep their defaults unless one is required.
            for (std::size_t j = i; j < d.fields.size(); ++j) {
                if (d.fields[j].presence == json::Presence::Required) {
                    return std::unexpected(reader.fault(
                        json::ReadError::invalid_length(j, json::struct_with_elements(d.name, d.fields.size()))));
                }
            }
            return record;
        }
        if (auto closed = reader.end_array(); !closed) return std::unexpected(closed.error());
        return record;
    }
    auto found = reader.scalar_or_shape();
    if (!found) return std::unexpected(found.error());
    return std::unexpected(reader.fault(json::invalid_type(*found, std::string("struct ").append(d.name))));
}

template <class T>
ReadResult<std::vector<T>> pull_list(Reader& reader) {
    auto first_byte = reader.peek_value();
    if (!first_byte) return std::unexpected(first_byte.error());
    if (*first_byte != '[') {
        auto found = reader.scalar_or_shape();
        if (!found) return std::unexpected(found.error());
        return std::unexpected(reader.fault(json::invalid_type(*found, "a sequence")));
    }
    if (auto opened = reader.open(); !opened) return std::unexpected(opened.error());
    std::vector<T> list;
    bool first = true;
    for (;;) {
        auto more = reader.next_element(first);
        if (!more) return std::unexpected(more.error());
        if (!*more) return list;
        auto element = pull_value<T>(reader);
        if (!element) return std::unexpected(element.error());
        list.push_back(std::move(*element));
    }
}

// Records and enumerations by their descriptors, lists element by element, every other type
// (strings, integers, floats, booleans, optionals of these) by core's codec.
template <class T>
ReadResult<T> pull_value(Reader& reader) {
    if constexpr (ReplyRecordType<T>) {
        return pull_record(reader, reply_record(Tag<T>{}));
    } else if constexpr (ReplyEnumType<T>) {
        auto index = reader.variant(reply_enum(Tag<T>{}));
        if (!index) return std::unexpected(index.error());
        return static_cast<T>(*index);
    } else if constexpr (IsVector<T>::value) {
        return pull_list<typename T::value_type>(reader);
    } else {
        auto value = reader.scalar_or_shape();
        if (!value) return std::unexpected(value.error());
        auto read = json::Codec<T>::read(*value);
        if (!read) return std::unexpected(reader.fault(read.error()));
        return std::move(*read);
    }
}

template <auto Member>
ReadResult<void> pull_member(Reader& reader, json::MemberRecord<Member>& record) {
    auto value = pull_value<json::MemberType<Member>>(reader);
    if (!value) return std::unexpected(value.error());
    record.*Member = std::move(*value);
    return {};
}

template <auto Member>
constexpr ReplyField<json::MemberRecord<Member>> reply_field(std::string_view name,
                                                             json::Presence presence = json::Presence::Required) {
    return {name, presence, &pull_member<Member>};
}

inline constexpr json::Presence kRequired = json::Presence::Required;
inline constexpr json::Presence kDefaulted = json::Presence::Defaulted;

// A whole text as one record with only white space after it.
template <class R>
ReadResult<R> read_whole(std::string_view text) {
    Reader reader(text);
    auto record = pull_record(reader, reply_record(Tag<R>{}));
    if (!record) return record;
    if (auto end = reader.finish(); !end) return std::unexpected(end.error());
    return record;
}

}  // namespace morvane::cloud::detail
