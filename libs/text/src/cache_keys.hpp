// Cache keys of the text renderer: every field that changes a result, serialised as its exact
// bits in a fixed order with a presence byte before each optional part, so that two keys are
// equal exactly when all their fields have equal bit patterns (0.0 and -0.0 differ; a NaN equals
// the same NaN).
#pragma once

#include "morvane/text/text_style.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::text {

// Text, font size, line height, fill, family, bold, italic, letter spacing, alignment, wrap width.
std::string layout_key(std::string_view text, const TextLayerStyle& style);

// The layout key followed by underline, margin, stroke, background and shadow.
std::string bitmap_key(std::string_view text, const TextLayerStyle& style);

// A hash seeded once per map from the system's random source, so that no input can be crafted
// to collide in every renderer.
class SeededHash {
public:
    SeededHash();
    std::size_t operator()(const std::string& key) const noexcept;

private:
    std::uint64_t seed_;
};

}  // namespace morvane::text
