#include "morvane/cloud/cloud_client.hpp"

#include <chrono>
#include <cmath>

#include "http_agent.hpp"
#include "reply_manners.hpp"

namespace morvane::cloud {

namespace {

constexpr std::chrono::seconds kServiceLimit{30};

}  // namespace

CloudClient::CloudClient(std::string_view base_url, std::optional<std::filesystem::path> catalog_dir,
                         ClientOptions options)
    : base_url_(trim_base(base_url)),
      catalog_dir_(std::move(catalog_dir)),
      agent_(std::make_unique<detail::HttpAgent>(kServiceLimit, std::move(options.certificate_authorities))) {}

CloudClient::~CloudClient() = default;
CloudClient::CloudClient(CloudClient&&) noexcept = default;
CloudClient& CloudClient::operator=(CloudClient&&) noexcept = default;

CloudResult<LatestVersion> CloudClient::latest_version() {
    const std::string address = base_url_ + "/v1/app/latest-version";
    auto reply = agent_->send({"GET", address, {}, {}});
    if (!reply) return std::unexpected(CloudError::from_transport(address, reply.error()));
    return detail::read_text_reply<LatestVersion>(address, *reply, &LatestVersion::from_json);
}

CloudResult<StockSearchResponse> CloudClient::stock_search(std::string_view query, StockKind kind,
                                                           std::uint32_t page) {
    const std::string address = base_url_ + "/v1/stock/search";
    const std::string page_text = std::to_string(page);
    const std::string target =
        address + "?" + form_encode({{"q", query}, {"kind", json_name(kind)}, {"page", page_text}});
    auto reply = agent_->send({"GET", target, {}, {}});
    if (!reply) return std::unexpected(CloudError::from_transport(address, reply.error()));
    return detail::read_text_reply<StockSearchResponse>(address, *reply, &StockSearchResponse::from_json);
}

AuthedClient::AuthedClient(std::string_view base_url, std::string access_token, ClientOptions options)
    : base_url_(trim_base(base_url)),
      access_token_(std::move(access_token)),
      agent_(std::make_unique<detail::HttpAgent>(kServiceLimit, std::move(options.certificate_authorities))) {}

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
