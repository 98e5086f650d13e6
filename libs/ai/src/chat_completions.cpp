#include "morvane/ai/chat_completions.hpp"

#include <algorithm>
#include <cctype>

#include "http_exchange.hpp"
#include "morvane/ai/provider_items.hpp"
#include "morvane/core/json_parse.hpp"
#include "morvane/core/unicode_space.hpp"

namespace morvane::ai {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kReasoningToolsHint =
    "\nThis reasoning model cannot call tools through Chat Completions. In Settings \u2192 AI provider, "
    "choose the Responses API protocol.";

Json user_element(std::string_view text, std::span<const AgentImage> images) {
    Json content = Json::array({Json{{"type", "text"}, {"text", text}}});
    for (const AgentImage& image : images) content.push_back(image_content_part(image));
    return Json{{"role", "user"}, {"content", std::move(content)}};
}

struct Slot {
    std::string id;
    std::string name;
    std::string arguments;
};

// What one call has read of the stream so far.
struct ChatStream {
    const CancelFlag& cancel;
    const DeltaSink& on_delta;
    std::string text;
    std::vector<Slot> slots;
    FinishReason finish = FinishReason::Other;
    bool saw_data = false;
    std::optional<ProviderError> failure;

    // False ends the reading: the stream's end, or a failure kept in `failure`.
    bool line(std::string_view line) {
        if (cancel.load()) {
            failure = ProviderError::cancelled();
            return false;
        }
        if (!line.starts_with("data:")) return true;
        saw_data = true;
        const std::string_view data = core::trim_unicode_space(line.substr(5));
        if (data == "[DONE]") return false;
        auto chunk = core::json::parse(data);
        if (!chunk) {
            failure = ProviderError::protocol("bad SSE chunk: " + chunk.error().message() + ": " + std::string(data));
            return false;
        }
        return apply(*chunk);
    }

    bool apply(const Json& chunk) {
        if (!chunk.is_object()) return true;
        const auto choices = chunk.find("choices");
        if (choices == chunk.end() || !choices->is_array() || choices->empty()) return true;
        const Json& c = choices->front();
        if (!c.is_object()) return true;
        if (const auto reason = c.find("finish_reason"); reason != c.end() && reason->is_string()) {
            const auto& r = reason->get_ref<const std::string&>();
            finish = r == "stop"         ? FinishReason::Stop
                     : r == "tool_calls" ? FinishReason::ToolCalls
                     : r == "length"     ? FinishReason::Length
                                         : FinishReason::Other;
        }
        const auto d = c.find("delta");
        if (d == c.end() || !d->is_object()) return true;
        if (const auto content = d->find("content"); content != d->end() && content->is_string()) {
            const auto& piece = content->get_ref<const std::string&>();
            if (!piece.empty()) {
                text += piece;
                on_delta(ProviderDelta{ProviderDelta::Kind::Text, piece});
            }
        }
        const auto calls = d->find("tool_calls");
        if (calls == d->end() || !calls->is_array()) return true;
        for (const Json& e : *calls) {
            if (!e.is_object()) continue;  // nothing of it can be appended
            std::uint64_t i = 0;
            if (const auto index = e.find("index"); index != e.end() && index->is_number_unsigned()) {
                i = index->get<std::uint64_t>();
            }
            if (i > kMaxToolCallIndex) {
                failure = ProviderError::protocol("tool call index " + std::to_string(i) + " is out of range");
                return false;
            }
            if (slots.size() <= i) slots.resize(i + 1);
            Slot& slot = slots[i];
            if (const auto id = e.find("id"); id != e.end() && id->is_string()) {
                slot.id += id->get_ref<const std::string&>();
            }
            const auto function = e.find("function");
            if (function == e.end() || !function->is_object()) continue;
            if (const auto name = function->find("name"); name != function->end() && name->is_string()) {
                slot.name += name->get_ref<const std::string&>();
            }
            if (const auto args = function->find("arguments"); args != function->end() && args->is_string()) {
                slot.arguments += args->get_ref<const std::string&>();
            }
        }
        return true;
    }

    std::expected<ProviderReply, ProviderError> reply() && {
        ProviderReply reply;
        reply.tool_calls.reserve(slots.size());
        for (Slot& slot : slots) {
            Json arguments = Json::object();
            if (!core::is_blank(slot.arguments)) {
                auto parsed = core::json::parse(slot.arguments);
                if (!parsed) {
                    return std::unexpected(ProviderError::protocol(
                        "tool call '" + slot.name + "' has unparseable arguments: " + parsed.error().message() + ": " +
                        slot.arguments));
                }
                arguments = *std::move(parsed);
            }
            reply.tool_calls.push_back(ToolCall{std::move(slot.id), std::move(slot.name), std::move(arguments)});
        }
        reply.text = std::move(text);
        reply.finish = finish == FinishReason::Other && !reply.tool_calls.empty() ? FinishReason::ToolCalls : finish;
        return reply;
    }
};

bool mentions_reasoning_and_tools(std::string body) {
    std::transform(body.begin(), body.end(), body.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const auto has = [&](std::string_view word) { return body.find(word) != std::string::npos; };
    return (has("reasoning_effort") || has("reasoning effort")) && (has("tool") || has("function"));
}

}  // namespace

Json chat_request_body(const ProviderRequest& request, std::string_view model) {
    Json messages = Json::array();
    const auto& all = request.messages;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (const auto* system = std::get_if<SystemMessage>(&all[i])) {
            messages.push_back(Json{{"role", "system"}, {"content", system->content}});
        } else if (const auto* user = std::get_if<UserMessage>(&all[i])) {
            if (user->images.empty()) {
                messages.push_back(Json{{"role", "user"}, {"content", user->content}});
            } else {
                messages.push_back(user_element(user->content, user->images));
            }
        } else if (const auto* assistant = std::get_if<AssistantMessage>(&all[i])) {
            Json element{{"role", "assistant"}, {"content", assistant->content}};
            if (!assistant->tool_calls.empty()) {
                Json calls = Json::array();
                for (const ToolCall& call : assistant->tool_calls) calls.push_back(chat_tool_call(call));
                element["tool_calls"] = std::move(calls);
            }
            messages.push_back(std::move(element));
        } else {
            // A run of results, then one user element carrying all their images.
            std::string groups;
            std::vector<AgentImage> images;
            for (; i < all.size() && std::holds_alternative<ToolResultMessage>(all[i]); ++i) {
                const auto& result = std::get<ToolResultMessage>(all[i]);
                messages.push_back(
                    Json{{"role", "tool"}, {"tool_call_id", result.call_id}, {"content", result.content}});
                if (result.images.empty()) continue;
                if (!groups.empty()) groups += "; ";
                groups += attachment_note(result.call_id, result.images);
                images.insert(images.end(), result.images.begin(), result.images.end());
            }
            --i;
            if (!images.empty()) messages.push_back(user_element("[tool attachments: " + groups + "]", images));
        }
    }
    Json body{{"model", model}, {"messages", std::move(messages)}, {"stream", true}};
    if (!request.tools.empty()) {
        Json tools = Json::array();
        for (const ToolSpec& tool : request.tools) tools.push_back(chat_tool(tool));
        body["tools"] = std::move(tools);
    }
    return body;
}

ChatCompletionsProvider::ChatCompletionsProvider(std::string_view base_url, std::string model,
                                                 std::optional<std::string> key)
    : model_(std::move(model)), exchange_(std::make_unique<HttpExchange>(base_url, std::move(key))) {}

ChatCompletionsProvider::~ChatCompletionsProvider() = default;

std::expected<ProviderReply, ProviderError> ChatCompletionsProvider::complete(const ProviderRequest& request,
                                                                              const CancelFlag& cancel,
                                                                              const DeltaSink& on_delta) {
    const std::string body = compact_json(chat_request_body(request, model_));
    ChatStream stream{cancel, on_delta};
    const auto sent = exchange_->post_lines("/chat/completions", body, HttpOptions{}, cancel,
                                            [&stream](std::string_view line) { return stream.line(line); });
    if (!sent) {
        if (auto* read = std::get_if<ReadFailure>(&sent.error())) {
            return std::unexpected(ProviderError::transport("stream read failed: " + read->text));
        }
        ProviderError error = std::get<ProviderError>(sent.error());
        if (error.kind() == ProviderError::Kind::Http && error.status() == 400 &&
            mentions_reasoning_and_tools(error.text())) {
            error = ProviderError::http(400, error.text() + std::string(kReasoningToolsHint));
        }
        return std::unexpected(std::move(error));
    }
    if (stream.failure) return std::unexpected(std::move(*stream.failure));
    if (!stream.saw_data) return std::unexpected(ProviderError::protocol("the reply held no event stream data"));
    return std::move(stream).reply();
}

std::expected<std::string, ProviderError> ChatCompletionsProvider::test_connection() {
    return models_status(exchange_->get_text("/models", 200));
}

}  // namespace morvane::ai
