// Readers that turn values of a parsed document into plain values, lists, fixed arrays, maps and
// enumeration choices, with the one family of error texts that every stored record shares
// ("invalid type: string \"7\", expected u64"). They convert and never validate.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "morvane/core/json_parse.hpp"

namespace morvane::core::json {

// One alternative of an enumeration, as the stored form names it.
struct Variant {
    enum class Data { Unit, Struct, Newtype };
    std::string_view name;
    Data data = Data::Unit;
};

class ReadError {
public:
    enum class Kind {
        MissingField,
        DuplicateField,
        InvalidType,
        InvalidValue,
        InvalidLength,
        UnknownField,
        UnknownVariant,
        UntaggedMismatch,
        FloatOutOfRange,  // a number beyond the 32-bit float range
        InvalidData,      // a well-formed value that no record can hold (an empty keyframe list)
    };

    static ReadError missing_field(std::string_view key);
    static ReadError duplicate_field(std::string_view key);
    // `found` names what the document holds: found_text() of a value, or "unit variant".
    static ReadError invalid_type(std::string_view found, std::string_view expected);
    static ReadError invalid_value(std::string_view found, std::string_view expected);
    static ReadError invalid_length(std::size_t length, std::string_view expected);
    // `keys`: every key the record knows, in declaration order.
    static ReadError unknown_field(std::string_view key, std::span<const std::string_view> keys);
    // `variants`: every alternative in declaration order.
    static ReadError unknown_variant(std::string_view name, std::span<const Variant> variants);
    static ReadError untagged(std::string_view type_name);
    static ReadError float_out_of_range(std::string_view found);
    static ReadError invalid_data(std::string text);

    Kind kind() const noexcept { return kind_; }
    const std::string& message() const noexcept { return message_; }
    bool operator==(const ReadError&) const = default;

private:
    ReadError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

template <class T>
using Read = std::expected<T, ReadError>;

// The value of a successful read passed through `f`; a failure passes unchanged.
template <class T, class F>
Read<std::invoke_result_t<F, T>> map_read(Read<T>&& read, F&& f) {
    if (!read) return std::unexpected(std::move(read.error()));
    return f(std::move(*read));
}

// A text in double quotes for a message: quotes and backslashes get a backslash, control
// characters the forms \n, \r, \t, \0 and \u{1b}.
std::string quote_for_message(std::string_view text);

// What a value is, as read errors name it: "null", "boolean `true`", "integer `-1`",
// "floating point `24.0`", "string \"7\"", "sequence", "map".
std::string found_text(const Value& value);

inline ReadError invalid_type(const Value& found, std::string_view expected) {
    return ReadError::invalid_type(found_text(found), expected);
}
inline ReadError invalid_value(const Value& found, std::string_view expected) {
    return ReadError::invalid_value(found_text(found), expected);
}

// "struct Clip with 31 elements": what a record given as a short array lacks.
std::string struct_with_elements(std::string_view type_name, std::size_t count);

inline constexpr std::string_view kFewerElements = "fewer elements in array";

Read<bool> read_bool(const Value& value);
Read<std::string> read_string(const Value& value);
Read<std::filesystem::path> read_path(const Value& value);
// Any number; an integer becomes the nearest 64-bit float.
Read<double> read_f64(const Value& value);
// Any number, to the nearest 32-bit float. A number beyond the 32-bit range is refused rather
// than stored as an infinity, which could not be written back as a number.
Read<float> read_f32(const Value& value);

// An integer literal within [min, max]; `name` ("u32") is the expectation text.
Read<std::uint64_t> read_unsigned(const Value& value, std::uint64_t max, std::string_view name);
Read<std::int64_t> read_signed(const Value& value, std::int64_t min, std::int64_t max, std::string_view name);

template <class I>
constexpr std::string_view integer_name() {
    constexpr bool is_signed = std::numeric_limits<I>::is_signed;
    constexpr int bits = std::numeric_limits<I>::digits + (is_signed ? 1 : 0);
    if constexpr (bits == 8) return is_signed ? "i8" : "u8";
    if constexpr (bits == 16) return is_signed ? "i16" : "u16";
    if constexpr (bits == 32) return is_signed ? "i32" : "u32";
    return is_signed ? "i64" : "u64";
}

template <class I>
Read<I> read_integer(const Value& value) {
    if constexpr (std::numeric_limits<I>::is_signed) {
        return map_read(
            read_signed(value, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), integer_name<I>()),
            [](std::int64_t v) { return static_cast<I>(v); });
    } else {
        return map_read(read_unsigned(value, std::numeric_limits<I>::max(), integer_name<I>()),
                        [](std::uint64_t v) { return static_cast<I>(v); });
    }
}

// A JSON array read element by element in order.
template <class T, class ReadElement>
Read<std::vector<T>> read_list(const Value& value, ReadElement&& read_element) {
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    std::vector<T> list;
    list.reserve(value.size());
    for (const Value& element : value) {
        Read<T> item = read_element(element);
        if (!item) return std::unexpected(std::move(item.error()));
        list.push_back(std::move(*item));
    }
    return list;
}

// "an array of length 3"
std::string array_of_length(std::size_t n);

// Exactly N elements: the elements present are read first, then a wrong length fails.
template <class T, std::size_t N, class ReadElement>
Read<std::array<T, N>> read_fixed_array(const Value& value, ReadElement&& read_element) {
    if (!value.is_array()) return std::unexpected(invalid_type(value, array_of_length(N)));
    std::array<T, N> items{};
    const std::size_t length = value.size();
    for (std::size_t i = 0; i < length && i < N; ++i) {
        Read<T> item = read_element(value[i]);
        if (!item) return std::unexpected(std::move(item.error()));
        items[i] = std::move(*item);
    }
    if (length < N) return std::unexpected(ReadError::invalid_length(length, array_of_length(N)));
    if (length > N) return std::unexpected(ReadError::invalid_length(length, kFewerElements));
    return items;
}

// A map stored as an array of [key, value] entries. Entries are handed to `insert` in array
// order, so a repeated key replaces the earlier entry; the caller inserts into a map of its own
// and keeps it only when the whole read succeeds.
template <class ReadKey, class ReadEntryValue, class Insert>
Read<void> read_map(const Value& value, ReadKey&& read_key, ReadEntryValue&& read_entry_value, Insert&& insert) {
    static constexpr std::string_view kEntry = "a tuple of size 2";
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    for (const Value& entry : value) {
        if (!entry.is_array()) return std::unexpected(invalid_type(entry, kEntry));
        if (entry.size() < 2) return std::unexpected(ReadError::invalid_length(entry.size(), kEntry));
        auto key = read_key(entry[0]);
        if (!key) return std::unexpected(std::move(key.error()));
        auto item = read_entry_value(entry[1]);
        if (!item) return std::unexpected(std::move(item.error()));
        if (entry.size() > 2) return std::unexpected(ReadError::invalid_length(entry.size(), kFewerElements));
        insert(std::move(*key), std::move(*item));
    }
    return {};
}

struct VariantChoice {
    std::size_t index;
    const Value* data;  // the alternative's data; null for an alternative without data
};

// A bare string naming an alternative without data, or a single-key object whose key names the
// alternative and whose value is its data (null for one without data). Struct data must be an
// object; newtype data is handed over as it is, for the caller to read.
Read<VariantChoice> read_variant(const Value& value, std::span<const Variant> variants);

// The same for enumerations whose alternatives carry no data.
template <class E>
Read<E> read_unit_enum(const Value& value, std::span<const Variant> variants) {
    return map_read(read_variant(value, variants), [](VariantChoice c) { return static_cast<E>(c.index); });
}

}  // namespace morvane::core::json
