// The error of every cloud call: a failed transfer, an error status, a reply of the wrong form,
// a local input/output failure or a cancelled wait, each with its display text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace morvane::cloud {

class CloudError {
public:
    enum class Kind { network, http, bad_response, io, cancelled };

    static CloudError network(std::string text);
    static CloudError http(std::uint16_t status, std::string body, bool retryable);
    // An error status with the body as it arrived: the body is cut after 300 bytes on a character
    // boundary with "…", and one that is not UTF-8 reads "<unreadable error body>".
    static CloudError http_from_body(std::uint16_t status, std::string_view body, bool body_readable = true);
    static CloudError bad_response(std::string text);
    // `code` carries the kind of the failure (invalid input, timed out, ...); `text` is its own
    // text, the system's message when empty.
    static CloudError io(std::error_code code, std::string text = {});
    static CloudError cancelled();

    Kind kind() const noexcept { return kind_; }
    std::uint16_t status() const noexcept { return status_; }
    bool retryable() const noexcept { return retryable_; }
    // The payload text: network or bad-response text, the HTTP body, the I/O error's text.
    const std::string& text() const noexcept { return text_; }
    std::error_code io_code() const noexcept { return code_; }

    std::string message() const;

private:
    Kind kind_ = Kind::network;
    std::uint16_t status_ = 0;
    bool retryable_ = false;
    std::string text_;
    std::error_code code_;
};

}  // namespace morvane::cloud
