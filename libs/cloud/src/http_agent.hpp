// One libcurl handle with the settings every cloud request shares: connect within 10 s, the
// whole exchange within the client's limit, at most 5 redirects, http and https only (also when
// redirected), certificates and host names checked against the system store. A body is kept up
// to 10 MiB; a longer one stops the transfer.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "morvane/cloud/cloud_error.hpp"

namespace morvane::cloud::detail {

struct HttpRequest {
    std::string method = "GET";
    std::string address;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HttpReply {
    std::uint16_t status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    // Why the body could not be read whole after the head arrived (cut, timed out, over 10 MiB).
    std::optional<std::string> body_error;
    bool body_too_long = false;  // the body passed 10 MiB and was not read further

    std::optional<std::string> header(std::string_view lower_name) const;
};

// curl's global state, made while the program starts (before any thread makes a handle) and
// kept to the end; every handle is made after calling this.
void init_curl_once();

class HttpAgent {
public:
    HttpAgent(std::chrono::seconds whole_request, std::optional<std::filesystem::path> extra_ca);
    ~HttpAgent();
    HttpAgent(const HttpAgent&) = delete;
    HttpAgent& operator=(const HttpAgent&) = delete;

    // A reply with a status below 400, or the failed request. Blocks for at most the limit.
    std::expected<HttpReply, FailedRequest> send(const HttpRequest& request);

private:
    void* handle_;  // CURL*
    std::chrono::seconds whole_request_;
    std::optional<std::filesystem::path> extra_ca_;
};

}  // namespace morvane::cloud::detail
