// Helpers for the stored-record tests: read a snippet of JSON text as a record, write a record
// and show the text without its layout white space.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "morvane/core/json_parse.hpp"
#include "morvane/models/persist/time_records.hpp"

namespace morvane::models::testing {

inline core::json::Value parsed(std::string_view text) {
    auto value = core::json::parse(text);
    EXPECT_TRUE(value.has_value()) << text << ": " << (value ? "" : value.error().message());
    return value ? std::move(*value) : core::json::Value();
}

// "read" when the snippet reads, else the error text.
template <class T>
std::string read_outcome(std::string_view text) {
    const auto read = persist::read<T>(parsed(text));
    return read ? std::string("read") : read.error().message();
}

template <class T>
T read_ok(std::string_view text) {
    auto read = persist::read<T>(parsed(text));
    EXPECT_TRUE(read.has_value()) << text << ": " << (read ? "" : read.error().message());
    return read ? std::move(*read) : T{};
}

template <class T>
std::string written(const T& value) {
    core::json::Writer w;
    persist::write(w, value);
    auto text = std::move(w).finish();
    EXPECT_TRUE(text.has_value());
    return text ? *text : std::string();
}

// The written text without the white space of the layout (strings kept as they are).
inline std::string compact(std::string_view text) {
    std::string out;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            out += c;
            if (c == '\\') {
                out += text[++i];
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
            out += c;
        } else if (c != ' ' && c != '\n') {
            out += c;
        }
    }
    return out;
}

template <class T>
std::string written_compact(const T& value) {
    return compact(written(value));
}

struct ReadCase {
    std::string text;
    std::string outcome;  // "read" or the error text
};

template <class T>
void expect_outcomes(const std::vector<ReadCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(read_outcome<T>(c.text), c.outcome) << c.text;
}

// Written, read back, equal.
template <class T>
void expect_round_trip(const T& value) {
    const std::string text = written(value);
    const auto read = persist::read<T>(parsed(text));
    ASSERT_TRUE(read.has_value()) << text << ": " << read.error().message();
    EXPECT_EQ(*read, value) << text;
}

}  // namespace morvane::models::testing
