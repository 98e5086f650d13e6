// Base64 with the standard alphabet and "=" padding, for image bytes inside data URLs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace morvane::ai {

std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace morvane::ai
