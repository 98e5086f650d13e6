// The one flat object the editor sends or stores, written compactly (no spaces, no line breaks)
// with core's string escaping and shortest float form. Keys come out in the order written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "morvane/core/json_writer.hpp"

namespace morvane::cloud::detail {

class CompactObject {
public:
    void string(std::string_view key, std::string_view text) {
        begin(key);
        core::json::append_quoted(out_, text);
    }
    void unsigned_integer(std::string_view key, std::uint64_t value) {
        begin(key);
        out_ += std::to_string(value);
    }
    // Always with a fraction or an exponent; null when not finite.
    void f64(std::string_view key, double value) {
        begin(key);
        core::json::append_f64(out_, value);
    }
    std::string finish() && {
        out_ += '}';
        return std::move(out_);
    }

private:
    void begin(std::string_view key) {
        out_ += out_.size() == 1 ? "" : ",";
        core::json::append_quoted(out_, key);
        out_ += ':';
    }

    std::string out_ = "{";
};

}  // namespace morvane::cloud::detail
