// Unicode white space in UTF-8 text: names, paths and settings count as blank when they hold
// nothing but White_Space characters (no-break and ideographic spaces included).
#pragma once

#include <string_view>

namespace morvane::core {

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t c) noexcept;

// Removes white space from both ends. A malformed UTF-8 sequence counts as text, not space.
std::string_view trim_unicode_space(std::string_view text) noexcept;

// True when the text holds nothing but white space (or nothing at all).
bool is_blank(std::string_view text) noexcept;

}  // namespace morvane::core
