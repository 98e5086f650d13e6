#include "morvane/models/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace morvane::models {
namespace {

// std::to_chars in fixed form may print digits beyond the shortest ones (1e13f comes out as
// 9999999827968), so take the shortest digits in scientific form and place the point ourselves.
template <class F>
std::string layout_shortest(F value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc{}) {
        return "NaN";  // cannot happen with this buffer size
    }
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e_at = text.find('e');
    std::string_view mantissa = text.substr(0, e_at);
    const int exponent = std::atoi(std::string(text.substr(e_at + 1)).c_str());

    std::string out;
    if (!mantissa.empty() && mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    // The value is 0.d1d2...dn × 10^(exponent + 1): `point` digits stand before the decimal point.
    const long point = exponent + 1L;
    const long count = static_cast<long>(digits.size());
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

}  // namespace

std::string format_number(float value) { return layout_shortest(value); }
std::string format_number(double value) { return layout_shortest(value); }

}  // namespace morvane::models
