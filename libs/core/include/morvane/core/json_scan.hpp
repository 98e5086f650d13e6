// A pull view of one JSON text, for readers that walk a document token by token instead of
// building its tree (replies read straight into records, with positions in their faults). The
// lexical rules and fault kinds are parse()'s own.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "morvane/core/json_parse.hpp"

namespace morvane::core::json {

class Scanner {
public:
    struct Fault {
        ParseError::Kind kind;
        std::size_t offset;  // the byte where scanning stopped; the text's size at its end
    };

    explicit Scanner(std::string_view text) noexcept;

    std::string_view text() const noexcept { return text_; }
    // Bytes consumed so far.
    std::size_t offset() const noexcept { return offset_; }
    bool at_end() const noexcept { return offset_ == text_.size(); }
    // The current byte; not at the end.
    char peek() const noexcept { return text_[offset_]; }
    void advance() noexcept { ++offset_; }
    void skip_space() noexcept;

    // A string, number, true, false or null at the current byte, as parse() builds it: integers
    // unsigned or signed by sign, -0 and anything with a fraction or exponent a double.
    std::expected<Value, Fault> scalar();
    // The string whose opening quote is the current byte, unescaped.
    std::expected<std::string, Fault> string();

private:
    template <class T, class Step>
    std::expected<T, Fault> scan(Step&& step);

    std::string_view text_;
    std::size_t offset_ = 0;
};

// Line (from 1) and column (bytes of that line) once `consumed` bytes of `text` have been read.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 0;
};
TextPosition position_after(std::string_view text, std::size_t consumed) noexcept;

}  // namespace morvane::core::json
