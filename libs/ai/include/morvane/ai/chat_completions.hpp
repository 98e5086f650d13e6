// The client for endpoints that speak streamed Chat Completions: the whole conversation goes out
// with every turn, text reaches the agent as it streams, tool calls come back whole.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "morvane/ai/model_provider.hpp"

namespace morvane::ai {

class HttpExchange;

// Tool-call fragments may name slots up to this index; a higher one ends the call.
inline constexpr std::uint64_t kMaxToolCallIndex = 1023;

// The request body of one turn.
nlohmann::json chat_request_body(const ProviderRequest& request, std::string_view model);

class ChatCompletionsProvider final : public ModelProvider {
public:
    // Makes no network access; the base loses every trailing "/".
    ChatCompletionsProvider(std::string_view base_url, std::string model, std::optional<std::string> key);
    ~ChatCompletionsProvider() override;

    // The assistant's run thread.
    std::expected<ProviderReply, ProviderError> complete(const ProviderRequest& request, const CancelFlag& cancel,
                                                         const DeltaSink& on_delta) override;

    // One GET of the model list, no retry. The connection test's own thread.
    std::expected<std::string, ProviderError> test_connection();

private:
    std::string model_;
    std::unique_ptr<HttpExchange> exchange_;
};

}  // namespace morvane::ai
