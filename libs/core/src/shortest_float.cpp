#include "morvane/core/shortest_float.hpp"

#include <charconv>
#include <cstdlib>

namespace morvane::core {
namespace {

// `chars` is the scientific form of std::to_chars ("d.ddde+XX" or "de-XX"): its digits are the
// shortest that read back to the same value. (The fixed form may print more digits than that:
// 1e13f comes out as 9999999827968.)
void lay_out(std::string& out, std::string_view chars, const ShortestFloatLayout& layout) {
    if (chars.front() == '-') {
        out += '-';
        chars.remove_prefix(1);
    }
    const auto e_at = chars.find('e');
    std::string_view mantissa = chars.substr(0, e_at);
    int exponent = 0;
    std::string_view exp_text = chars.substr(e_at + 1);
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    char digits[32];
    std::size_t n = 0;
    for (char c : mantissa) {
        if (c != '.') digits[n++] = c;
    }
    const std::string_view d(digits, n);

    if (exponent >= layout.plain_min && exponent <= layout.plain_max) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += d;
        } else if (n > static_cast<std::size_t>(exponent) + 1) {
            out += d.substr(0, static_cast<std::size_t>(exponent) + 1);
            out += '.';
            out += d.substr(static_cast<std::size_t>(exponent) + 1);
        } else {
            out += d;
            out.append(static_cast<std::size_t>(exponent) + 1 - n, '0');
            out += layout.whole_suffix;
        }
        return;
    }
    out += d.front();
    if (n > 1) {
        out += '.';
        out += d.substr(1);
    }
    out += 'e';
    out += exponent > 0 ? '+' : '-';
    out += std::to_string(std::abs(exponent));
}

template <class F>
void append(std::string& out, F value, const ShortestFloatLayout& layout) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    lay_out(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), layout);
}

}  // namespace

void append_shortest(std::string& out, float value, const ShortestFloatLayout& layout) { append(out, value, layout); }

void append_shortest(std::string& out, double value, const ShortestFloatLayout& layout) { append(out, value, layout); }

}  // namespace morvane::core
