// Strict UTF-8 validation of paths handed in as bytes.
#pragma once

#include <string_view>

namespace morvane::decoder {

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool is_valid_utf8(std::string_view text) noexcept;

}  // namespace morvane::decoder
