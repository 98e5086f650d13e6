// The client for endpoints that speak the Responses protocol. Nothing is stored on the service;
// while the model keeps calling tools the client keeps the raw output items of its replies
// (encrypted reasoning included) and sends them back verbatim in the next request of the chain.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "morvane/ai/model_provider.hpp"

namespace morvane::ai {

class HttpExchange;

struct ResponsesContinuation {
    std::vector<nlohmann::json> items;  // sent again exactly as stored
    std::set<std::string> call_ids;     // of the latest reply's tool calls
    std::size_t prefix_len = 0;         // leading messages still converted
    std::size_t assistant_index = 0;    // where the latest reply's assistant message is expected

    // True when the conversation holds that assistant message with exactly these calls, and a
    // result for every one of them after it.
    bool applies(std::span<const AgentMessage> messages) const;
};

// Input items of a run of messages; system messages give none (they are the instructions).
std::vector<nlohmann::json> responses_input_items(std::span<const AgentMessage> messages);
nlohmann::json tool_result_input(const ToolResultMessage& result);
nlohmann::json input_image_part(const AgentImage& image);

// The request body of one turn, with the continuation when it applies.
nlohmann::json responses_request_body(const ProviderRequest& request, std::string_view model, bool reasoning_summaries,
                                      const std::optional<ResponsesContinuation>& continuation);

class ResponsesProvider final : public ModelProvider {
public:
    // Makes no network access; the base loses every trailing "/".
    ResponsesProvider(std::string_view base_url, std::string model, std::optional<std::string> key,
                      bool reasoning_summaries);
    ~ResponsesProvider() override;

    // The assistant's run thread; two overlapping calls are allowed, the later update wins.
    std::expected<ProviderReply, ProviderError> complete(const ProviderRequest& request, const CancelFlag& cancel,
                                                         const DeltaSink& on_delta) override;

    // One GET of the model list, no retry. The connection test's own thread.
    std::expected<std::string, ProviderError> test_connection();

    // Any thread.
    void clear_continuation();

private:
    std::optional<ResponsesContinuation> copy_continuation() const;
    std::optional<ResponsesContinuation> take_continuation();
    void store_continuation(std::optional<ResponsesContinuation> continuation);

    std::string model_;
    bool reasoning_summaries_;
    std::unique_ptr<HttpExchange> exchange_;
    // Held only to copy, replace or empty the slot, never during network activity or a callback.
    mutable std::mutex continuation_mutex_;
    std::optional<ResponsesContinuation> continuation_;
};

}  // namespace morvane::ai
