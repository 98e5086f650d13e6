// Reading test inputs through the project's strict parser, and showing a read's outcome as one
// text: the error message, or what was read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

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

// "read" for a whole record read from the text, or the error.
template <class R>
std::string read_error(std::string_view text) {
    const auto read = read_record<R>(doc(text));
    return read ? std::string("read") : read.error().message();
}

template <class R>
R record_ok(std::string_view text) {
    auto read = read_record<R>(doc(text));
    EXPECT_TRUE(read.has_value()) << text << ": " << read.error().message();
    return read ? *std::move(read) : R{};
}

// One valid array form of a record and a form too short for it with the expectation its error
// names; the valid form one element longer must fail, and so must a number, a string, null and a boolean.
struct ArrayForm {
    std::string (*read)(std::string_view);
    std::string name;
    std::string valid;
    std::string short_form;
    std::string too_short;  // the expectation of the short form
};

inline void check_array_forms(const std::vector<ArrayForm>& forms) {
    for (const ArrayForm& form : forms) {
        EXPECT_EQ(form.read(form.valid), "read") << form.valid;
        EXPECT_EQ(form.read(form.short_form), "invalid length " + form.too_short) << form.short_form;
        const std::string long_form = form.valid.substr(0, form.valid.size() - 1) + ", 0]";
        const std::size_t length = doc(long_form).size();
        EXPECT_EQ(form.read(long_form),
                  "invalid length " + std::to_string(length) + ", expected fewer elements in array")
            << long_form;
        EXPECT_EQ(form.read("7"), "invalid type: integer `7`, expected struct " + form.name);
        EXPECT_EQ(form.read("\"{}\""), "invalid type: string \"{}\", expected struct " + form.name);
        EXPECT_EQ(form.read("null"), "invalid type: null, expected struct " + form.name);
        EXPECT_EQ(form.read("true"), "invalid type: boolean `true`, expected struct " + form.name);
    }
}

// Walks a root schema as its text lays it out: keys ascending in every object, no shared
// definitions or references, no defaults, no root-only keys below the root, no empty `required`.
inline void check_layout(const nlohmann::ordered_json& node, bool root, const std::string& path) {
    if (node.is_array()) {
        for (const auto& element : node) check_layout(element, false, path + "[]");
        return;
    }
    if (!node.is_object()) return;
    std::string previous;
    bool first = true;
    for (const auto& [key, value] : node.items()) {
        EXPECT_TRUE(first || previous < key) << path << ": " << previous << " before " << key;
        first = false;
        previous = key;
        EXPECT_NE(key, "$defs") << path;
        EXPECT_NE(key, "$ref") << path;
        EXPECT_NE(key, "default") << path;
        if (!root) {
            EXPECT_NE(key, "$schema") << path;
            EXPECT_NE(key, "title") << path;
            EXPECT_NE(key, "additionalProperties") << path;
        }
        if (key == "required") {
            EXPECT_FALSE(value.empty()) << path;
        }
        // `properties` maps names to schemas; the names themselves are no schema keys
        if (key == "properties") {
            for (const auto& [name, property] : value.items()) check_layout(property, false, path + "." + name);
        } else {
            check_layout(value, false, path + "." + key);
        }
    }
}

inline void check_schema_layout(const Schema& schema) {
    check_layout(nlohmann::ordered_json::parse(schema.dump()), true, schema.value("title", std::string()));
}

}  // namespace morvane::ai::testing
