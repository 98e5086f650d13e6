#include "morvane/compositor/layer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morvane::compositor {

Star polygon(std::uint32_t sides, float rounding) {
    const std::uint32_t n = std::max(sides, 3u);
    // Inner vertices on the edge midpoints of the regular n-gon.
    const float inner = std::cos(std::numbers::pi_v<float> / static_cast<float>(n));
    return Star{n, inner, rounding};
}

}  // namespace morvane::compositor
