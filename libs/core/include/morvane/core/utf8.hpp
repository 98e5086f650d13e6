// UTF-8 checks, encoding and repair: the one validator for JSON strings, paths handed in as
// bytes, settings values and stored names, and the lossy form in which such bytes reach messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::core {

// One multi-byte sequence whose lead byte is at least 0x80. Overlong forms, surrogates and
// values above U+10FFFF are invalid.
struct Utf8Sequence {
    std::size_t length = 0;  // bytes of the valid sequence, 0 when invalid
    std::size_t bad = 0;     // offset of the first offending byte; `available` when cut short
};

inline Utf8Sequence utf8_sequence(const char* p, std::size_t available) noexcept {
    const auto lead = static_cast<unsigned char>(p[0]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= available) return {0, available};
        const auto c = static_cast<unsigned char>(p[i]);
        const bool ok = i == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        if (!ok) return {0, i};
    }
    return {length, 0};
}

inline bool is_valid_utf8(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Sequence step = utf8_sequence(text.data() + i, text.size() - i);
        if (step.length == 0) return false;
        i += step.length;
    }
    return true;
}

// The length of the longest prefix of at most `at` bytes that ends on a character boundary.
inline std::size_t boundary_at_or_before(std::string_view text, std::size_t at) noexcept {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at < text.size() ? at : text.size();
}

// An error reply's body as a message shows it: cut to at most `limit` bytes on a character
// boundary with "…" after a cut, or "<unreadable error body>" when it did not read or is not UTF-8.
std::string shown_error_body(std::string_view body, bool readable, std::size_t limit);

// Each maximal ill-formed subpart becomes one U+FFFD, so the count of replacements does not
// depend on how a decoder happens to resynchronise.
std::string lossy_utf8(std::string_view bytes);

// Appends one code point (at most U+10FFFF) as UTF-8.
inline void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace morvane::core
