// The style of a text clip, and the letter case in which its text is drawn.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/models/error.hpp"
#include "morvane/models/param.hpp"

namespace morvane::models {

enum class TextCase { Normal, Upper, Lower, Title };
enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

// The text in the case in which it is drawn; the stored content never changes. Upper and Lower
// are the full Unicode mappings (ß becomes SS, a final sigma lowers to ς); Title upper-cases the
// first character after white space and lower-cases the rest. Any thread.
std::string apply(TextCase text_case, std::string_view text);

struct TextStroke {
    Rgba rgba{};
    float width = 0.0f;  // 0..=512
    bool operator==(const TextStroke&) const = default;
};

struct TextBackground {
    Rgba rgba{};
    float radius = 0.0f;  // corner rounding, 0..=1
    bool operator==(const TextBackground&) const = default;
};

struct TextShadow {
    Rgba rgba{};
    float blur = 0.0f;      // 0..=1
    float distance = 0.0f;  // 0..=4096
    bool operator==(const TextShadow&) const = default;
};

struct TextStyle {
    std::string font;
    float size = 90.0f;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    TextCase text_case = TextCase::Normal;  // stored as "case"
    Rgba fill{255, 255, 255, 255};
    float letter_spacing = 0.0f;  // reference px
    float line_spacing = 1.2f;
    TextAlignH align_h = TextAlignH::Center;
    TextAlignV align_v = TextAlignV::Middle;
    bool wrap = true;
    std::optional<TextStroke> stroke;
    std::optional<TextBackground> background;
    std::optional<TextShadow> shadow;
    std::optional<std::string> effect_preset;  // id of a text effect preset

    // Every number finite and within its range; the first failure as "invalid parameter: …".
    std::expected<void, ModelError> validate() const;

    bool operator==(const TextStyle&) const = default;
};

}  // namespace morvane::models
