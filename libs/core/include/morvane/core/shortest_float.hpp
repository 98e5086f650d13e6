// The one layout of floats as text: the shortest digits that read back to the same value
// (std::to_chars), placed in plain decimal or in exponent form. The JSON writer and the model's
// messages differ only in the options they pass.
#pragma once

#include <climits>
#include <string>
#include <string_view>

namespace morvane::core {

struct ShortestFloatLayout {
    // Decimal exponents laid out plain ("0.05", "8192"); outside them d.ddde+X ("1e+13", "1.5e-7").
    int plain_min = INT_MIN;
    int plain_max = INT_MAX;
    // Appended to a whole number in plain form ("90" + ".0").
    std::string_view whole_suffix;
};

// Finite values only: callers choose their own text for NaN and infinities.
void append_shortest(std::string& out, float value, const ShortestFloatLayout& layout);
void append_shortest(std::string& out, double value, const ShortestFloatLayout& layout);

}  // namespace morvane::core
