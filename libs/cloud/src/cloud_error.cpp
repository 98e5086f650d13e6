#include "morvane/cloud/cloud_error.hpp"

#include <utility>

#include "morvane/core/utf8.hpp"

namespace morvane::cloud {

CloudError CloudError::network(std::string text) {
    CloudError e;
    e.kind_ = Kind::network;
    e.text_ = std::move(text);
    return e;
}

CloudError CloudError::http(std::uint16_t status, std::string body, bool retryable) {
    CloudError e;
    e.kind_ = Kind::http;
    e.status_ = status;
    e.text_ = std::move(body);
    e.retryable_ = retryable;
    return e;
}

CloudError CloudError::http_from_body(std::uint16_t status, std::string_view body, bool body_readable) {
    constexpr std::size_t kKept = 300;
    std::string text;
    if (!body_readable || !core::is_valid_utf8(body)) {
        text = "<unreadable error body>";
    } else if (body.size() > kKept) {
        std::size_t end = kKept;
        // Back up over continuation bytes so the cut never splits a character.
        while (end > 0 && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80) {
            --end;
        }
        text = std::string(body.substr(0, end)) + "\u2026";
    } else {
        text = std::string(body);
    }
    return http(status, std::move(text), status == 429 || status >= 500);
}

CloudError CloudError::bad_response(std::string text) {
    CloudError e;
    e.kind_ = Kind::bad_response;
    e.text_ = std::move(text);
    return e;
}

CloudError CloudError::io(std::error_code code, std::string text) {
    CloudError e;
    e.kind_ = Kind::io;
    e.code_ = code;
    e.text_ = text.empty() ? code.message() : std::move(text);
    return e;
}

CloudError CloudError::cancelled() {
    CloudError e;
    e.kind_ = Kind::cancelled;
    return e;
}

std::string CloudError::message() const {
    switch (kind_) {
    case Kind::network:
        return "network: " + text_;
    case Kind::http:
        return "server returned " + std::to_string(status_) + ": " + text_;
    case Kind::bad_response:
        return "bad response: " + text_;
    case Kind::io:
        return "io: " + text_;
    case Kind::cancelled:
        return "cancelled";
    }
    return {};
}

}  // namespace morvane::cloud
