#include "http_exchange.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include <curl/curl.h>

#include "morvane/core/json_parse.hpp"
#include "morvane/core/utf8.hpp"

namespace morvane::ai {
namespace {

constexpr long kConnectTimeoutMs = 10'000;
constexpr int kAttempts = 3;
constexpr std::chrono::milliseconds kRetryWaits[] = {std::chrono::milliseconds(300), std::chrono::milliseconds(900)};
constexpr std::chrono::milliseconds kWaitStep(50);
constexpr std::size_t kErrorBodyCut = 500;

// curl's global state must exist before any thread makes a handle: it is made while the program
// starts, before main runs any thread, and the function-local static keeps a client made during
// static initialisation safe too. The process keeps it to the end.
void init_curl_once() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}
[[maybe_unused]] const bool curl_ready_at_start = (init_curl_once(), true);

bool has_control_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

bool retryable(long status) { return status == 408 || status == 429 || (status >= 500 && status <= 599); }

// What one attempt's callbacks gather.
struct Transfer {
    const CancelFlag* cancel = nullptr;
    const LineSplitter::Sink* sink = nullptr;  // null: the body is gathered as text
    CURL* handle = nullptr;

    long status = 0;  // read when the first body bytes arrive
    LineSplitter splitter;
    std::size_t body_bytes = 0;
    std::string text;  // the gathered success text, or the error body
    bool error_body_cut = false;
    bool sink_stopped = false;
    bool cancelled = false;
    std::optional<std::string> read_failure;
};

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t.status == 0) curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &t.status);
    const std::string_view bytes(data, n);
    if (t.status >= 400) {
        const std::size_t room = kMaxErrorBodyBytes - t.text.size();
        t.text.append(bytes.substr(0, room));
        if (n > room) {
            t.error_body_cut = true;
            return 0;  // enough of it is kept; stop reading
        }
        return n;
    }
    t.body_bytes += n;
    if (t.body_bytes > kMaxReplyBytes) {
        t.read_failure = "the reply is larger than 64 MiB";
        return 0;
    }
    if (t.sink == nullptr) {
        t.text.append(bytes);
        return n;
    }
    auto fed = t.splitter.feed(bytes, *t.sink);
    if (!fed) {
        t.read_failure = std::move(fed.error());
        return 0;
    }
    if (!*fed) {
        t.sink_stopped = true;
        return 0;
    }
    return n;
}

// Also runs while the server sends nothing, so a stop is seen without a read time limit.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.cancel != nullptr && t.cancel->load(std::memory_order_relaxed)) {
        t.cancelled = true;
        return 1;
    }
    return 0;
}

// No response at all: the request may be tried again.
struct NoResponse {
    std::string text;
};
// A response whose status is 400 or above.
struct ErrorStatus {
    long status;
    std::string body;
    bool readable;
};
using Attempt = std::variant<std::monostate, NoResponse, ErrorStatus, ExchangeError>;

// Spends a wait in short steps; false when the flag was seen set.
bool wait_unless_cancelled(std::chrono::milliseconds total, const CancelFlag& cancel) {
    auto left = total;
    while (left.count() > 0) {
        if (cancel.load()) return false;
        const auto step = std::min(left, kWaitStep);
        std::this_thread::sleep_for(step);
        left -= step;
    }
    return !cancel.load();
}

ProviderError error_status(const ErrorStatus& e, std::size_t cut) {
    return ProviderError::http(static_cast<std::uint16_t>(e.status), shown_error_body(e.body, e.readable, cut));
}

}  // namespace

struct HttpExchange::Impl {
    CURL* handle = nullptr;
    char error_text[CURL_ERROR_SIZE] = {};

    ~Impl() {
        if (handle != nullptr) curl_easy_cleanup(handle);
    }

    // One request; `body` is null for a GET.
    Attempt run(const std::string& url, const std::string* body, const std::optional<std::string>& key,
                HttpOptions options, const CancelFlag* cancel, const LineSplitter::Sink* sink) {
        if (handle == nullptr) handle = curl_easy_init();
        if (handle == nullptr) return NoResponse{"the HTTP client could not start"};
        curl_easy_reset(handle);  // keeps the connection cache

        curl_slist* headers = nullptr;
        std::string authorization;
        if (body != nullptr) headers = curl_slist_append(headers, "Content-Type: application/json");
        if (key) {
            authorization = "Authorization: Bearer " + *key;
            headers = curl_slist_append(headers, authorization.c_str());
        }
        headers = curl_slist_append(headers, options.accept_event_stream ? "Accept: text/event-stream" : "Accept:");
        headers = curl_slist_append(headers, "Expect:");

        Transfer t;
        t.cancel = cancel;
        t.sink = sink;
        t.handle = handle;
        error_text[0] = '\0';
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_write);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &t);
        if (body != nullptr) {
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        }
        const CURLcode code = curl_easy_perform(handle);
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headers);
        authorization.assign(authorization.size(), '\0');

        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        const std::string curl_text = error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code);

        if (t.cancelled) return ExchangeError{ProviderError::cancelled()};
        if (t.read_failure) return ExchangeError{ReadFailure{*t.read_failure}};
        if (t.sink_stopped) return std::monostate{};
        if (status >= 400) {
            const bool complete = code == CURLE_OK || t.error_body_cut;
            std::string_view kept = t.text;
            // A body cut at the byte limit may end inside a character: judge only whole ones.
            if (t.error_body_cut) kept = kept.substr(0, core::boundary_at_or_before(kept, kept.size() - 1));
            return ErrorStatus{status, std::string(kept), complete};
        }
        if (code != CURLE_OK) {
            if (status != 0) return ExchangeError{ReadFailure{curl_text}};
            return NoResponse{curl_text};
        }
        if (sink != nullptr) {
            auto last = t.splitter.finish(*sink);
            if (!last) return ExchangeError{ReadFailure{std::move(last.error())}};
            return std::monostate{};
        }
        if (!core::is_valid_utf8(t.text)) return ExchangeError{ReadFailure{"stream did not contain valid UTF-8"}};
        text = std::move(t.text);
        return std::monostate{};
    }

    std::string text;  // the last GET's body
};

HttpExchange::HttpExchange(std::string_view base_url, std::optional<std::string> key)
    : key_(std::move(key)), impl_(std::make_unique<Impl>()) {
    while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
    base_ = std::string(base_url);
    init_curl_once();
}

HttpExchange::~HttpExchange() = default;

std::expected<void, ExchangeError> HttpExchange::post_lines(std::string_view path, const std::string& body,
                                                            HttpOptions options, const CancelFlag& cancel,
                                                            const LineSplitter::Sink& on_line) {
    if (key_ && has_control_character(*key_)) {
        return std::unexpected(ProviderError::not_configured("the API key contains a control character"));
    }
    const std::string url = base_ + std::string(path);
    for (int attempt = 1;; ++attempt) {
        if (cancel.load()) return std::unexpected(ProviderError::cancelled());
        Attempt outcome = impl_->run(url, &body, key_, options, &cancel, &on_line);
        if (std::holds_alternative<std::monostate>(outcome)) return {};
        if (auto* failure = std::get_if<ExchangeError>(&outcome)) return std::unexpected(std::move(*failure));
        if (auto* status = std::get_if<ErrorStatus>(&outcome); status != nullptr && !retryable(status->status)) {
            return std::unexpected(error_status(*status, kErrorBodyCut));
        }
        if (attempt == kAttempts) {
            if (auto* status = std::get_if<ErrorStatus>(&outcome)) {
                return std::unexpected(error_status(*status, kErrorBodyCut));
            }
            return std::unexpected(ProviderError::transport(url + ": " + std::get<NoResponse>(outcome).text));
        }
        if (!wait_unless_cancelled(kRetryWaits[attempt - 1], cancel)) {
            return std::unexpected(ProviderError::cancelled());
        }
    }
}

std::expected<std::string, ExchangeError> HttpExchange::get_text(std::string_view path, std::size_t error_cut) {
    if (key_ && has_control_character(*key_)) {
        return std::unexpected(ProviderError::not_configured("the API key contains a control character"));
    }
    const std::string url = base_ + std::string(path);
    Attempt outcome = impl_->run(url, nullptr, key_, HttpOptions{}, nullptr, nullptr);
    if (auto* failure = std::get_if<ExchangeError>(&outcome)) return std::unexpected(std::move(*failure));
    if (auto* status = std::get_if<ErrorStatus>(&outcome)) return std::unexpected(error_status(*status, error_cut));
    if (auto* none = std::get_if<NoResponse>(&outcome)) {
        return std::unexpected(ProviderError::transport(url + ": " + none->text));
    }
    return std::move(impl_->text);
}

std::expected<std::string, ProviderError> models_status(std::expected<std::string, ExchangeError> listed) {
    if (!listed) {
        if (auto* read = std::get_if<ReadFailure>(&listed.error())) {
            return std::unexpected(ProviderError::transport("reading /models: " + read->text));
        }
        return std::unexpected(std::get<ProviderError>(std::move(listed.error())));
    }
    const auto parsed = core::json::parse(*listed);
    if (!parsed) return std::unexpected(ProviderError::protocol("bad /models response: " + parsed.error().message()));
    std::size_t n = 0;
    if (parsed->is_object()) {
        const auto data = parsed->find("data");
        if (data != parsed->end() && data->is_array()) n = data->size();
    }
    if (n == 0) return std::string("Connected.");
    if (n == 1) return std::string("Connected \u00b7 1 model available.");
    return "Connected \u00b7 " + std::to_string(n) + " models available.";
}

}  // namespace morvane::ai
