#include "morvane/core/utf8.hpp"

#include <algorithm>

namespace morvane::core {

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            out.push_back(bytes[i++]);
            continue;
        }
        const Utf8Sequence step = utf8_sequence(bytes.data() + i, bytes.size() - i);
        if (step.length != 0) {
            out.append(bytes.substr(i, step.length));
            i += step.length;
        } else {
            out.append("\xEF\xBF\xBD");
            i += std::max<std::size_t>(step.bad, 1);
        }
    }
    return out;
}

std::string shown_error_body(std::string_view body, bool readable, std::size_t limit) {
    if (!readable || !is_valid_utf8(body)) return "<unreadable error body>";
    if (body.size() <= limit) return std::string(body);
    std::string shown(body.substr(0, boundary_at_or_before(body, limit)));
    shown += "\u2026";
    return shown;
}

}  // namespace morvane::core
