// The records that cross between the agent and a protocol client, and the one call the agent
// makes: a model turn, streamed, answered by text and whole tool calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "morvane/ai/provider_error.hpp"
#include "morvane/ai/tool_spec.hpp"

namespace morvane::ai {

using ImageBytes = std::vector<std::uint8_t>;

// Copying an image copies the reference, never the bytes.
struct AgentImage {
    std::string media_type;
    std::string label;
    std::shared_ptr<const ImageBytes> data;
};

struct ToolCall {
    std::string id;
    std::string name;
    nlohmann::json arguments;  // written back as compact JSON text

    bool operator==(const ToolCall&) const = default;
};

struct SystemMessage {
    std::string content;
};
struct UserMessage {
    std::string content;
    std::vector<AgentImage> images;
};
struct AssistantMessage {
    std::string content;
    std::vector<ToolCall> tool_calls;
};
struct ToolResultMessage {
    std::string call_id;
    std::string content;
    std::vector<AgentImage> images;
};
using AgentMessage = std::variant<SystemMessage, UserMessage, AssistantMessage, ToolResultMessage>;

struct ProviderRequest {
    std::vector<AgentMessage> messages;
    std::vector<ToolSpec> tools;
};

enum class FinishReason { Stop, ToolCalls, Length, Other };

struct ProviderReply {
    std::string text;
    std::string reasoning;
    std::vector<ToolCall> tool_calls;
    FinishReason finish = FinishReason::Other;
};

// Lent for the duration of the callback only.
struct ProviderDelta {
    enum class Kind { Text, Reasoning };
    Kind kind;
    std::string_view text;
};

using DeltaSink = std::function<void(const ProviderDelta&)>;
using CancelFlag = std::atomic<bool>;

class ModelProvider {
public:
    virtual ~ModelProvider() = default;

    // One model turn. Blocks until the reply is whole, a failure is final or `cancel` is seen
    // set; `on_delta` runs on the calling thread, in stream order, never after the return.
    // The assistant's run thread.
    virtual std::expected<ProviderReply, ProviderError> complete(const ProviderRequest& request,
                                                                 const CancelFlag& cancel,
                                                                 const DeltaSink& on_delta) = 0;
};

}  // namespace morvane::ai
