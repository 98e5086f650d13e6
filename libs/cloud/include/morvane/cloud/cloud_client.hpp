// The two clients of the cloud service: CloudClient for the calls anyone may make (version
// check, stock search), AuthedClient for a signed-in user's calls, which carry the bearer token.
// Every call is one blocking request; nothing is retried. Worker threads only.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/cloud/account_records.hpp"
#include "morvane/cloud/catalog_records.hpp"
#include "morvane/cloud/cloud_error.hpp"
#include "morvane/cloud/generate_request.hpp"
#include "morvane/cloud/session_records.hpp"
#include "morvane/cloud/stock_records.hpp"

namespace morvane::cloud {

namespace detail {
class HttpAgent;
}

template <class T>
using CloudResult = std::expected<T, CloudError>;

struct ClientOptions {
    // Certificate authorities trusted in place of the system store; tests give their own.
    std::optional<std::filesystem::path> certificate_authorities;
    // A shorter whole-request limit in place of the client's own; tests time out stalled replies.
    std::optional<std::chrono::seconds> request_limit;
};

class CloudClient {
public:
    // Trailing "/" characters of the base address are dropped. Never fails.
    CloudClient(std::string_view base_url, std::optional<std::filesystem::path> catalog_dir,
                ClientOptions options = {});
    ~CloudClient();
    CloudClient(CloudClient&&) noexcept;
    CloudClient& operator=(CloudClient&&) noexcept;

    const std::string& base_url() const noexcept { return base_url_; }

    CloudResult<LatestVersion> latest_version();
    // `page` counts from 1.
    CloudResult<StockSearchResponse> stock_search(std::string_view query, StockKind kind, std::uint32_t page);

    // A catalog document, kept with its entity tag in catalog_dir/catalogs/`cache_name`: an
    // unchanged catalog costs one 304, and the kept copy is served when the request fails. One
    // thread per catalog.
    CloudResult<CatalogResponse> fetch_catalog(std::string_view path, std::string_view cache_name);
    CloudResult<CatalogResponse> text_preset_catalog() {
        return fetch_catalog("/v1/assets/text-presets", "text-presets.json");
    }
    CloudResult<CatalogResponse> sfx_catalog() { return fetch_catalog("/v1/assets/sfx", "sfx.json"); }
    CloudResult<CatalogResponse> lut_catalog() { return fetch_catalog("/v1/assets/luts", "luts.json"); }
    CloudResult<CatalogResponse> lottie_catalog() { return fetch_catalog("/v1/assets/lottie", "lottie.json"); }
    CloudResult<CatalogResponse> template_catalog() { return fetch_catalog("/v1/templates", "templates.json"); }

private:
    std::string base_url_;
    std::optional<std::filesystem::path> catalog_dir_;
    std::unique_ptr<detail::HttpAgent> agent_;
};

class AuthedClient {
public:
    AuthedClient(std::string_view base_url, std::string access_token, ClientOptions options = {});
    ~AuthedClient();
    AuthedClient(AuthedClient&&) noexcept;
    AuthedClient& operator=(AuthedClient&&) noexcept;

    CloudResult<Me> me();
    CloudResult<std::int64_t> balance();
    // The id goes into the path unchanged.
    CloudResult<Job> job(std::string_view id);
    // `kind`: "image", "video" or "tts". A duration that is not finite is refused before sending.
    CloudResult<Job> generate(std::string_view kind, const GenerateRequest& request);

private:
    template <class R>
    CloudResult<R> call(std::string method, std::string_view path, std::optional<std::string> json_body);

    std::string base_url_;
    std::string access_token_;
    std::unique_ptr<detail::HttpAgent> agent_;
};

}  // namespace morvane::cloud
