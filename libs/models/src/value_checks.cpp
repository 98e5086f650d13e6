#include "morvane/models/value_checks.hpp"

#include <cmath>

#include "morvane/models/number_format.hpp"

namespace morvane::models {
namespace {

const char* const kNonFinite = "non-finite component";

std::unexpected<ModelError> parameter_error(std::string text) {
    return std::unexpected(ModelError::invalid_parameter(std::move(text)));
}

std::unexpected<ModelError> transform_error(std::string text) {
    return std::unexpected(ModelError::invalid_transform(std::move(text)));
}

}  // namespace

Check check_finite(float value) {
    if (!std::isfinite(value)) {
        return transform_error(kNonFinite);
    }
    return {};
}

Check check_scale(float value) {
    if (!std::isfinite(value)) {
        return transform_error(kNonFinite);
    }
    if (!(value > 0.0f)) {
        return transform_error("scale must be positive");
    }
    return {};
}

Check check_opacity(float value) {
    if (!std::isfinite(value)) {
        return transform_error(kNonFinite);
    }
    if (value < 0.0f || value > 1.0f) {
        return transform_error("opacity must be in 0..=1");
    }
    return {};
}

Check check_shape_size(float value) {
    if (!std::isfinite(value) || !(value > 0.0f) || value > kMaxShapeSize) {
        return parameter_error("shape size must be positive and at most " + format_number(kMaxShapeSize) +
                               " reference px");
    }
    return {};
}

Check check_corner_radius(float value) {
    if (!std::isfinite(value) || value < 0.0f || value > kMaxCornerRadius) {
        return parameter_error("corner radius must be in 0..=" + format_number(kMaxCornerRadius) + " reference px");
    }
    return {};
}

Check check_stroke_width(float value) {
    if (!std::isfinite(value) || value < 0.0f || value > kMaxStrokeWidth) {
        return parameter_error("stroke width must be in 0..=" + format_number(kMaxStrokeWidth) + " reference px");
    }
    return {};
}

Check check_inner_ratio(float value) {
    if (!std::isfinite(value) || value < 0.0f || value > 1.0f) {
        return parameter_error("star inner_ratio must be in 0..=1");
    }
    return {};
}

}  // namespace morvane::models
