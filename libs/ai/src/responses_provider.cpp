#include "morvane/ai/responses_provider.hpp"

#include <map>

#include "http_exchange.hpp"
#include "morvane/ai/provider_items.hpp"
#include "morvane/ai/responses_events.hpp"
#include "morvane/core/unicode_space.hpp"

namespace morvane::ai {
namespace {

using Json = nlohmann::json;

// The tool outputs answering the calls in `call_ids`, from the messages after the assistant's.
void append_replayed_outputs(std::span<const AgentMessage> messages, const ResponsesContinuation& c,
                             std::vector<Json>& out) {
    for (std::size_t i = c.assistant_index + 1; i < messages.size(); ++i) {
        const auto* result = std::get_if<ToolResultMessage>(&messages[i]);
        if (result != nullptr && c.call_ids.contains(result->call_id)) out.push_back(tool_result_input(*result));
    }
}

std::vector<Json> input_for(std::span<const AgentMessage> messages,
                            const std::optional<ResponsesContinuation>& continuation) {
    if (!continuation || !continuation->applies(messages)) return responses_input_items(messages);
    std::vector<Json> input = responses_input_items(messages.first(continuation->prefix_len));
    input.insert(input.end(), continuation->items.begin(), continuation->items.end());
    append_replayed_outputs(messages, *continuation, input);
    return input;
}

// What one call has read of the event stream so far.
struct ResponsesStream {
    const CancelFlag& cancel;
    const DeltaSink& on_delta;
    std::string text;
    std::string reasoning;
    std::map<std::uint64_t, Json> items;  // by output index
    std::optional<ResponseEnvelope> terminal;
    bool incomplete = false;
    std::optional<ProviderError> failure;

    bool fail(ProviderError error) {
        failure = std::move(error);
        return false;
    }

    // The item an arguments event addresses; one that is not an object starts over as a call.
    Json& call_item(std::uint64_t index) {
        Json& item = items[index];
        if (!item.is_object()) item = Json{{"type", "function_call"}};
        return item;
    }

    bool line(std::string_view line) {
        if (cancel.load()) return fail(ProviderError::cancelled());
        if (!line.starts_with("data:")) return true;
        const std::string_view data = core::trim_unicode_space(line.substr(5));
        if (data.empty()) return true;
        if (data == "[DONE]") return false;
        auto event = read_responses_event(data);
        if (!event)
            return fail(
                ProviderError::protocol("bad Responses SSE event: " + event.error() + ": " + std::string(data)));
        using E = ResponsesEvent;
        return std::visit(
            [this](auto& e) -> bool {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, E::OutputTextDelta>) {
                    if (!e.delta.empty()) {
                        text += e.delta;
                        on_delta(ProviderDelta{ProviderDelta::Kind::Text, e.delta});
                    }
                } else if constexpr (std::is_same_v<T, E::ReasoningSummaryTextDelta>) {
                    if (!e.delta.empty()) {
                        reasoning += e.delta;
                        on_delta(ProviderDelta{ProviderDelta::Kind::Reasoning, e.delta});
                    }
                } else if constexpr (std::is_same_v<T, E::OutputItemAdded> || std::is_same_v<T, E::OutputItemDone>) {
                    items[e.output_index] = std::move(e.item);
                } else if constexpr (std::is_same_v<T, E::FunctionCallArgumentsDelta>) {
                    Json& item = call_item(e.output_index);
                    const auto previous = item.find("arguments");
                    if (previous != item.end() && previous->is_string()) {
                        previous->get_ref<std::string&>() += e.delta;
                    } else {
                        item["arguments"] = std::move(e.delta);
                    }
                } else if constexpr (std::is_same_v<T, E::FunctionCallArgumentsDone>) {
                    call_item(e.output_index)["arguments"] = std::move(e.arguments);
                } else if constexpr (std::is_same_v<T, E::Completed> || std::is_same_v<T, E::Incomplete>) {
                    terminal = std::move(e.response);
                    incomplete = std::is_same_v<T, E::Incomplete>;
                    return false;
                } else if constexpr (std::is_same_v<T, E::Failed>) {
                    return fail(ProviderError::protocol("Responses request failed: " + e.response.error_message()));
                } else if constexpr (std::is_same_v<T, E::Error>) {
                    return fail(ProviderError::protocol("Responses stream error: " + e.message));
                }
                return true;
            },
            event->value);
    }
};

}  // namespace

bool ResponsesContinuation::applies(std::span<const AgentMessage> messages) const {
    if (assistant_index >= messages.size()) return false;
    const auto* assistant = std::get_if<AssistantMessage>(&messages[assistant_index]);
    if (assistant == nullptr) return false;
    std::set<std::string> ids;
    for (const ToolCall& call : assistant->tool_calls) ids.insert(call.id);
    if (ids != call_ids) return false;
    std::set<std::string> answered;
    for (std::size_t i = assistant_index + 1; i < messages.size(); ++i) {
        if (const auto* result = std::get_if<ToolResultMessage>(&messages[i])) answered.insert(result->call_id);
    }
    return std::includes(answered.begin(), answered.end(), call_ids.begin(), call_ids.end());
}

Json input_image_part(const AgentImage& image) {
    return Json{{"type", "input_image"}, {"image_url", image_data_url(image)}, {"detail", "auto"}};
}

Json tool_result_input(const ToolResultMessage& result) {
    Json item{{"type", "function_call_output"}, {"call_id", result.call_id}};
    if (result.images.empty()) {
        item["output"] = result.content;
        return item;
    }
    Json output = Json::array({Json{
        {"type", "input_text"}, {"text", result.content + "\n[attachments: " + image_labels(result.images) + "]"}}});
    for (const AgentImage& image : result.images) output.push_back(input_image_part(image));
    item["output"] = std::move(output);
    return item;
}

std::vector<Json> responses_input_items(std::span<const AgentMessage> messages) {
    std::vector<Json> items;
    for (const AgentMessage& message : messages) {
        if (const auto* user = std::get_if<UserMessage>(&message)) {
            Json content = Json::array({Json{{"type", "input_text"}, {"text", user->content}}});
            for (const AgentImage& image : user->images) content.push_back(input_image_part(image));
            items.push_back(Json{{"role", "user"}, {"content", std::move(content)}});
        } else if (const auto* assistant = std::get_if<AssistantMessage>(&message)) {
            if (!assistant->content.empty()) {
                items.push_back(
                    Json{{"role", "assistant"},
                         {"content", Json::array({Json{{"type", "output_text"}, {"text", assistant->content}}})}});
            }
            for (const ToolCall& call : assistant->tool_calls) items.push_back(function_call_item(call));
        } else if (const auto* result = std::get_if<ToolResultMessage>(&message)) {
            items.push_back(tool_result_input(*result));
        }
    }
    return items;
}

Json responses_request_body(const ProviderRequest& request, std::string_view model, bool reasoning_summaries,
                            const std::optional<ResponsesContinuation>& continuation) {
    std::string instructions;
    for (const AgentMessage& message : request.messages) {
        const auto* system = std::get_if<SystemMessage>(&message);
        if (system == nullptr) continue;
        if (!instructions.empty()) instructions += "\n\n";
        instructions += system->content;
    }
    Json body{{"model", model},
              {"stream", true},
              {"store", false},
              {"instructions", std::move(instructions)},
              {"input", input_for(request.messages, continuation)},
              {"include", Json::array({"reasoning.encrypted_content"})}};
    if (!request.tools.empty()) {
        Json tools = Json::array();
        for (const ToolSpec& tool : request.tools) tools.push_back(responses_tool(tool));
        body["tools"] = std::move(tools);
    }
    if (reasoning_summaries) body["reasoning"] = Json{{"summary", "auto"}};
    return body;
}

ResponsesProvider::ResponsesProvider(std::string_view base_url, std::string model, std::optional<std::string> key,
                                     bool reasoning_summaries)
    : model_(std::move(model)),
      reasoning_summaries_(reasoning_summaries),
      exchange_(std::make_unique<HttpExchange>(base_url, std::move(key))) {}

ResponsesProvider::~ResponsesProvider() = default;

std::optional<ResponsesContinuation> ResponsesProvider::copy_continuation() const {
    std::lock_guard lock(continuation_mutex_);
    return continuation_;
}

std::optional<ResponsesContinuation> ResponsesProvider::take_continuation() {
    std::lock_guard lock(continuation_mutex_);
    return std::exchange(continuation_, std::nullopt);
}

void ResponsesProvider::store_continuation(std::optional<ResponsesContinuation> continuation) {
    std::lock_guard lock(continuation_mutex_);
    continuation_ = std::move(continuation);
}

void ResponsesProvider::clear_continuation() { store_continuation(std::nullopt); }

std::expected<ProviderReply, ProviderError> ResponsesProvider::complete(const ProviderRequest& request,
                                                                        const CancelFlag& cancel,
                                                                        const DeltaSink& on_delta) {
    const auto failed = [this](ProviderError error) {
        clear_continuation();
        return std::unexpected(std::move(error));
    };
    const std::string body =
        compact_json(responses_request_body(request, model_, reasoning_summaries_, copy_continuation()));
    ResponsesStream stream{cancel, on_delta};
    const auto sent = exchange_->post_lines("/responses", body, HttpOptions{.accept_event_stream = true}, cancel,
                                            [&stream](std::string_view line) { return stream.line(line); });
    if (!sent) {
        if (auto* read = std::get_if<ReadFailure>(&sent.error())) {
            return failed(ProviderError::transport("Responses stream read failed: " + read->text));
        }
        return failed(std::get<ProviderError>(sent.error()));
    }
    if (stream.failure) return failed(std::move(*stream.failure));
    if (cancel.load()) return failed(ProviderError::cancelled());
    if (!stream.terminal) return failed(ProviderError::protocol("Responses stream ended without a terminal event"));

    ResponseEnvelope& envelope = *stream.terminal;
    bool truncated = false;
    if (stream.incomplete) {
        const std::string reason = envelope.incomplete_details ? envelope.incomplete_details->reason : "unknown";
        if (reason != "max_output_tokens" && reason != "max_tokens") {
            return failed(ProviderError::protocol("Responses request was incomplete: " + reason));
        }
        truncated = true;
    }
    std::vector<Json> output = std::move(envelope.output);
    if (output.empty()) {
        for (auto& [index, item] : stream.items) output.push_back(std::move(item));
    }

    ProviderReply reply;
    reply.text = std::move(stream.text);
    if (reply.text.empty()) {
        reply.text = output_text(output);
        if (!reply.text.empty()) on_delta(ProviderDelta{ProviderDelta::Kind::Text, reply.text});
    }
    reply.reasoning = std::move(stream.reasoning);
    if (reply.reasoning.empty()) {
        reply.reasoning = output_reasoning_summary(output);
        if (!reply.reasoning.empty()) on_delta(ProviderDelta{ProviderDelta::Kind::Reasoning, reply.reasoning});
    }
    if (!truncated) {
        auto calls = output_tool_calls(output);
        if (!calls) return failed(std::move(calls.error()));
        reply.tool_calls = std::move(*calls);
    }
    reply.finish = !reply.tool_calls.empty() ? FinishReason::ToolCalls
                   : truncated               ? FinishReason::Length
                                             : FinishReason::Stop;

    if (reply.finish != FinishReason::ToolCalls) {
        clear_continuation();
        return reply;
    }
    const std::span<const AgentMessage> messages = request.messages;
    ResponsesContinuation next;
    std::optional<ResponsesContinuation> old = take_continuation();
    if (old && old->applies(messages)) {
        next.prefix_len = old->prefix_len;
        next.items = std::move(old->items);
        append_replayed_outputs(messages, *old, next.items);
    } else {
        next.prefix_len = messages.size();
    }
    next.items.insert(next.items.end(), std::make_move_iterator(output.begin()), std::make_move_iterator(output.end()));
    for (const ToolCall& call : reply.tool_calls) next.call_ids.insert(call.id);
    next.assistant_index = messages.size();
    store_continuation(std::move(next));
    return reply;
}

std::expected<std::string, ProviderError> ResponsesProvider::test_connection() {
    return models_status(exchange_->get_text("/models", 200));
}

}  // namespace morvane::ai
