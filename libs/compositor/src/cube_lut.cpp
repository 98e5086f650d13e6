#include "morvane/compositor/cube_lut.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>

namespace morvane::compositor {

namespace {

// The shortest text that reads back as the same float.
std::string shortest(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits a trimmed line at runs of white space.
class Tokens {
public:
    explicit Tokens(std::string_view line) : rest_(line) {}

    std::optional<std::string_view> next() {
        while (!rest_.empty() && is_blank(rest_.front())) {
            rest_.remove_prefix(1);
        }
        if (rest_.empty()) {
            return std::nullopt;
        }
        std::size_t end = 0;
        while (end < rest_.size() && !is_blank(rest_[end])) {
            ++end;
        }
        const std::string_view token = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return token;
    }

private:
    std::string_view rest_;
};

// A leading "+" is allowed where from_chars takes only "-".
std::string_view without_plus(std::string_view token) {
    if (token.size() > 1 && token.front() == '+' && token[1] != '-' && token[1] != '+') {
        token.remove_prefix(1);
    }
    return token;
}

// Decimal with optional sign, fraction and exponent; infinities, NaN and values beyond the
// float range are refused.
std::optional<float> parse_float(std::optional<std::string_view> token) {
    if (!token) {
        return std::nullopt;
    }
    const std::string_view text = without_plus(*token);
    const char* const last = text.data() + text.size();
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range && end == last) {
        // from_chars reports both overflow and underflow alike; a number too small for a float
        // is still a number (it rounds to zero), only one too large is refused below.
        long double wide = 0;
        const auto widened = std::from_chars(text.data(), last, wide, std::chars_format::general);
        error = widened.ec;
        value = static_cast<float>(wide);
    }
    if (error != std::errc{} || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint32_t> parse_size(std::optional<std::string_view> token) {
    if (!token) {
        return std::nullopt;
    }
    const std::string_view text = without_plus(*token);
    if (text.empty() || text.front() == '-') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::array<float, 3>> parse_triple(Tokens& tokens) {
    std::array<float, 3> values{};
    for (float& v : values) {
        const auto parsed = parse_float(tokens.next());
        if (!parsed) {
            return std::nullopt;
        }
        v = *parsed;
    }
    return values;
}

}  // namespace

std::string CubeLutError::message() const {
    switch (kind_) {
        case Kind::MissingSize: return "missing LUT_3D_SIZE (1D LUTs are not supported)";
        case Kind::InvalidSize:
            return fmt::format("invalid LUT_3D_SIZE {} (expected {}..={})", size_, CubeLut::MIN_SIZE,
                               CubeLut::MAX_SIZE);
        case Kind::Line: return fmt::format("line {}: {}", line_, detail_);
        case Kind::RowCount: return fmt::format("expected {} data rows, found {}", expected_, found_);
    }
    return {};
}

std::expected<CubeLut, CubeLutError> CubeLut::parse(std::string_view text) {
    CubeLut lut;
    std::optional<std::uint32_t> size;
    std::uint32_t line_number = 0;
    while (!text.empty()) {
        // A final line without "\n" counts; nothing after a final "\n" does.
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++line_number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = trim(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        Tokens tokens(line);
        const std::string_view keyword = *tokens.next();
        if (keyword == "TITLE") {
            continue;
        }
        if (keyword == "DOMAIN_MIN" || keyword == "DOMAIN_MAX") {
            const auto values = parse_triple(tokens);
            if (!values) {
                return std::unexpected(CubeLutError::line(line_number, fmt::format("unreadable {}", keyword)));
            }
            (keyword == "DOMAIN_MIN" ? lut.domain_min_ : lut.domain_max_) = *values;
        } else if (keyword == "LUT_3D_SIZE") {
            const auto value = parse_size(tokens.next());
            if (!value) {
                return std::unexpected(CubeLutError::line(line_number, "unreadable LUT_3D_SIZE"));
            }
            if (*value < MIN_SIZE || *value > MAX_SIZE) {
                return std::unexpected(CubeLutError::invalid_size(*value));
            }
            size = *value;
            lut.data_.reserve(std::size_t{3} * *value * *value * *value);
        } else if (keyword == "LUT_1D_SIZE") {
            return std::unexpected(CubeLutError::missing_size());
        } else {
            Tokens row(line);
            const auto values = parse_triple(row);
            if (!values) {
                return std::unexpected(CubeLutError::line(line_number, "expected three numbers"));
            }
            if (row.next()) {
                return std::unexpected(CubeLutError::line(line_number, "expected exactly three numbers"));
            }
            lut.data_.insert(lut.data_.end(), values->begin(), values->end());
        }
    }
    if (!size) {
        return std::unexpected(CubeLutError::missing_size());
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const float lo = lut.domain_min_[axis];
        const float hi = lut.domain_max_[axis];
        if (!(lo < hi)) {
            return std::unexpected(CubeLutError::line(
                0, fmt::format("domain axis {} is empty ({} >= {})", axis, shortest(lo), shortest(hi))));
        }
    }
    const std::uint64_t rows = std::uint64_t{*size} * *size * *size;
    if (lut.data_.size() != rows * 3) {
        return std::unexpected(CubeLutError::row_count(rows, lut.data_.size() / 3));
    }
    lut.size_ = *size;
    return lut;
}

std::vector<std::uint8_t> lut_texels(const CubeLut& lut) {
    const std::vector<float>& data = lut.data();
    std::vector<std::uint8_t> texels;
    texels.reserve(data.size() / 3 * 4);
    const auto byte_of = [](float v) {
        const float scaled = std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f);  // halves away from zero
        return static_cast<std::uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
    };
    for (std::size_t i = 0; i + 2 < data.size(); i += 3) {
        texels.push_back(byte_of(data[i]));
        texels.push_back(byte_of(data[i + 1]));
        texels.push_back(byte_of(data[i + 2]));
        texels.push_back(255);
    }
    return texels;
}

}  // namespace morvane::compositor
