#include "reply_reader.hpp"

#include <algorithm>

namespace morvane::cloud::detail {

namespace {

using Kind = json::ParseError::Kind;

std::string positioned(std::string message, std::string_view text, std::size_t consumed) {
    const json::TextPosition at = json::position_after(text, consumed);
    message += " at line ";
    message += std::to_string(at.line);
    message += " column ";
    message += std::to_string(at.column);
    return message;
}

}  // namespace

ReadError Reader::syntax(Kind kind, std::size_t at) const {
    // The offending byte counts as read.
    const std::size_t consumed = std::min(at + 1, scan_.text().size());
    const json::ParseError error(kind, 0, 0);
    return ReadError(positioned(std::string(error.description()), scan_.text(), consumed));
}

ReadError Reader::fault(const json::ReadError& error) const {
    return ReadError(positioned(error.message(), scan_.text(), scan_.offset()));
}

ReadResult<char> Reader::peek_value() {
    scan_.skip_space();
    if (scan_.at_end()) return std::unexpected(syntax(Kind::EofWhileParsingValue, scan_.offset()));
    return scan_.peek();
}

ReadResult<Value> Reader::scalar_or_shape() {
    auto first_byte = peek_value();
    if (!first_byte) return std::unexpected(first_byte.error());
    if (*first_byte == '{' || *first_byte == '[') {
        scan_.advance();
        return *first_byte == '{' ? Value(Value::value_t::object) : Value(Value::value_t::array);
    }
    auto value = scan_.scalar();
    if (!value) return std::unexpected(syntax(value.error()));
    return std::move(*value);
}

ReadResult<void> Reader::open() {
    if (depth_ >= json::kMaxDepth) return std::unexpected(syntax(Kind::RecursionLimitExceeded, scan_.offset()));
    ++depth_;
    scan_.advance();
    return {};
}

ReadResult<bool> Reader::next_item(bool& first, char closer) {
    const bool object = closer == '}';
    scan_.skip_space();
    if (scan_.at_end()) {
        const Kind kind = object ? Kind::EofWhileParsingObject : Kind::EofWhileParsingList;
        return std::unexpected(syntax(kind, scan_.offset()));
    }
    if (scan_.peek() == closer) {
        scan_.advance();
        --depth_;
        return false;
    }
    if (scan_.peek() == ',' && !first) {
        scan_.advance();
        scan_.skip_space();
    } else if (first) {
        first = false;
    } else {
        return std::unexpected(
            syntax(object ? Kind::ExpectedObjectCommaOrEnd : Kind::ExpectedListCommaOrEnd, scan_.offset()));
    }
    if (scan_.at_end()) return std::unexpected(syntax(Kind::EofWhileParsingValue, scan_.offset()));
    if (scan_.peek() == closer) return std::unexpected(syntax(Kind::TrailingComma, scan_.offset()));
    return true;
}

ReadResult<std::optional<std::string>> Reader::next_key(bool& first) {
    auto more = next_item(first, '}');
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::optional<std::string>();
    if (scan_.peek() != '"') return std::unexpected(syntax(Kind::KeyMustBeAString, scan_.offset()));
    auto key = scan_.string();
    if (!key) return std::unexpected(syntax(key.error()));
    return std::optional<std::string>(std::move(*key));
}

ReadResult<void> Reader::colon() {
    scan_.skip_space();
    if (scan_.at_end()) return std::unexpected(syntax(Kind::EofWhileParsingObject, scan_.offset()));
    if (scan_.peek() != ':') return std::unexpected(syntax(Kind::ExpectedColon, scan_.offset()));
    scan_.advance();
    return {};
}

ReadResult<bool> Reader::next_element(bool& first) { return next_item(first, ']'); }

ReadResult<void> Reader::end_array() {
    scan_.skip_space();
    if (scan_.at_end()) return std::unexpected(syntax(Kind::EofWhileParsingList, scan_.offset()));
    if (scan_.peek() == ']') {
        scan_.advance();
        --depth_;
        return {};
    }
    if (scan_.peek() == ',') {
        scan_.advance();
        scan_.skip_space();
        if (!scan_.at_end() && scan_.peek() == ']') {
            return std::unexpected(syntax(Kind::TrailingComma, scan_.offset()));
        }
    }
    return std::unexpected(syntax(Kind::TrailingCharacters, scan_.offset()));
}

ReadResult<void> Reader::skip_value() {
    std::vector<bool> objects;  // the containers open inside the skipped value; true for an object
    bool first = false;
    for (;;) {
        auto first_byte = peek_value();
        if (!first_byte) return std::unexpected(first_byte.error());
        if (*first_byte == '{' || *first_byte == '[') {
            if (auto opened = open(); !opened) return std::unexpected(opened.error());
            objects.push_back(*first_byte == '{');
            first = true;
        } else {
            if (auto value = scan_.scalar(); !value) return std::unexpected(syntax(value.error()));
            first = false;
        }
        // Close what ends here, up to the next value of a container still open.
        for (;;) {
            if (objects.empty()) return {};
            if (objects.back()) {
                auto key = next_key(first);
                if (!key) return std::unexpected(key.error());
                if (*key) {
                    if (auto c = colon(); !c) return std::unexpected(c.error());
                    break;
                }
            } else {
                auto more = next_element(first);
                if (!more) return std::unexpected(more.error());
                if (*more) break;
            }
            objects.pop_back();
            first = false;
        }
    }
}

ReadResult<void> Reader::finish() {
    scan_.skip_space();
    if (!scan_.at_end()) return std::unexpected(syntax(Kind::TrailingCharacters, scan_.offset()));
    return {};
}

ReadResult<std::size_t> Reader::variant(const ReplyEnum& d) {
    const auto find = [&](const std::string& name) -> ReadResult<std::size_t> {
        for (std::size_t i = 0; i < d.variants.size(); ++i) {
            if (d.variants[i].name == name) return i;
        }
        if (d.other) return *d.other;
        return std::unexpected(fault(json::ReadError::unknown_variant(name, d.variants)));
    };
    auto first_byte = peek_value();
    if (!first_byte) return std::unexpected(first_byte.error());
    if (*first_byte == '"') {
        auto name = scan_.string();
        if (!name) return std::unexpected(syntax(name.error()));
        return find(*name);
    }
    if (*first_byte != '{') return std::unexpected(syntax(Kind::ExpectedSomeValue, scan_.offset()));
    // {"name":null}: exactly one key, and no data.
    if (auto opened = open(); !opened) return std::unexpected(opened.error());
    scan_.skip_space();
    if (scan_.at_end()) return std::unexpected(syntax(Kind::EofWhileParsingValue, scan_.offset()));
    if (scan_.peek() != '"') return std::unexpected(syntax(Kind::KeyMustBeAString, scan_.offset()));
    auto name = scan_.string();
    if (!name) return std::unexpected(syntax(name.error()));
    auto index = find(*name);
    if (!index) return index;
    if (auto c = colon(); !c) return std::unexpected(c.error());
    auto data = scalar_or_shape();
    if (!data) return std::unexpected(data.error());
    if (!data->is_null()) return std::unexpected(fault(json::invalid_type(*data, "unit")));
    scan_.skip_space();
    if (scan_.at_end()) return std::unexpected(syntax(Kind::EofWhileParsingObject, scan_.offset()));
    if (scan_.peek() != '}') return std::unexpected(syntax(Kind::ExpectedSomeValue, scan_.offset()));
    scan_.advance();
    --depth_;
    return index;
}

}  // namespace morvane::cloud::detail
