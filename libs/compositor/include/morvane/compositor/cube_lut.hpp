// 3-D colour lookup tables read from ".cube" text, the texels the GPU samples them from, and the
// identity of the file a table came from, so an edited file is never mistaken for the old one.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace morvane::compositor {

class CubeLutError {
public:
    enum class Kind { MissingSize, InvalidSize, Line, RowCount };

    static CubeLutError missing_size() { return CubeLutError(Kind::MissingSize); }
    static CubeLutError invalid_size(std::uint32_t size) {
        CubeLutError e(Kind::InvalidSize);
        e.size_ = size;
        return e;
    }
    static CubeLutError line(std::uint32_t line, std::string message) {
        CubeLutError e(Kind::Line);
        e.line_ = line;
        e.detail_ = std::move(message);
        return e;
    }
    static CubeLutError row_count(std::uint64_t expected, std::uint64_t found) {
        CubeLutError e(Kind::RowCount);
        e.expected_ = expected;
        e.found_ = found;
        return e;
    }

    Kind kind() const noexcept { return kind_; }
    std::uint32_t size() const noexcept { return size_; }               // InvalidSize
    std::uint32_t line_number() const noexcept { return line_; }        // Line; 0 for a whole-file fault
    const std::string& detail() const noexcept { return detail_; }      // Line
    std::uint64_t expected_rows() const noexcept { return expected_; }  // RowCount
    std::uint64_t found_rows() const noexcept { return found_; }        // RowCount

    std::string message() const;

    bool operator==(const CubeLutError&) const = default;

private:
    explicit CubeLutError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::uint32_t size_ = 0;
    std::uint32_t line_ = 0;
    std::string detail_;
    std::uint64_t expected_ = 0;
    std::uint64_t found_ = 0;
};

// One parsed table. Only `parse` makes one, so every table has a size of 2 to 65, a non-empty
// domain on each channel and exactly 3 * size^3 finite values.
class CubeLut {
public:
    static constexpr std::uint32_t MIN_SIZE = 2;
    static constexpr std::uint32_t MAX_SIZE = 65;

    // Reads the whole text of a file; reads no file itself.
    static std::expected<CubeLut, CubeLutError> parse(std::string_view text);

    std::uint32_t size() const noexcept { return size_; }
    const std::array<float, 3>& domain_min() const noexcept { return domain_min_; }
    const std::array<float, 3>& domain_max() const noexcept { return domain_max_; }
    // The rows in file order, r, g, b each: red index fastest, then green, then blue.
    const std::vector<float>& data() const noexcept { return data_; }

    bool operator==(const CubeLut&) const = default;

private:
    CubeLut() = default;

    std::uint32_t size_ = 0;
    std::array<float, 3> domain_min_{0, 0, 0};
    std::array<float, 3> domain_max_{1, 1, 1};
    std::vector<float> data_;
};

// 4 * size^3 bytes of RGBA texels in data order: each value clamped to 0..1 and rounded to a
// byte, alpha 255.
std::vector<std::uint8_t> lut_texels(const CubeLut& lut);

// Which file a table was read from, as it was when read. The compositor keeps one texture per
// key, so a file rewritten under the same path gets a texture of its own.
struct LutKey {
    std::string path;
    std::uint64_t file_size = 0;
    std::int64_t modified_ns = 0;  // modification time, nanoseconds since the epoch

    auto operator<=>(const LutKey&) const = default;
};

struct LutFile {
    std::string text;
    LutKey key;  // size and time taken from the same open file as the text
};

// Reads a ".cube" file whole. Anything but a regular file is refused before it is read (a FIFO
// or device never blocks the caller). Any thread.
std::expected<LutFile, std::error_code> read_lut_file(const std::string& path);

}  // namespace morvane::compositor
