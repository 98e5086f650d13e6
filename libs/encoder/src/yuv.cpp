#include "morvane/encoder/yuv.hpp"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane::encoder {
namespace {

struct Coefficients {
    std::array<int, 3> y;
    std::array<int, 3> u;
    std::array<int, 3> v;
};

constexpr Coefficients kBt601{{66, 129, 25}, {-38, -74, 112}, {112, -94, -18}};
// U's blue weight is 113 so that every chroma row sums to zero and greys map to exactly 128.
constexpr Coefficients kBt709{{47, 157, 16}, {-26, -87, 113}, {112, -102, -10}};

inline std::uint8_t luma(const std::uint8_t* px, const std::array<int, 3>& k) {
    const int y = (k[0] * px[0] + k[1] * px[1] + k[2] * px[2] + 128) >> 8;
    return static_cast<std::uint8_t>(std::min(y, 239) + 16);
}

void luma_row_scalar(const std::uint8_t* row, std::uint8_t* out, std::size_t from, std::size_t to,
                     const std::array<int, 3>& k) {
    for (std::size_t c = from; c < to; ++c) {
        out[c] = luma(row + 4 * c, k);
    }
}

#if defined(__SSE2__)
// 16 pixels at a time in 16-bit lanes: every product and the sum stay below 65536 (the weights
// add up to 220), so unsigned 16-bit arithmetic gives the scalar result exactly.
std::size_t luma_row_vector(const std::uint8_t* row, std::uint8_t* out, std::size_t width,
                            const std::array<int, 3>& k) {
    const __m128i byte_mask = _mm_set1_epi32(0xFF);
    const __m128i kr = _mm_set1_epi16(static_cast<short>(k[0]));
    const __m128i kg = _mm_set1_epi16(static_cast<short>(k[1]));
    const __m128i kb = _mm_set1_epi16(static_cast<short>(k[2]));
    const __m128i round = _mm_set1_epi16(128);
    const __m128i cap = _mm_set1_epi16(239);
    const __m128i offset = _mm_set1_epi16(16);
    std::size_t c = 0;
    for (; c + 16 <= width; c += 16) {
        __m128i channel[3][2];
        for (int half = 0; half < 2; ++half) {
            const auto* at = reinterpret_cast<const __m128i*>(row + 4 * (c + 8 * half));
            const __m128i a = _mm_loadu_si128(at);
            const __m128i b = _mm_loadu_si128(at + 1);
            for (int ch = 0; ch < 3; ++ch) {
                const __m128i lo = _mm_and_si128(_mm_srli_epi32(a, 8 * ch), byte_mask);
                const __m128i hi = _mm_and_si128(_mm_srli_epi32(b, 8 * ch), byte_mask);
                channel[ch][half] = _mm_packs_epi32(lo, hi);
            }
        }
        __m128i y[2];
        for (int half = 0; half < 2; ++half) {
            __m128i sum = _mm_add_epi16(_mm_mullo_epi16(channel[0][half], kr), _mm_mullo_epi16(channel[1][half], kg));
            sum = _mm_add_epi16(sum, _mm_mullo_epi16(channel[2][half], kb));
            sum = _mm_srli_epi16(_mm_add_epi16(sum, round), 8);
            y[half] = _mm_add_epi16(_mm_min_epi16(sum, cap), offset);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm_packus_epi16(y[0], y[1]));
    }
    return c;
}
#endif

std::vector<std::uint8_t> convert(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                  std::size_t stride, bool bt709, bool vector_luma) {
    const std::size_t w2 = width / 2;
    const std::size_t h2 = height / 2;
    if (w2 == 0 || h2 == 0) {
        return {};
    }
    const std::size_t luma_width = 2 * w2;
    const std::size_t luma_height = 2 * h2;
    const Coefficients& k = bt709 ? kBt709 : kBt601;
    std::vector<std::uint8_t> out(luma_width * luma_height + 2 * w2 * h2);

    for (std::size_t r = 0; r < luma_height; ++r) {
        const std::uint8_t* row = rgba.data() + r * stride;
        std::uint8_t* target = out.data() + r * luma_width;
        std::size_t done = 0;
#if defined(__SSE2__)
        if (vector_luma) done = luma_row_vector(row, target, luma_width, k.y);
#else
        (void)vector_luma;
#endif
        luma_row_scalar(row, target, done, luma_width, k.y);
    }

    std::uint8_t* chroma = out.data() + luma_width * luma_height;
    for (std::size_t i = 0; i < h2; ++i) {
        const std::uint8_t* top = rgba.data() + 2 * i * stride;
        const std::uint8_t* bottom = top + stride;
        for (std::size_t j = 0; j < w2; ++j) {
            int mean[3];
            for (int ch = 0; ch < 3; ++ch) {
                const std::size_t left = 8 * j + ch;
                mean[ch] = (top[left] + top[left + 4] + bottom[left] + bottom[left + 4]) >> 2;
            }
            // The shift of a negative sum rounds toward minus infinity, as intended.
            const int u = ((k.u[0] * mean[0] + k.u[1] * mean[1] + k.u[2] * mean[2] + 128) >> 8) + 128;
            const int v = ((k.v[0] * mean[0] + k.v[1] * mean[1] + k.v[2] * mean[2] + 128) >> 8) + 128;
            chroma[i * luma_width + 2 * j] = static_cast<std::uint8_t>(u);
            chroma[i * luma_width + 2 * j + 1] = static_cast<std::uint8_t>(v);
        }
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> rgba_to_nv12(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                       std::size_t stride, bool bt709) {
    return convert(rgba, width, height, stride, bt709, true);
}

std::vector<std::uint8_t> rgba_to_nv12_scalar(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                              std::uint32_t height, std::size_t stride, bool bt709) {
    return convert(rgba, width, height, stride, bt709, false);
}

}  // namespace morvane::encoder
