#include "morvane/cloud/cloud_error.hpp"

#include "morvane/core/utf8.hpp"

namespace morvane::cloud {

namespace {

constexpr std::size_t kShownBody = 300;

}  // namespace

CloudError CloudError::from_transport(std::string_view context, const FailedRequest& failed) {
    if (const auto* transport = std::get_if<TransportFailure>(&failed)) {
        return network(std::string(context) + ": " + transport->text);
    }
    const auto& status = std::get<StatusFailure>(failed);
    const bool retryable = status.status == 429 || status.status >= 500;
    const bool readable = status.body_readable && status.body.size() <= kMaxTextBody;
    return http(status.status, core::shown_error_body(status.body, readable, kShownBody), retryable);
}

std::string CloudError::message() const {
    switch (kind_) {
        case Kind::Network: return "network: " + text_;
        case Kind::Http: return "server returned " + std::to_string(status_) + ": " + text_;
        case Kind::BadResponse: return "bad response: " + text_;
        case Kind::Io: return "io: " + text_;
        case Kind::Cancelled: return "cancelled";
    }
    return text_;
}

std::string trim_base(std::string_view base) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return std::string(base);
}

std::string_view without_query(std::string_view address) { return address.substr(0, address.find('?')); }

std::string form_encode(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto append = [](std::string& out, std::string_view text) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
                c == '.' || c == '_') {
                out += c;
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
        }
    };
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty()) out += '&';
        append(out, key);
        out += '=';
        append(out, value);
    }
    return out;
}

}  // namespace morvane::cloud
