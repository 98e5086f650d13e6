// Cuts a streamed body into lines as its bytes arrive, whatever the size of each piece: "\n" ends
// a line and one "\r" just before it is dropped; the last line needs no "\n". A line that is not
// UTF-8 or grows past the bound is a read failure.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace morvane::ai {

inline constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

class LineSplitter {
public:
    // Returns false to stop reading.
    using Sink = std::function<bool(std::string_view line)>;

    explicit LineSplitter(std::size_t max_line = kMaxLineBytes) : max_line_(max_line) {}

    // True while the sink wants more; false once it stopped; the failure text on a bad line.
    std::expected<bool, std::string> feed(std::string_view bytes, const Sink& sink);
    // Hands on the unterminated last line, if any.
    std::expected<bool, std::string> finish(const Sink& sink);

private:
    std::expected<bool, std::string> emit(std::string_view line, const Sink& sink);

    std::size_t max_line_;
    std::string pending_;
};

}  // namespace morvane::ai
