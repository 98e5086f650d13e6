// Base64: the standard alphabet with "=" padding for bytes inside data URLs, and the unpadded
// URL-safe form that a web token's segments use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvane::core {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Alphabet "A"–"Z", "a"–"z", "0"–"9", "-", "_", without padding: groups of four characters give
// three bytes, a last group of three two bytes, of two one byte. Any other character ("="
// included) or a last group of one character: nothing.
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace morvane::core
