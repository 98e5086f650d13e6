// The few JSON shapes both protocols need in their own forms: tools offered, tool calls of
// earlier turns, image parts and attachment notes going out; tool calls, text and reasoning
// summaries read back from a reply's output items.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "morvane/ai/model_provider.hpp"

namespace morvane::ai {

// Compact text, object members in ascending key order.
std::string compact_json(const nlohmann::json& value);

// "data:<media type>;base64,<bytes>"; the bytes are not inspected.
std::string image_data_url(const AgentImage& image);
// The images' labels joined by ", ".
std::string image_labels(std::span<const AgentImage> images);

// {"image_url":{"url":<data URL>},"type":"image_url"}.
nlohmann::json image_content_part(const AgentImage& image);

nlohmann::json chat_tool(const ToolSpec& tool);
nlohmann::json responses_tool(const ToolSpec& tool);
nlohmann::json chat_tool_call(const ToolCall& call);
nlohmann::json function_call_item(const ToolCall& call);
// "<call id>: <label>, <label>".
std::string attachment_note(std::string_view call_id, std::span<const AgentImage> images);

// Readers of a Responses reply's output items, taken as they come.
std::expected<std::vector<ToolCall>, ProviderError> output_tool_calls(std::span<const nlohmann::json> items);
std::string output_text(std::span<const nlohmann::json> items);
std::string output_reasoning_summary(std::span<const nlohmann::json> items);

}  // namespace morvane::ai
