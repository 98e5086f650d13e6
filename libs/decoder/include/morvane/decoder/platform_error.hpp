// The one rule by which a failed media-library call becomes text: the library's description of
// the code, a blank, and the code in parentheses as 0x plus eight upper-case hex digits.
#pragma once

#include <string>
#include <string_view>

namespace morvane::decoder {

// `code` is a media-library error code (a negative errno or tag value).
std::string platform_error_text(int code);

// A description with the code written as above; the code alone when the description is empty.
std::string platform_error_text(std::string_view description, int code);

// A creation call that reported success but handed back no object.
inline constexpr std::string_view kMissingObjectText = "0x00000000";

}  // namespace morvane::decoder
