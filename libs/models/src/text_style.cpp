#include "morvane/models/text_style.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/utf8.h>

#include <cmath>

#include "morvane/models/number_format.hpp"

namespace morvane::models {
namespace {

constexpr float kMinPositive = 1.1920929e-7f;  // 2^-23: bars 0 and negative sizes

// "<name> must be in <lo>..=<hi>", the shared form of the style's range texts.
std::expected<void, ModelError> within(const char* name, float value, float lo, float hi) {
    if (std::isfinite(value) && value >= lo && value <= hi) {
        return {};
    }
    return std::unexpected(ModelError::invalid_parameter(std::string(name) + " must be in " + format_number(lo) +
                                                         "..=" + format_number(hi)));
}

std::string to_utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Title case as drawn: white space copies through and starts a word; the first character of a
// word takes its full upper-case mapping, the others their full lower-case mapping.
std::string title_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool word_start = true;
    std::int32_t at = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    while (at < length) {
        const std::int32_t begin = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {  // a malformed byte sequence is copied as it is
            out.append(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(at - begin)));
            word_start = false;
            continue;
        }
        if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
            out.append(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(at - begin)));
            word_start = true;
            continue;
        }
        icu::UnicodeString one(c);
        if (word_start) {
            one.toUpper(icu::Locale::getRoot());
        } else {
            one.toLower(icu::Locale::getRoot());
        }
        out += to_utf8(one);
        word_start = false;
    }
    return out;
}

}  // namespace

std::string apply(TextCase text_case, std::string_view text) {
    switch (text_case) {
        case TextCase::Normal: return std::string(text);
        case TextCase::Title: return title_case(text);
        case TextCase::Upper:
        case TextCase::Lower: break;
    }
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    if (text_case == TextCase::Upper) {
        unicode.toUpper(icu::Locale::getRoot());
    } else {
        unicode.toLower(icu::Locale::getRoot());
    }
    return to_utf8(unicode);
}

std::expected<void, ModelError> TextStyle::validate() const {
    if (auto ok = within("text size", size, kMinPositive, 4096.0f); !ok) {
        return ok;
    }
    if (!std::isfinite(letter_spacing) || std::fabs(letter_spacing) > 4096.0f) {
        return std::unexpected(ModelError::invalid_parameter("text letter spacing must be finite and within -" +
                                                             format_number(4096.0f) + "..=" + format_number(4096.0f) +
                                                             " reference px"));
    }
    if (auto ok = within("text line spacing", line_spacing, kMinPositive, 100.0f); !ok) {
        return ok;
    }
    if (stroke) {
        if (auto ok = within("text stroke width", stroke->width, 0.0f, 512.0f); !ok) {
            return ok;
        }
    }
    if (background) {
        if (auto ok = within("text background radius", background->radius, 0.0f, 1.0f); !ok) {
            return ok;
        }
    }
    if (shadow) {
        if (auto ok = within("text shadow blur", shadow->blur, 0.0f, 1.0f); !ok) {
            return ok;
        }
        if (auto ok = within("text shadow distance", shadow->distance, 0.0f, 4096.0f); !ok) {
            return ok;
        }
    }
    return {};
}

}  // namespace morvane::models
