// PNG through libpng: the header alone or the whole picture as straight RGBA. Palettes, low bit
// depths and transparency chunks are expanded to full channels and 16-bit samples reduced to 8.
// A failure while reading the header is an Open error, a failure in the pixels a Decode error.
#pragma once

#include "image_file.hpp"
#include "morvane/core/image.hpp"
#include "morvane/decoder/error.hpp"
#include "morvane/decoder/sniff.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace morvane::decoder::detail {

// The decoder's own memory limit: a picture whose decoded rows need more is refused from its header.
inline constexpr std::size_t png_memory_limit = 64u << 20;

// Where libpng pulls its bytes from: a span in memory or a file through an 8 KiB buffer.
class PngInput {
public:
    explicit PngInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    explicit PngInput(BufferedFileReader& file) : file_(&file) {}

    // Copies exactly out.size() bytes; false with error set when the input ends or fails first.
    bool pull(std::span<std::uint8_t> out, std::string& error);

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    BufferedFileReader* file_ = nullptr;
};

// Messages are "{label}: " + libpng's text.
std::expected<StillSize, DecodeError> read_png_size(PngInput& input, const std::string& label);
std::expected<core::RgbaImage, DecodeError> decode_png(PngInput& input, const std::string& label);

}  // namespace morvane::decoder::detail
