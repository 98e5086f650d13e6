// RGBA to NV12 for the H.264 encoder: studio-range luma at full resolution and box-averaged
// chroma pairs at half resolution, with BT.709 or BT.601 integer coefficients.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace morvane::encoder {

// Converts the even part of the image (an odd last column or row is left out); a side below 2
// gives an empty result. Alpha is ignored. Requires stride >= 4 x width and every converted
// pixel inside `rgba`. The vector and scalar paths give the same bytes.
std::vector<std::uint8_t> rgba_to_nv12(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                       std::size_t stride, bool bt709);

// The same with the luma pass in plain scalar code only (the reference for the vector path).
std::vector<std::uint8_t> rgba_to_nv12_scalar(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                              std::uint32_t height, std::size_t stride, bool bt709);

}  // namespace morvane::encoder
