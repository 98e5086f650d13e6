// The HTTP side shared by both protocol clients: one connection handle per client, a streamed
// POST with its retries and cancellation, the error body as the user sees it, and the GET of the
// model list. Keys, headers and bodies never reach a log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "morvane/ai/line_splitter.hpp"
#include "morvane/core/utf8.hpp"
#include "morvane/ai/model_provider.hpp"

namespace morvane::ai {

inline constexpr std::size_t kMaxReplyBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxErrorBodyBytes = std::size_t{1} << 20;

// The body could not be read as lines; each client words this its own way.
struct ReadFailure {
    std::string text;
};
using ExchangeError = std::variant<ProviderError, ReadFailure>;

struct HttpOptions {
    bool accept_event_stream = false;
};

class HttpExchange {
public:
    // Every trailing "/" of the base is dropped. Makes no network access.
    HttpExchange(std::string_view base_url, std::optional<std::string> key);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    const std::string& base() const noexcept { return base_; }

    // POSTs `body` to base + path, retrying as the exchange allows, and hands every line of a
    // successful reply to `on_line` until it returns false or the body ends. An HTTP failure
    // carries the body cut at 500 bytes. The calling thread.
    std::expected<void, ExchangeError> post_lines(std::string_view path, const std::string& body, HttpOptions options,
                                                  const CancelFlag& cancel, const LineSplitter::Sink& on_line);

    // One GET of base + path with no retry; the body as text, or an HTTP failure whose body is
    // cut at `error_cut` bytes.
    std::expected<std::string, ExchangeError> get_text(std::string_view path, std::size_t error_cut);

private:
    struct Impl;
    std::string base_;
    std::optional<std::string> key_;
    std::unique_ptr<Impl> impl_;
};

using core::shown_error_body;

// The model-list text of the connection test.
std::expected<std::string, ProviderError> models_status(std::expected<std::string, ExchangeError> listed);

}  // namespace morvane::ai
