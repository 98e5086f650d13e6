#include "morvane/ai/provider.hpp"

#include <cstdlib>

#include "morvane/core/utf8.hpp"

namespace morvane::ai {

Provider::Provider(std::string_view base_url, std::string model, std::optional<std::string> key,
                   settings::ApiProtocol protocol, settings::ReasoningSummary reasoning_summary) {
    if (protocol == settings::ApiProtocol::responses) {
        client_ = std::make_unique<ResponsesProvider>(base_url, std::move(model), std::move(key),
                                                      reasoning_summary == settings::ReasoningSummary::auto_);
    } else {
        client_ = std::make_unique<ChatCompletionsProvider>(base_url, std::move(model), std::move(key));
    }
}

std::expected<ProviderReply, ProviderError> Provider::complete(const ProviderRequest& request, const CancelFlag& cancel,
                                                               const DeltaSink& on_delta) {
    return std::visit([&](auto& client) { return client->complete(request, cancel, on_delta); }, client_);
}

std::expected<std::string, ProviderError> Provider::test_connection() {
    return std::visit([](auto& client) { return client->test_connection(); }, client_);
}

std::expected<std::optional<std::string>, std::string> resolve_api_key(const std::optional<std::string>& api_key,
                                                                       const std::optional<std::string>& api_key_env) {
    if (api_key_env) {
        const char* value = std::getenv(api_key_env->c_str());
        if (value != nullptr && *value != '\0' && core::is_valid_utf8(value)) {
            return std::optional<std::string>(value);
        }
        return std::unexpected("api_key_env points at '" + *api_key_env + "' but that environment variable is unset");
    }
    return api_key;
}

std::expected<std::unique_ptr<Provider>, NoProvider> provider_for_run(const settings::AiSettings& ai,
                                                                      AccountAccess& account) {
    if (!ai.is_configured()) return std::unexpected(NoProvider{.not_configured = true});
    if (ai.use_account) {
        auto token = account.access_token();
        if (!token) return std::unexpected(NoProvider{.text = std::move(token.error())});
        return std::make_unique<Provider>(account.api_base_url() + "/v1/generate", std::string(kManagedModel),
                                          std::move(*token), settings::ApiProtocol::chat_completions,
                                          settings::ReasoningSummary::off);
    }
    auto key = resolve_api_key(ai.api_key, ai.api_key_env);
    if (!key) return std::unexpected(NoProvider{.text = std::move(key.error())});
    return std::make_unique<Provider>(ai.base_url, ai.model, std::move(*key), ai.api_protocol, ai.reasoning_summary);
}

ConnectionTestOutcome test_connection(const settings::AiSettings& form) {
    auto key = resolve_api_key(form.api_key, form.api_key_env);
    if (!key) return {false, std::move(key.error())};
    Provider provider(form.base_url, form.model, std::move(*key), form.api_protocol, form.reasoning_summary);
    auto status = provider.test_connection();
    if (!status) return {false, status.error().message()};
    return {true, std::move(*status)};
}

}  // namespace morvane::ai
