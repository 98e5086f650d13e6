// Strict JSON text into a value tree. Stored documents need fixed error texts with positions,
// a nesting limit, exact number classes and last-wins duplicate keys, so this parser is ours;
// the tree it builds is an ordinary nlohmann::json whose objects visit keys in byte order.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "morvane/core/json_value.hpp"

namespace morvane::core::json {

// Containers may nest this deep; opening one more fails.
inline constexpr std::size_t kMaxDepth = 127;

class ParseError {
public:
    enum class Kind {
        EofWhileParsingList,
        EofWhileParsingObject,
        EofWhileParsingString,
        EofWhileParsingValue,
        ExpectedColon,
        ExpectedListCommaOrEnd,
        ExpectedObjectCommaOrEnd,
        ExpectedSomeIdent,
        ExpectedSomeValue,
        InvalidEscape,
        InvalidNumber,
        NumberOutOfRange,
        InvalidUnicodeCodePoint,
        ControlCharacterWhileParsingString,
        KeyMustBeAString,
        LoneLeadingSurrogateInHexEscape,
        TrailingComma,
        TrailingCharacters,
        UnexpectedEndOfHexEscape,
        RecursionLimitExceeded,
    };

    ParseError(Kind kind, std::size_t line, std::size_t column) noexcept : kind_(kind), line_(line), column_(column) {}

    Kind kind() const noexcept { return kind_; }
    // Both counted from 1; the column counts bytes.
    std::size_t line() const noexcept { return line_; }
    std::size_t column() const noexcept { return column_; }

    // The kind's text alone, without the position.
    std::string_view description() const noexcept;
    // "trailing comma at line 1 column 6".
    std::string message() const;

    bool operator==(const ParseError&) const = default;

private:
    Kind kind_;
    std::size_t line_;
    std::size_t column_;
};

// The whole text must be one JSON value with only white space around it. Non-negative integers
// become unsigned, negative ones signed, -0 and everything else a double. Never recurses, so any
// nesting depth fails cleanly at the limit. Any thread.
std::expected<Value, ParseError> parse(std::string_view text);

}  // namespace morvane::core::json
