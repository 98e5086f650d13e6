#include "http_agent.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace morvane::cloud::detail {

namespace {

struct Transfer {
    HttpReply reply;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.reply.body.size() + bytes > kMaxTextBody) {
        transfer.reply.body_too_long = true;
        return 0;  // stops the transfer
    }
    transfer.reply.body.append(data, bytes);
    return bytes;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        transfer.reply.headers.clear();  // a new head: after a redirect or an interim reply
        return bytes;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return bytes;
    std::string name(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    transfer.reply.headers.emplace_back(std::move(name), std::string(value));
    return bytes;
}

}  // namespace

void init_curl_once() {
    // The function-local static keeps a handle made during static initialisation safe too.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

namespace {
[[maybe_unused]] const bool curl_ready_at_start = (init_curl_once(), true);
}  // namespace

std::optional<std::string> HttpReply::header(std::string_view lower_name) const {
    for (const auto& [name, value] : headers) {
        if (name == lower_name) return value;
    }
    return std::nullopt;
}

HttpAgent::HttpAgent(std::chrono::seconds whole_request, std::optional<std::filesystem::path> extra_ca)
    : whole_request_(whole_request), extra_ca_(std::move(extra_ca)) {
    init_curl_once();
    handle_ = curl_easy_init();
}

HttpAgent::~HttpAgent() {
    if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

std::expected<HttpReply, FailedRequest> HttpAgent::send(const HttpRequest& request) {
    auto* curl = static_cast<CURL*>(handle_);
    if (curl == nullptr) return std::unexpected(TransportFailure{"the HTTP client could not start"});
    curl_easy_reset(curl);
    Transfer transfer;
    curl_easy_setopt(curl, CURLOPT_URL, request.address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(whole_request_.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (extra_ca_) curl_easy_setopt(curl, CURLOPT_CAINFO, extra_ca_->c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    // Without this, libcurl would send "Expect: 100-continue" for larger bodies and wait.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    transfer.reply.status = static_cast<std::uint16_t>(status);
    if (code != CURLE_OK) {
        // libcurl's own detail can quote the address, so only the code's fixed text is kept.
        // A refused redirect ends with the redirect's own status: no reply reached the caller.
        const bool redirect_refused = code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_TOO_MANY_REDIRECTS;
        if (status == 0 || redirect_refused) return std::unexpected(TransportFailure{curl_easy_strerror(code)});
        transfer.reply.body_error = transfer.reply.body_too_long
                                        ? "reply body exceeds " + std::to_string(kMaxTextBody) + " bytes"
                                        : std::string(curl_easy_strerror(code));
    }
    if (status >= 400) {
        return std::unexpected(StatusFailure{transfer.reply.status, std::move(transfer.reply.body),
                                             !transfer.reply.body_error.has_value()});
    }
    return std::move(transfer.reply);
}

}  // namespace morvane::cloud::detail
