// Reading image and sticker files handed in from outside. Opening never blocks on a FIFO or a
// device and refuses anything but a regular file; errors are the system's own text.
#pragma once

#include "morvane/core/unique_fd.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace morvane::decoder::detail {

// Opens a regular file for reading; the error is the system's text for the failure.
std::expected<core::UniqueFd, std::string> open_for_reading(const std::string& path);

// Reads up to out.size() bytes, retrying interrupted and short reads; returns the count read
// (less only at the end of the file).
std::expected<std::size_t, std::string> read_up_to(const core::UniqueFd& file, std::span<std::uint8_t> out);

// The whole file in memory.
std::expected<std::vector<std::uint8_t>, std::string> read_whole_file(const std::string& path);

// Sequential reads through an 8 KiB buffer, as the PNG decoder pulls its input in small pieces.
class BufferedFileReader {
public:
    explicit BufferedFileReader(core::UniqueFd file) : file_(std::move(file)) {}

    // Fills out completely unless the file ends or fails first; returns the count copied, or the
    // system's error text.
    std::expected<std::size_t, std::string> read(std::span<std::uint8_t> out);

private:
    core::UniqueFd file_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(8192);
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace morvane::decoder::detail
