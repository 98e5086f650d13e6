#include "morvane/models/number_format.hpp"

#include <cmath>

#include "morvane/core/shortest_float.hpp"

namespace morvane::models {
namespace {

template <class F>
std::string format(F value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    std::string out;
    core::append_shortest(out, value, core::ShortestFloatLayout{});  // always plain, no ".0"
    return out;
}

}  // namespace

std::string format_number(float value) { return format(value); }
std::string format_number(double value) { return format(value); }

}  // namespace morvane::models
