// Unicode helpers shared by the validators (ICU stays out of the public headers).
#pragma once

#include <string_view>

namespace morvane::models {

// True when the text holds nothing but Unicode White_Space characters (or nothing at all).
bool is_blank(std::string_view text);

}  // namespace morvane::models
