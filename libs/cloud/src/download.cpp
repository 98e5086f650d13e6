#include "morvane/cloud/download.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>
#include <system_error>

#include "cache_paths.hpp"
#include "http_agent.hpp"
#include "morvane/cloud/cache.hpp"
#include "morvane/core/atomic_file.hpp"
#include "morvane/core/unique_fd.hpp"

namespace fs = std::filesystem;

namespace morvane::cloud {

namespace download {

namespace {

constexpr std::size_t kChunk = 65536;

std::error_code errno_code() { return {errno, std::generic_category()}; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

struct Transfer {
    CURL* curl = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    const Progress* progress = nullptr;
    std::string context;  // the address without its query
    fs::path target;
    fs::path part;
    core::UniqueFd fd;
    bool part_open = false;
    bool has_location = false;
    std::optional<std::string> content_length;
    std::uint64_t total = 0;
    std::uint64_t received = 0;
    long error_status = 0;
    std::string error_body;
    bool error_body_whole = true;
    std::optional<CloudError> failure;  // set by the callbacks: cancelled, stalled or a local failure
    std::chrono::steady_clock::duration stall{};
    std::chrono::steady_clock::time_point last_arrival = std::chrono::steady_clock::now();
};

// The headers of a reply that will be written have ended: the part file is opened now, so an
// empty body still gives an empty file and an error status none.
bool open_part(Transfer& t) {
    if (t.target.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(t.target.parent_path(), ec);
        if (ec) {
            t.failure = detail::io_error(ec);
            return false;
        }
    }
    // Non-blocking so a FIFO left at the name can never hold the thread; anything but a regular
    // file is refused.
    int fd = ::open(t.part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        t.failure = detail::io_error(errno_code());
        return false;
    }
    t.fd = core::UniqueFd(fd);
    t.part_open = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        t.failure = detail::io_error(errno_code());
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        t.failure = detail::io_error(core::make_error_code(core::FileErrc::not_regular_file));
        return false;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        t.failure = detail::io_error(errno_code());
        return false;
    }
    return true;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    t.last_arrival = std::chrono::steady_clock::now();
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new reply in a redirect chain: only the last one's headers count.
        t.has_location = false;
        t.content_length.reset();
        return length;
    }
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || (status >= 300 && status < 400 && t.has_location)) {
            return length;
        }
        if (status >= 400) {
            t.error_status = status;
            return length;
        }
        t.total = t.content_length ? parse_content_length(*t.content_length) : 0;
        return open_part(t) ? length : 0;
    }
    std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        std::string_view name = line.substr(0, colon);
        if (equals_ignoring_case(name, "content-length")) {
            t.content_length = std::string(trim(line.substr(colon + 1)));
        } else if (equals_ignoring_case(name, "location")) {
            t.has_location = true;
        }
    }
    return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    t.last_arrival = std::chrono::steady_clock::now();
    if (t.error_status != 0) {
        if (t.error_body.size() + length > kMaxTextBody) {
            t.error_body_whole = false;
            return 0;
        }
        t.error_body.append(data, length);
        return length;
    }
    if (t.cancel->load()) {
        t.failure = CloudError::cancelled();
        return 0;
    }
    if (!t.part_open && !open_part(t)) {
        return 0;
    }
    if (std::error_code ec = core::FileSystem::real().write_all(t.fd.get(), std::string_view(data, length))) {
        t.failure = detail::io_error(ec);
        return 0;
    }
    t.received += length;
    if (t.total != 0 && *t.progress) {
        (*t.progress)(static_cast<float>(static_cast<double>(t.received) / static_cast<double>(t.total)));
    }
    return length;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.cancel->load()) {
        if (!t.failure) {
            t.failure = CloudError::cancelled();
        }
        return 1;
    }
    // A server that stops sending would hold the worker for good; libcurl's own low-speed check
    // averages over several seconds, so the silence is timed here.
    if (std::chrono::steady_clock::now() - t.last_arrival >= t.stall) {
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(t.stall).count();
        t.failure = CloudError::network((t.part_open ? std::string("download stream: ") : t.context + ": ") +
                                        "nothing received for " + std::to_string(seconds) + " s");
        return 1;
    }
    return 0;
}

}  // namespace

std::uint64_t parse_content_length(std::string_view value) {
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
    }
    if (value.empty()) {
        return 0;
    }
    std::uint64_t total = 0;
    for (char c : value) {
        if (c < '0' || c > '9') {
            return 0;
        }
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (total > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return 0;
        }
        total = total * 10 + digit;
    }
    return total;
}

std::expected<void, CloudError> download_to_path(const std::string& url, const fs::path& target,
                                                 const std::atomic<bool>& cancel, const Progress& progress,
                                                 const DownloadLimits& limits) {
    detail::init_curl_once();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        return std::unexpected(CloudError::network(std::string(without_query(url)) + ": could not start a transfer"));
    }
    Transfer t;
    t.curl = curl.get();
    t.cancel = &cancel;
    t.progress = &progress;
    t.context = std::string(without_query(url));
    t.target = target;
    t.part = cache::part_path(target);
    t.stall = limits.stall;
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count() * 1000));
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(kChunk));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    // Checked before the first read as before every other one.
    CURLcode code = cancel.load() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(h);
    if (code == CURLE_ABORTED_BY_CALLBACK && !t.failure) {
        t.failure = CloudError::cancelled();
    }
    if (code == CURLE_OK && cancel.load()) {
        t.failure = CloudError::cancelled();
    }
    std::string reason = error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(code));
    curl.reset();

    auto discard = [&](CloudError error) -> std::expected<void, CloudError> {
        t.fd.reset();
        if (t.part_open) {
            ::unlink(t.part.c_str());
        }
        return std::unexpected(std::move(error));
    };
    if (t.failure) {
        return discard(std::move(*t.failure));
    }
    if (t.error_status != 0) {
        return discard(CloudError::from_transport(
            t.context, StatusFailure{static_cast<std::uint16_t>(t.error_status), std::move(t.error_body),
                                     code == CURLE_OK && t.error_body_whole}));
    }
    if (code != CURLE_OK) {
        // A body that ends early or breaks after its last write is a failed read, never success.
        return discard(CloudError::network(t.part_open ? "download stream: " + reason
                                                       : std::string(without_query(url)) + ": " + reason));
    }
    if (!t.part_open && !open_part(t)) {
        return discard(std::move(*t.failure));
    }
    int fd = t.fd.release();
    if (::close(fd) != 0 && errno != EINTR) {
        std::error_code ec = errno_code();
        ::unlink(t.part.c_str());
        return std::unexpected(detail::io_error(ec));
    }
    if (std::error_code ec = core::FileSystem::real().rename(t.part, target)) {
        return std::unexpected(detail::io_error(ec));
    }
    return {};
}

std::optional<float> ProgressThrottle::offer(float fraction) {
    // A single-precision 1.0 is every exact fraction from 0.9999999701976776 on.
    if (fraction >= 1.0F || fraction - last_ >= 0.05F) {
        last_ = fraction;
        return fraction;
    }
    return std::nullopt;
}

Progress throttled(std::function<void(float)> forward) {
    return [forward = std::move(forward), throttle = ProgressThrottle()](float fraction) mutable {
        if (auto passed = throttle.offer(fraction)) {
            forward(*passed);
        }
    };
}

}  // namespace download

namespace catalog {

bool checksum_matches(const fs::path& path, std::string_view expected) {
    if (expected.empty()) {
        return true;
    }
    auto digest = cache::sha256_file_hex(path);
    return digest && download::equals_ignoring_case(*digest, expected);
}

}  // namespace catalog

}  // namespace morvane::cloud
