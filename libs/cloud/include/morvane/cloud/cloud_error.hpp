// The one error of every cloud call, and how a failed request becomes it. Texts never carry a
// request's query: a query can hold a provider key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace morvane::cloud {

// A request that got no usable reply (name resolution, connection, TLS, time-out, broken reply).
struct TransportFailure {
    std::string text;  // without the request's address
};

// A reply with a status of 400 or above. `body_readable` is false when the body could not be
// read as UTF-8 text of at most 10 MiB.
struct StatusFailure {
    std::uint16_t status = 0;
    std::string body;
    bool body_readable = true;
};

using FailedRequest = std::variant<TransportFailure, StatusFailure>;

class CloudError {
public:
    enum class Kind { Network, Http, BadResponse, Io, Cancelled };

    static CloudError network(std::string text) { return CloudError(Kind::Network, std::move(text)); }
    static CloudError http(std::uint16_t status, std::string body, bool retryable) {
        CloudError error(Kind::Http, std::move(body));
        error.status_ = status;
        error.retryable_ = retryable;
        return error;
    }
    static CloudError bad_response(std::string text) { return CloudError(Kind::BadResponse, std::move(text)); }
    static CloudError io(std::string text) { return CloudError(Kind::Io, std::move(text)); }
    static CloudError cancelled() { return CloudError(Kind::Cancelled, {}); }

    // `context`: the request address without its query.
    static CloudError from_transport(std::string_view context, const FailedRequest& failed);

    Kind kind() const noexcept { return kind_; }
    // The payload text: the failure's text, or an Http error's body.
    const std::string& text() const noexcept { return text_; }
    std::uint16_t status() const noexcept { return status_; }
    bool retryable() const noexcept { return retryable_; }

    // "network: …", "server returned 503: …", "bad response: …", "io: …", "cancelled".
    std::string message() const;

    bool operator==(const CloudError&) const = default;

private:
    CloudError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
    std::uint16_t status_ = 0;
    bool retryable_ = false;
};

// Largest body, in bytes, that a reply read as text may have.
inline constexpr std::size_t kMaxTextBody = 10 * 1024 * 1024;

// The base address without any trailing "/" ("http://h//" → "http://h", "///" → "").
std::string trim_base(std::string_view base);
// The address up to its query.
std::string_view without_query(std::string_view address);
// Query pairs form-encoded in the order given: "q=a+b%26c&kind=photo&page=2".
std::string form_encode(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

}  // namespace morvane::cloud
