// The two ways a call reads its reply. Text: the body as UTF-8 text of at most 10 MiB, parsed
// after; a body that does not read is a network failure. Reader: the body goes straight into the
// record reader; every failure is a bad response.
#pragma once

#include <string>

#include "http_agent.hpp"
#include "morvane/cloud/cloud_client.hpp"
#include "morvane/core/utf8.hpp"

namespace morvane::cloud::detail {

template <class R, class Parse>
CloudResult<R> read_text_reply(const std::string& address, const HttpReply& reply, Parse&& parse) {
    if (reply.body_error) return std::unexpected(CloudError::network(address + ": reading body: " + *reply.body_error));
    if (!core::is_valid_utf8(reply.body)) {
        return std::unexpected(CloudError::network(address + ": reading body: stream did not contain valid UTF-8"));
    }
    auto read = parse(reply.body);
    if (!read) return std::unexpected(CloudError::bad_response(address + ": " + read.error().message()));
    return std::move(*read);
}

template <class R, class Read>
CloudResult<R> read_reader_reply(const std::string& address, const HttpReply& reply, Read&& read_body) {
    if (reply.body_error) {
        // A time-out or cut keeps the transfer's own text; only the size limit is the reader's.
        const std::string reason =
            reply.body_too_long ? "Failed to read JSON: " + *reply.body_error : *reply.body_error;
        return std::unexpected(CloudError::bad_response(address + ": " + reason));
    }
    auto read = read_body(reply.body);
    if (!read) {
        return std::unexpected(CloudError::bad_response(address + ": Failed to read JSON: " + read.error().message()));
    }
    return std::move(*read);
}

}  // namespace morvane::cloud::detail
