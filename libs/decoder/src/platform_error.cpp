#include "morvane/decoder/platform_error.hpp"

extern "C" {
#include <libavutil/error.h>
}

#include <array>
#include <cstdint>
#include <cstdio>

namespace morvane::decoder {

std::string platform_error_text(std::string_view description, int code) {
    const auto end = description.find_last_not_of(" \t\n\v\f\r");
    description = end == std::string_view::npos ? std::string_view{} : description.substr(0, end + 1);
    std::array<char, 16> hex{};
    std::snprintf(hex.data(), hex.size(), "0x%08X", static_cast<std::uint32_t>(code));
    if (description.empty()) {
        return hex.data();
    }
    std::string text(description);
    text += " (";
    text += hex.data();
    text += ')';
    return text;
}

std::string platform_error_text(int code) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> buffer{};
    av_strerror(code, buffer.data(), buffer.size());
    return platform_error_text(std::string_view(buffer.data()), code);
}

}  // namespace morvane::decoder
