#include "morvane/core/json_writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "morvane/core/shortest_float.hpp"
#include "morvane/core/utf8.hpp"

namespace morvane::core::json {

std::string WriteError::message() const {
    switch (kind_) {
        case Kind::InvalidUtf8Path: return "path contains invalid UTF-8 characters";
    }
    return "write failed";
}

namespace {

template <class F>
void append_float(std::string& out, F value, int plain_min, int plain_max) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    append_shortest(out, value, ShortestFloatLayout{plain_min, plain_max, ".0"});
}

template <class I>
void append_integer(std::string& out, I value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

void append_f32(std::string& out, float value) { append_float(out, value, -6, 12); }
void append_f64(std::string& out, double value) { append_float(out, value, -5, 15); }

void append_quoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char* escape = nullptr;
        switch (c) {
            case '"': escape = "\\\""; break;
            case '\\': escape = "\\\\"; break;
            case '\b': escape = "\\b"; break;
            case '\t': escape = "\\t"; break;
            case '\n': escape = "\\n"; break;
            case '\f': escape = "\\f"; break;
            case '\r': escape = "\\r"; break;
            default:
                if (c >= 0x20) continue;
        }
        out.append(text.data() + run, i - run);
        run = i + 1;
        if (escape != nullptr) {
            out += escape;
        } else {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void Writer::new_line() {
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
}

void Writer::before_value() {
    if (levels_.empty() || !levels_.back().is_array) return;  // the root, or after a key
    Level& level = levels_.back();
    if (level.has_members) out_ += ',';
    level.has_members = true;
    new_line();
}

void Writer::open(char bracket) {
    before_value();
    out_ += bracket;
    levels_.push_back(Level{bracket == '[', false});
}

void Writer::close(char bracket) {
    const bool had_members = levels_.back().has_members;
    levels_.pop_back();
    if (had_members) new_line();
    out_ += bracket;
}

void Writer::key(std::string_view name) {
    Level& level = levels_.back();
    if (level.has_members) out_ += ',';
    level.has_members = true;
    new_line();
    append_quoted(out_, name);
    out_ += ": ";
}

void Writer::null() {
    before_value();
    out_ += "null";
}

void Writer::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}

void Writer::integer(std::int64_t value) {
    before_value();
    append_integer(out_, value);
}

void Writer::unsigned_integer(std::uint64_t value) {
    before_value();
    append_integer(out_, value);
}

void Writer::f32(float value) {
    before_value();
    append_f32(out_, value);
}

void Writer::string(std::string_view text) {
    before_value();
    append_quoted(out_, text);
}

void Writer::path(const std::filesystem::path& value) {
    const std::string& text = value.native();
    if (!is_valid_utf8(text) && !error_) error_.emplace(WriteError::Kind::InvalidUtf8Path);
    string(text);
}

std::expected<std::string, WriteError> Writer::finish() && {
    if (error_) return std::unexpected(*error_);
    return std::move(out_);
}

}  // namespace morvane::core::json
