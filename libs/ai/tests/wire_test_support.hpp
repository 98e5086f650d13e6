// Reading test inputs through the project's strict parser, and showing a read's outcome as one
// text: the error message, or what was read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "morvane/ai/wire_record.hpp"
#include "morvane/core/json_parse.hpp"

namespace morvane::ai::testing {

inline Value doc(std::string_view text) {
    auto parsed = core::json::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *std::move(parsed) : Value();
}

struct Case {
    std::string text;
    std::string outcome;  // an error message, or the shown value
};

// "ok" for a successful read of any kind.
template <class T>
std::string outcome(std::string_view text) {
    const auto read = core::json::Codec<T>::read(doc(text));
    return read ? std::string("ok") : read.error().message();
}

template <class T>
T read_ok(std::string_view text) {
    auto read = core::json::Codec<T>::read(doc(text));
    EXPECT_TRUE(read.has_value()) << text << ": " << read.error().message();
    return read ? *std::move(read) : T{};
}

}  // namespace morvane::ai::testing
