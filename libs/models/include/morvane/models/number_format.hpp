// Numbers inside validation messages: the shortest decimal text that reads back to the same
// value, laid out without an exponent and without a trailing ".0" (8192, 0.05, 1e13 as
// 10000000000000). Non-finite values read NaN, inf and -inf.
#pragma once

#include <string>

namespace morvane::models {

std::string format_number(float value);
std::string format_number(double value);

}  // namespace morvane::models
