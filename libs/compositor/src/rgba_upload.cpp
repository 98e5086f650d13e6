#include "rgba_upload.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <utility>

namespace morvane::compositor::detail {

namespace {

double lanczos3(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    if (std::abs(x) >= 3.0) {
        return 0.0;
    }
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// The source samples and normalised weights that make one output sample along an axis.
struct Taps {
    std::uint32_t first = 0;
    std::vector<float> weights;
};

std::vector<Taps> axis_taps(std::uint32_t in, std::uint32_t out) {
    const double scale = static_cast<double>(in) / out;
    const double filter_scale = std::max(1.0, scale);  // widen the kernel when shrinking
    const double support = 3.0 * filter_scale;
    std::vector<Taps> taps(out);
    for (std::uint32_t i = 0; i < out; ++i) {
        const double centre = (i + 0.5) * scale;
        const auto left = static_cast<std::int64_t>(std::floor(centre - support));
        const auto right = static_cast<std::int64_t>(std::ceil(centre + support));
        const std::int64_t first = std::max<std::int64_t>(left, 0);
        const std::int64_t last = std::min<std::int64_t>(right, static_cast<std::int64_t>(in) - 1);
        Taps& t = taps[i];
        t.first = static_cast<std::uint32_t>(first);
        double sum = 0.0;
        for (std::int64_t j = first; j <= last; ++j) {
            const double w = lanczos3((static_cast<double>(j) + 0.5 - centre) / filter_scale);
            t.weights.push_back(static_cast<float>(w));
            sum += w;
        }
        if (sum != 0.0) {
            for (float& w : t.weights) {
                w = static_cast<float>(w / sum);
            }
        }
    }
    return taps;
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// One separable pass: `lines` lines of `in` pixels each, `step` bytes between neighbours along
// the axis and `line_step` bytes between lines, written to a tightly packed result whose
// neighbours along the axis are `out_step` apart and whose lines are `out_line_step` apart.
struct PassShape {
    std::uint32_t lines;
    std::size_t step, line_step, out_step, out_line_step;
};

void resample_axis(const std::uint8_t* src, std::uint8_t* dst, const std::vector<Taps>& taps, const PassShape& s) {
    for (std::uint32_t line = 0; line < s.lines; ++line) {
        const std::uint8_t* in = src + line * s.line_step;
        std::uint8_t* out = dst + line * s.out_line_step;
        for (std::size_t i = 0; i < taps.size(); ++i) {
            float acc[4] = {0, 0, 0, 0};
            const std::uint8_t* p = in + taps[i].first * s.step;
            for (float w : taps[i].weights) {
                for (int c = 0; c < 4; ++c) {
                    acc[c] += w * p[c];
                }
                p += s.step;
            }
            std::uint8_t* o = out + i * s.out_step;
            for (int c = 0; c < 4; ++c) {
                o[c] = to_byte(acc[c]);
            }
        }
    }
}

// Lanczos rings past sharp edges, and colour and alpha ring differently: premultiplied colour
// must never exceed its alpha, or un-premultiplying it later gives values above 1.
void clamp_colour_to_alpha(std::vector<std::uint8_t>& pixels) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const std::uint8_t a = pixels[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            pixels[i + c] = std::min(pixels[i + c], a);
        }
    }
}

}  // namespace

void premultiply_into(const core::RgbaImage& image, std::span<std::uint8_t> out) noexcept {
    const std::size_t pixels = std::min(image.data.size(), out.size()) / 4;
    const std::uint8_t* s = image.data.data();
    std::uint8_t* d = out.data();
    for (std::size_t i = 0; i < pixels; ++i, s += 4, d += 4) {
        const unsigned a = s[3];
        d[0] = static_cast<std::uint8_t>((s[0] * a + 127) / 255);
        d[1] = static_cast<std::uint8_t>((s[1] * a + 127) / 255);
        d[2] = static_cast<std::uint8_t>((s[2] * a + 127) / 255);
        d[3] = s[3];
    }
}

std::pair<std::uint32_t, std::uint32_t> fit_size(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
    const double s = std::min(static_cast<double>(limit) / width, static_cast<double>(limit) / height);
    const auto fit = [&](std::uint32_t side) {
        const double v = std::round(side * s);  // halves away from zero
        auto n = static_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0));
        return std::min(std::max(n, 1u), limit);
    };
    return {fit(width), fit(height)};
}

std::expected<RgbaUpload, CompositorError> prepare_rgba_upload(const core::RgbaImage& image, std::uint64_t byte_count,
                                                               std::uint32_t limit) {
    std::vector<std::uint8_t> premultiplied(byte_count, 0);
    premultiply_into(image,
                     std::span(premultiplied).first(std::min<std::size_t>(image.data.size(), byte_count) / 4 * 4));
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    if (width <= limit && height <= limit) {
        return RgbaUpload{std::move(premultiplied), width, height};
    }
    if (limit == 0) {
        return std::unexpected(CompositorError::malformed_frame("GPU reports a zero 2D texture limit"));
    }
    const auto [new_width, new_height] = fit_size(width, height, limit);
    const std::uint64_t row_bytes = std::uint64_t{width} * 4;
    if (height != 0 && row_bytes > std::numeric_limits<std::uint64_t>::max() / height) {
        return std::unexpected(CompositorError::malformed_frame("invalid RGBA upload buffer"));
    }
    if (premultiplied.size() < row_bytes * height) {
        return std::unexpected(CompositorError::malformed_frame("invalid RGBA upload buffer"));
    }

    // Along x first into new_width x height, then along y.
    std::vector<std::uint8_t> across(std::size_t{new_width} * height * 4);
    resample_axis(premultiplied.data(), across.data(), axis_taps(width, new_width),
                  {height, 4, row_bytes, 4, std::size_t{new_width} * 4});
    premultiplied = {};
    std::vector<std::uint8_t> result(std::size_t{new_width} * new_height * 4);
    resample_axis(across.data(), result.data(), axis_taps(height, new_height),
                  {new_width, std::size_t{new_width} * 4, 4, std::size_t{new_width} * 4, 4});
    clamp_colour_to_alpha(result);
    return RgbaUpload{std::move(result), new_width, new_height};
}

}  // namespace morvane::compositor::detail
