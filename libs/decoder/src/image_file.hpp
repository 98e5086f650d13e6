// Reading image and sticker files handed in from outside. Opening never blocks on a FIFO or a
// device and refuses anything but a regular file; errors are the system's own text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace morvane::decoder::detail {

// An open read-only descriptor, closed on destruction.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) noexcept : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    int fd() const noexcept { return fd_; }

private:
    int fd_ = -1;
};

// Opens a regular file for reading; the error is the system's text for the failure.
std::expected<FileHandle, std::string> open_regular_file(const std::string& path);

// Reads up to out.size() bytes, retrying interrupted and short reads; returns the count read
// (less only at the end of the file).
std::expected<std::size_t, std::string> read_up_to(const FileHandle& file, std::span<std::uint8_t> out);

// The whole file in memory.
std::expected<std::vector<std::uint8_t>, std::string> read_whole_file(const std::string& path);

// Sequential reads through an 8 KiB buffer, as the PNG decoder pulls its input in small pieces.
class BufferedFileReader {
public:
    explicit BufferedFileReader(FileHandle file) : file_(std::move(file)) {}

    // Fills out completely unless the file ends or fails first; returns the count copied, or the
    // system's error text.
    std::expected<std::size_t, std::string> read(std::span<std::uint8_t> out);

private:
    FileHandle file_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(8192);
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace morvane::decoder::detail
