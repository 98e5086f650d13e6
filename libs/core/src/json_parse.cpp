#include "morvane/core/json_parse.hpp"
#include "morvane/core/json_scan.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "morvane/core/utf8.hpp"

namespace morvane::core::json {

std::string_view ParseError::description() const noexcept {
    switch (kind_) {
        case Kind::EofWhileParsingList: return "EOF while parsing a list";
        case Kind::EofWhileParsingObject: return "EOF while parsing an object";
        case Kind::EofWhileParsingString: return "EOF while parsing a string";
        case Kind::EofWhileParsingValue: return "EOF while parsing a value";
        case Kind::ExpectedColon: return "expected `:`";
        case Kind::ExpectedListCommaOrEnd: return "expected `,` or `]`";
        case Kind::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
        case Kind::ExpectedSomeIdent: return "expected ident";
        case Kind::ExpectedSomeValue: return "expected value";
        case Kind::InvalidEscape: return "invalid escape";
        case Kind::InvalidNumber: return "invalid number";
        case Kind::NumberOutOfRange: return "number out of range";
        case Kind::InvalidUnicodeCodePoint: return "invalid unicode code point";
        case Kind::ControlCharacterWhileParsingString:
            return "control character (\\u0000-\\u001F) found while parsing a string";
        case Kind::KeyMustBeAString: return "key must be a string";
        case Kind::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
        case Kind::TrailingComma: return "trailing comma";
        case Kind::TrailingCharacters: return "trailing characters";
        case Kind::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
        case Kind::RecursionLimitExceeded: return "recursion limit exceeded";
    }
    return "invalid JSON";
}

std::string ParseError::message() const {
    std::string text(description());
    text += " at line ";
    text += std::to_string(line_);
    text += " column ";
    text += std::to_string(column_);
    return text;
}

namespace {

using Kind = ParseError::Kind;

// Thrown only inside this file, to unwind the parse loop to parse() in one step.
struct Failure {
    Kind kind;
    const char* at;  // the byte where parsing stopped; the end of the text for EOF
};

bool is_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The lexical pieces shared by the tree parser and the public Scanner; faults unwind as Failure.
class Lexer {
public:
    Lexer(const char* p, const char* end) noexcept : p_(p), end_(end) {}

    const char* position() const noexcept { return p_; }

    [[noreturn]] static void fail(Kind kind, const char* at) { throw Failure{kind, at}; }

    void skip_space() noexcept {
        while (p_ != end_ && is_space(*p_)) ++p_;
    }

    // A string, number, true, false or null at the current byte.
    void read_scalar(Value& slot) {
        if (p_ == end_) fail(Kind::EofWhileParsingValue, end_);
        switch (*p_) {
            case '"': {
                ++p_;
                std::string text;
                read_string(text);
                slot = std::move(text);
                break;
            }
            case 't':
                read_ident("true");
                slot = true;
                break;
            case 'f':
                read_ident("false");
                slot = false;
                break;
            case 'n':
                read_ident("null");
                slot = nullptr;
                break;
            default:
                if (*p_ == '-' || is_digit(*p_)) {
                    read_number(slot);
                } else {
                    fail(Kind::ExpectedSomeValue, p_);
                }
        }
    }

    // After the opening quote; leaves p_ after the closing one.
    void read_string(std::string& out);

protected:
    void read_ident(std::string_view word);
    void read_utf8_sequence(std::string& out);
    std::uint32_t read_hex4();
    void read_escape(std::string& out);
    void expect_digit();
    void read_number(Value& slot);
    bool overflows(const char* start, const char* integer_end, const char* exponent) const;

    const char* p_;
    const char* end_;
};

class Parser : Lexer {
public:
    explicit Parser(std::string_view text) noexcept : Lexer(text.data(), text.data() + text.size()) {}

    Value run() {
        Value root;
        Value* slot = &root;       // where the next value goes
        std::vector<Value*> open;  // the containers from the root down to the current one
        open.reserve(16);
        for (;;) {
            skip_space();
            if (p_ == end_) fail(Kind::EofWhileParsingValue, end_);
            bool filled_container = false;
            switch (*p_) {
                case '[':
                case '{': {
                    if (open.size() >= kMaxDepth) fail(Kind::RecursionLimitExceeded, p_);
                    const bool is_object = *p_ == '{';
                    ++p_;
                    *slot = is_object ? Value(Value::value_t::object) : Value(Value::value_t::array);
                    open.push_back(slot);
                    skip_space();
                    if (p_ == end_) {
                        fail(is_object ? Kind::EofWhileParsingObject : Kind::EofWhileParsingList, end_);
                    }
                    if (*p_ == (is_object ? '}' : ']')) {
                        ++p_;
                        open.pop_back();
                        break;
                    }
                    slot = is_object ? member_slot(*slot) : element_slot(*slot);
                    filled_container = true;
                    break;
                }
                default: read_scalar(*slot);
            }
            if (filled_container) continue;  // the container's first value comes next
            // A value is complete: close containers until one asks for another value.
            for (;;) {
                if (open.empty()) {
                    skip_space();
                    if (p_ != end_) fail(Kind::TrailingCharacters, p_);
                    return root;
                }
                Value& container = *open.back();
                const bool is_object = container.is_object();
                skip_space();
                if (p_ == end_) {
                    fail(is_object ? Kind::EofWhileParsingObject : Kind::EofWhileParsingList, end_);
                }
                if (*p_ == ',') {
                    ++p_;
                    skip_space();
                    if (p_ != end_ && *p_ == (is_object ? '}' : ']')) fail(Kind::TrailingComma, p_);
                    slot = is_object ? member_slot(container) : element_slot(container);
                    break;
                }
                if (*p_ == (is_object ? '}' : ']')) {
                    ++p_;
                    open.pop_back();
                    continue;
                }
                fail(is_object ? Kind::ExpectedObjectCommaOrEnd : Kind::ExpectedListCommaOrEnd, p_);
            }
        }
    }

private:
    static Value* element_slot(Value& array) {
        auto& elements = array.get_ref<Value::array_t&>();
        elements.emplace_back();
        return &elements.back();
    }

    // Reads `"key":` and returns the member's slot; a repeated key drops its earlier value.
    Value* member_slot(Value& object) {
        if (p_ == end_) fail(Kind::EofWhileParsingValue, end_);
        if (*p_ != '"') fail(Kind::KeyMustBeAString, p_);
        ++p_;
        std::string key;
        read_string(key);
        skip_space();
        if (p_ == end_) fail(Kind::EofWhileParsingObject, end_);
        if (*p_ != ':') fail(Kind::ExpectedColon, p_);
        ++p_;
        auto& members = object.get_ref<Value::object_t&>();
        auto [it, inserted] = members.try_emplace(std::move(key));
        if (!inserted) it->second = Value();
        return &it->second;
    }
};

void Lexer::read_ident(std::string_view word) {
    for (char expected : word) {
        if (p_ == end_) fail(Kind::EofWhileParsingValue, end_);
        if (*p_ != expected) fail(Kind::ExpectedSomeIdent, p_);
        ++p_;
    }
}

void Lexer::read_string(std::string& out) {
    for (;;) {
        const char* run = p_;
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++p_;
        }
        out.append(run, p_);
        if (p_ == end_) fail(Kind::EofWhileParsingString, end_);
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            ++p_;
            return;
        }
        if (c < 0x20) fail(Kind::ControlCharacterWhileParsingString, p_);
        if (c >= 0x80) {
            read_utf8_sequence(out);
            continue;
        }
        ++p_;  // backslash
        read_escape(out);
    }
}

void Lexer::read_utf8_sequence(std::string& out) {
    const auto available = static_cast<std::size_t>(end_ - p_);
    const Utf8Sequence step = utf8_sequence(p_, available);
    if (step.length == 0) {
        if (step.bad == available) fail(Kind::EofWhileParsingString, end_);
        fail(Kind::InvalidUnicodeCodePoint, p_ + step.bad);
    }
    out.append(p_, step.length);
    p_ += step.length;
}

std::uint32_t Lexer::read_hex4() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p_ == end_) fail(Kind::EofWhileParsingString, end_);
        const int digit = hex_value(*p_);
        if (digit < 0) fail(Kind::InvalidEscape, p_);
        value = value * 16 + static_cast<std::uint32_t>(digit);
        ++p_;
    }
    return value;
}

// After the backslash.
void Lexer::read_escape(std::string& out) {
    if (p_ == end_) fail(Kind::EofWhileParsingString, end_);
    const char c = *p_;
    switch (c) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            const char* escape = p_;
            ++p_;
            std::uint32_t cp = read_hex4();
            if (cp >= 0xDC00 && cp <= 0xDFFF) fail(Kind::LoneLeadingSurrogateInHexEscape, escape);
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (p_ == end_ || (p_ + 1 == end_ && *p_ == '\\')) {
                    fail(Kind::UnexpectedEndOfHexEscape, end_);
                }
                if (p_[0] != '\\' || p_[1] != 'u') fail(Kind::LoneLeadingSurrogateInHexEscape, p_);
                p_ += 2;
                const std::uint32_t low = read_hex4();
                if (low < 0xDC00 || low > 0xDFFF) fail(Kind::LoneLeadingSurrogateInHexEscape, p_ - 1);
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(out, cp);
            return;
        }
        default: fail(Kind::InvalidEscape, p_);
    }
    ++p_;
}

// A digit must follow; reports EOF or a bad byte.
void Lexer::expect_digit() {
    if (p_ == end_) fail(Kind::EofWhileParsingValue, end_);
    if (!is_digit(*p_)) fail(Kind::InvalidNumber, p_);
}

void Lexer::read_number(Value& slot) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    expect_digit();
    if (*p_ == '0') {
        ++p_;
        if (p_ != end_ && is_digit(*p_)) fail(Kind::InvalidNumber, p_);
    } else {
        while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    const char* integer_end = p_;
    bool is_integer = true;
    if (p_ != end_ && *p_ == '.') {
        is_integer = false;
        ++p_;
        expect_digit();
        while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    const char* exponent = nullptr;
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
        is_integer = false;
        ++p_;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        expect_digit();
        exponent = p_;
        while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (is_integer) {
        std::uint64_t magnitude = 0;
        const char* digits = negative ? start + 1 : start;
        const auto [ptr, ec] = std::from_chars(digits, integer_end, magnitude);
        if (ec == std::errc()) {
            if (!negative) {
                slot = magnitude;
                return;
            }
            if (magnitude == 0) {
                slot = -0.0;
                return;
            }
            if (magnitude <= std::uint64_t{1} << 63) {
                slot = static_cast<std::int64_t>(0 - magnitude);
                return;
            }
        }
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(start, p_, value);
    if (ec == std::errc::result_out_of_range) {
        if (overflows(start, integer_end, exponent)) fail(Kind::NumberOutOfRange, p_ - 1);
        value = negative ? -0.0 : 0.0;  // below the smallest subnormal
    }
    slot = value;
}

// Whether an out-of-range literal is too large rather than too small: the decimal exponent
// of its first significant digit decides.
bool Lexer::overflows(const char* start, const char* integer_end, const char* exponent) const {
    long long magnitude = 0;  // decimal exponent of the first non-zero digit, before the e part
    const char* q = *start == '-' ? start + 1 : start;
    const char* first = nullptr;
    for (; q != integer_end; ++q) {
        if (*q != '0') {
            first = q;
            break;
        }
    }
    if (first != nullptr) {
        magnitude = integer_end - first - 1;
    } else if (integer_end != p_ && *integer_end == '.') {
        long long position = -1;
        for (q = integer_end + 1; q != p_ && is_digit(*q); ++q, --position) {
            if (*q != '0') break;
        }
        magnitude = position;
    }
    long long scale = 0;
    if (exponent != nullptr) {
        for (q = exponent; q != p_ && scale < 1'000'000'000; ++q) scale = scale * 10 + (*q - '0');
        if (exponent[-1] == '-') scale = -scale;
    }
    return magnitude + scale > 0;
}

// Line and column of the byte at `at`; the column counts the bytes of its line up to and
// including it, so the end of the text points at the last byte.
ParseError located(Kind kind, std::string_view text, const char* at) {
    std::size_t offset = static_cast<std::size_t>(at - text.data());
    if (offset == text.size() && offset > 0) --offset;
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    const std::size_t column = text.empty() ? 0 : offset - line_start + 1;
    return ParseError(kind, line, column);
}

}  // namespace

std::expected<Value, ParseError> parse(std::string_view text) {
    try {
        return Parser(text).run();
    } catch (const Failure& failure) {
        return std::unexpected(located(failure.kind, text, failure.at));
    }
}

Scanner::Scanner(std::string_view text) noexcept : text_(text) {}

void Scanner::skip_space() noexcept {
    while (offset_ < text_.size() && is_space(text_[offset_])) ++offset_;
}

template <class T, class Step>
std::expected<T, Scanner::Fault> Scanner::scan(Step&& step) {
    Lexer lexer(text_.data() + offset_, text_.data() + text_.size());
    try {
        T value{};
        step(lexer, value);
        offset_ = static_cast<std::size_t>(lexer.position() - text_.data());
        return value;
    } catch (const Failure& failure) {
        return std::unexpected(Fault{failure.kind, static_cast<std::size_t>(failure.at - text_.data())});
    }
}

std::expected<Value, Scanner::Fault> Scanner::scalar() {
    return scan<Value>([](Lexer& lexer, Value& value) { lexer.read_scalar(value); });
}

std::expected<std::string, Scanner::Fault> Scanner::string() {
    assert(!at_end() && peek() == '"');
    ++offset_;
    return scan<std::string>([](Lexer& lexer, std::string& text) { lexer.read_string(text); });
}

TextPosition position_after(std::string_view text, std::size_t consumed) noexcept {
    TextPosition position;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < consumed && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++position.line;
            line_start = i + 1;
        }
    }
    position.column = std::min(consumed, text.size()) - line_start;
    return position;
}

}  // namespace morvane::core::json
