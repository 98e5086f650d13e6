#include "morvane/core/unicode_space.hpp"

#include <cstdint>
#include <optional>

namespace morvane::core {
namespace {

struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

// One well-formed UTF-8 sequence at the start of `text`, or nothing.
std::optional<Decoded> decode_front(std::string_view text) noexcept {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || length > text.size()) {
        return std::nullopt;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (next & 0x3F);
    }
    return Decoded{code, length};
}

// The length of the white-space character ending `text`, or 0.
std::size_t space_at_back(std::string_view text) noexcept {
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    auto decoded = decode_front(text.substr(start));
    return decoded && start + decoded->length == text.size() && is_unicode_white_space(decoded->code) ? decoded->length
                                                                                                      : 0;
}

}  // namespace

bool is_unicode_white_space(char32_t c) noexcept {
    switch (c) {
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000: return true;
        default: return (c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A);
    }
}

std::string_view trim_unicode_space(std::string_view text) noexcept {
    while (!text.empty()) {
        auto decoded = decode_front(text);
        if (!decoded || !is_unicode_white_space(decoded->code)) {
            break;
        }
        text.remove_prefix(decoded->length);
    }
    while (!text.empty()) {
        const std::size_t length = space_at_back(text);
        if (length == 0) {
            break;
        }
        text.remove_suffix(length);
    }
    return text;
}

bool is_blank(std::string_view text) noexcept { return trim_unicode_space(text).empty(); }

}  // namespace morvane::core
