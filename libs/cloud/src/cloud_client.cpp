#include "morvane/cloud/cloud_client.hpp"

#include <chrono>
#include <cmath>

#include "http_agent.hpp"
#include "morvane/core/atomic_file.hpp"
#include "morvane/core/log.hpp"
#include "morvane/core/unique_fd.hpp"
#include "reply_manners.hpp"

namespace morvane::cloud {

namespace {

constexpr std::chrono::seconds kServiceLimit{30};

struct KeptCatalog {
    std::string tag;
    std::string body;
};

// The kept copy: the tag line and the body after it. A file that is missing, a link, not UTF-8
// or without a line feed is no copy.
std::optional<KeptCatalog> read_kept(const std::filesystem::path& file) {
    auto text = core::read_regular_file(file.native(), core::FinalLink::Refuse);
    if (!text || !core::is_valid_utf8(*text)) return std::nullopt;
    const auto line_end = text->find('\n');
    if (line_end == std::string::npos) return std::nullopt;
    return KeptCatalog{text->substr(0, line_end), text->substr(line_end + 1)};
}

// A failure to keep the copy costs only the next conditional request, so it is not reported.
void keep(const std::filesystem::path& file, std::string tag, std::string_view body) {
    std::erase(tag, '\n');
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const core::ReplaceOptions options{
        .naming = core::SiblingNaming{.stem = "." + file.filename().string() + ".morvane-", .stem_names_target = true}};
    (void)core::replace_file(file, tag + "\n" + std::string(body), options);
}

}  // namespace

CloudClient::CloudClient(std::string_view base_url, std::optional<std::filesystem::path> catalog_dir,
                         ClientOptions options)
    : base_url_(trim_base(base_url)),
      catalog_dir_(std::move(catalog_dir)),
      agent_(std::make_unique<detail::HttpAgent>(options.request_limit.value_or(kServiceLimit),
                                                 std::move(options.certificate_authorities))) {}

CloudClient::~CloudClient() = default;
CloudClient::CloudClient(CloudClient&&) noexcept = default;
CloudClient& CloudClient::operator=(CloudClient&&) noexcept = default;

CloudResult<LatestVersion> CloudClient::latest_version() {
    const std::string address = base_url_ + "/v1/app/latest-version";
    auto reply = agent_->send({"GET", address, {}, {}});
    if (!reply) return std::unexpected(CloudError::from_transport(address, reply.error()));
    return detail::read_text_reply<LatestVersion>(address, *reply, &LatestVersion::from_json);
}

CloudResult<StockSearchResponse> CloudClient::stock_search(std::string_view query, StockKind kind, std::uint32_t page) {
    const std::string address = base_url_ + "/v1/stock/search";
    const std::string page_text = std::to_string(page);
    const std::string target =
        address + "?" + form_encode({{"q", query}, {"kind", json_name(kind)}, {"page", page_text}});
    auto reply = agent_->send({"GET", target, {}, {}});
    if (!reply) return std::unexpected(CloudError::from_transport(address, reply.error()));
    return detail::read_text_reply<StockSearchResponse>(address, *reply, &StockSearchResponse::from_json);
}

CloudResult<CatalogResponse> CloudClient::fetch_catalog(std::string_view path, std::string_view cache_name) {
    const std::string address = base_url_ + std::string(path);
    std::filesystem::path file;
    std::optional<KeptCatalog> kept;
    if (catalog_dir_) {
        file = *catalog_dir_ / "catalogs" / std::string(cache_name);
        kept = read_kept(file);
    }
    detail::HttpRequest request{"GET", address, {}, {}};
    if (kept && !kept->tag.empty()) request.headers.emplace_back("If-None-Match", kept->tag);
    auto reply = agent_->send(request);
    if (!reply) {
        const CloudError error = CloudError::from_transport(address, reply.error());
        if (kept) {
            if (auto stale = CatalogResponse::from_json(kept->body)) {
                core::logger("morvane_cloud::client")
                    ->debug("serving stale catalog {} after: {}", cache_name, error.message());
                return std::move(*stale);
            }
        }
        return std::unexpected(error);
    }
    if (reply->status == 304) {
        if (!kept) {
            return std::unexpected(CloudError::bad_response(address + ": not modified, but no cached copy exists"));
        }
        auto stale = CatalogResponse::from_json(kept->body);
        if (!stale) {
            return std::unexpected(CloudError::bad_response(address + ": stale cache: " + stale.error().message()));
        }
        return std::move(*stale);
    }
    auto fresh = detail::read_text_reply<CatalogResponse>(address, *reply, &CatalogResponse::from_json);
    if (fresh && catalog_dir_) keep(file, reply->header("etag").value_or(""), reply->body);
    return fresh;
}

AuthedClient::AuthedClient(std::string_view base_url, std::string access_token, ClientOptions options)
    : base_url_(trim_base(base_url)),
      access_token_(std::move(access_token)),
      agent_(std::make_unique<detail::HttpAgent>(options.request_limit.value_or(kServiceLimit),
                                                 std::move(options.certificate_authorities))) {}

AuthedClient::~AuthedClient() = default;
AuthedClient::AuthedClient(AuthedClient&&) noexcept = default;
AuthedClient& AuthedClient::operator=(AuthedClient&&) noexcept = default;

template <class R>
CloudResult<R> AuthedClient::call(std::string method, std::string_view path, std::optional<std::string> json_body) {
    const std::string address = base_url_ + std::string(path);
    detail::HttpRequest request{std::move(method), address, {{"Authorization", "Bearer " + access_token_}}, {}};
    if (json_body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = std::move(*json_body);
    }
    auto reply = agent_->send(request);
    const std::string context(without_query(address));
    if (!reply) return std::unexpected(CloudError::from_transport(context, reply.error()));
    return detail::read_reader_reply<R>(context, *reply, [](std::string_view body) { return read_reply<R>(body); });
}

CloudResult<Me> AuthedClient::me() { return call<Me>("GET", "/v1/me", std::nullopt); }

CloudResult<std::int64_t> AuthedClient::balance() {
    auto balance = call<Balance>("GET", "/v1/credits/balance", std::nullopt);
    if (!balance) return std::unexpected(std::move(balance.error()));
    return balance->credits;
}

CloudResult<Job> AuthedClient::job(std::string_view id) {
    return call<Job>("GET", "/v1/jobs/" + std::string(id), std::nullopt);
}

CloudResult<Job> AuthedClient::generate(std::string_view kind, const GenerateRequest& request) {
    const std::string path = "/v1/generate/" + std::string(kind);
    if (request.duration_seconds && !std::isfinite(*request.duration_seconds)) {
        return std::unexpected(CloudError::bad_response(base_url_ + path + ": the duration is not a finite number"));
    }
    return call<Job>("POST", path, request.to_json());
}

}  // namespace morvane::cloud
