// Ids travel to the worker as the decimal text the UI holds; every handler reads them by one rule:
// an optional leading "+", then at least one digit and nothing else, within 64 bits.
#pragma once

#include "morvane/models/ids.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane::desktop {

std::optional<std::uint64_t> parse_decimal_id(std::string_view text) noexcept;

template <class Id>
std::optional<Id> parse_id(std::string_view text) noexcept {
    if (auto value = parse_decimal_id(text)) {
        return Id{*value};
    }
    return std::nullopt;
}

}  // namespace morvane::desktop
