#include "unicode_text.hpp"

#include "morvane/core/unicode_space.hpp"

namespace morvane::models {

bool is_blank(std::string_view text) { return core::is_blank(text); }

}  // namespace morvane::models
