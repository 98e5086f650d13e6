// The model client of one assistant run or one connection test: exactly one protocol client,
// chosen from the settings or the signed-in account, behind the one call the agent makes.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "morvane/ai/chat_completions.hpp"
#include "morvane/ai/model_provider.hpp"
#include "morvane/ai/responses_provider.hpp"
#include "morvane/settings/settings.hpp"

namespace morvane::ai {

class Provider final : public ModelProvider {
public:
    // Cannot fail and makes no network access. The reasoning summary matters to the Responses
    // protocol only.
    Provider(std::string_view base_url, std::string model, std::optional<std::string> key,
             settings::ApiProtocol protocol, settings::ReasoningSummary reasoning_summary);

    // The assistant's run thread.
    std::expected<ProviderReply, ProviderError> complete(const ProviderRequest& request, const CancelFlag& cancel,
                                                         const DeltaSink& on_delta) override;
    // The connection test's own thread.
    std::expected<std::string, ProviderError> test_connection();

    bool uses_responses() const noexcept { return std::holds_alternative<std::unique_ptr<ResponsesProvider>>(client_); }

private:
    std::variant<std::unique_ptr<ChatCompletionsProvider>, std::unique_ptr<ResponsesProvider>> client_;
};

// The key of the `[ai]` settings: a named environment variable wins over a literal key, and a
// variable that is unset, empty or not UTF-8 is an error, never a fall-back. Absent both, no key.
std::expected<std::optional<std::string>, std::string> resolve_api_key(const std::optional<std::string>& api_key,
                                                                       const std::optional<std::string>& api_key_env);

// What the run needs of the signed-in account; the cloud library implements it.
class AccountAccess {
public:
    virtual ~AccountAccess() = default;
    virtual std::string api_base_url() const = 0;
    // The current access token, or the text the user is shown ("Not signed in — …").
    virtual std::expected<std::string, std::string> access_token() = 0;
};

inline constexpr std::string_view kManagedModel = "morvane-managed";

// Why no provider was built for a run: the settings are not configured (the run says so in its
// own words), or the key or the account failed with `text`.
struct NoProvider {
    bool not_configured = false;
    std::string text;
};

// The provider of one assistant run, from the settings as they are at its start. The account
// always speaks Chat Completions, whatever protocol the settings name. The assistant's run thread.
std::expected<std::unique_ptr<Provider>, NoProvider> provider_for_run(const settings::AiSettings& ai,
                                                                      AccountAccess& account);

struct ConnectionTestOutcome {
    bool ok = false;
    std::string text;
};

// Tests the endpoint values of the settings form (never the account). Its own thread.
ConnectionTestOutcome test_connection(const settings::AiSettings& form);

}  // namespace morvane::ai
