// The pretty writer of stored documents: one fixed text layout (two-space indent, one member or
// element per line, "{}" and "[]" when empty), written straight into a growing buffer so that
// nothing reaches a file before the whole document exists.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace morvane::core::json {

class WriteError {
public:
    enum class Kind { InvalidUtf8Path };

    explicit WriteError(Kind kind) noexcept : kind_(kind) {}
    Kind kind() const noexcept { return kind_; }
    std::string message() const;
    bool operator==(const WriteError&) const = default;

private:
    Kind kind_;
};

// Shortest round-trip digits of a 32-bit float, laid out in plain decimal for decimal exponents
// -6 to 12 and in exponent form otherwise ("0.8", "90.0", "1e+13", "1.5e-7"); "null" when the
// value is not finite.
void append_f32(std::string& out, float value);
// The same layout from a 64-bit value, plain for exponents -5 to 15: the form in which read
// errors show a number that the document holds.
void append_f64(std::string& out, double value);
// A JSON string: quote, backslash and control characters escaped, all else copied as bytes.
void append_quoted(std::string& out, std::string_view text);

// Values are written in document order. In an array every value is an element; in an object a
// value must follow key(). The first failure (only a path can fail) is kept and reported by
// finish(); writing may go on meanwhile, its output is dropped.
// Owner thread only.
class Writer {
public:
    Writer() = default;

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // Starts one member of the open object: separator, line break, indentation, key, ": ".
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void integer(std::int64_t value);
    void unsigned_integer(std::uint64_t value);
    void f32(float value);
    void string(std::string_view text);
    // Paths must be valid UTF-8 to be stored; any other is the write's failure.
    void path(const std::filesystem::path& value);

    std::size_t depth() const noexcept { return levels_.size(); }
    bool failed() const noexcept { return error_.has_value(); }

    // The finished text (no trailing line feed), or the first failure.
    std::expected<std::string, WriteError> finish() &&;

private:
    struct Level {
        bool is_array;
        bool has_members;
    };

    void open(char bracket);
    void close(char bracket);
    // Separator, line break and indentation before an array element; nothing after a key.
    void before_value();
    void new_line();

    std::string out_;
    std::vector<Level> levels_;
    std::optional<WriteError> error_;
};

// Writes a value of a plain type: booleans, integers of every width, 32-bit floats, strings,
// paths, and optionals of these (null when absent).
template <class T>
void write_value(Writer& w, const T& value) {
    if constexpr (std::same_as<T, bool>) {
        w.boolean(value);
    } else if constexpr (std::same_as<T, float>) {
        w.f32(value);
    } else if constexpr (std::unsigned_integral<T>) {
        w.unsigned_integer(value);
    } else if constexpr (std::signed_integral<T>) {
        w.integer(value);
    } else if constexpr (std::same_as<T, std::filesystem::path>) {
        w.path(value);
    } else if constexpr (std::convertible_to<const T&, std::string_view>) {
        w.string(value);
    } else {
        if (value) {
            write_value(w, *value);
        } else {
            w.null();
        }
    }
}

// One member of an open object: the key, then the value in its plain form.
template <class T>
void write_field(Writer& w, std::string_view key, const T& value) {
    w.key(key);
    write_value(w, value);
}

// The sort key of a map entry: ids compare and print as unsigned numbers, names by their bytes.
template <class K>
auto entry_sort_key(const K& key) {
    if constexpr (std::unsigned_integral<K>) {
        return std::uint64_t{key};
    } else if constexpr (std::convertible_to<const K&, std::string_view>) {
        return std::string_view(key);
    } else {
        return std::uint64_t{key.value};  // a typed id
    }
}

// A map as an array of [key, value] pairs in ascending key order, whatever order the map holds
// them in. Entries are sorted by reference, never copied.
template <class Map, class WriteEntryValue>
void write_sorted_entries(Writer& w, const Map& map, WriteEntryValue&& write_entry_value) {
    using Entry = typename Map::value_type;
    std::vector<const Entry*> entries;
    entries.reserve(std::max<std::size_t>(map.size(), 4));
    for (const Entry& entry : map) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](const Entry* a, const Entry* b) { return entry_sort_key(a->first) < entry_sort_key(b->first); });
    w.begin_array();
    for (const Entry* entry : entries) {
        w.begin_array();
        const auto sort_key = entry_sort_key(entry->first);
        if constexpr (std::same_as<decltype(sort_key), const std::string_view>) {
            w.string(sort_key);
        } else {
            w.unsigned_integer(sort_key);
        }
        write_entry_value(w, entry->second);
        w.end_array();
    }
    w.end_array();
}

}  // namespace morvane::core::json
