#include "morvane/ai/provider_items.hpp"

#include "morvane/core/base64.hpp"
#include "morvane/core/json_parse.hpp"
#include "morvane/core/unicode_space.hpp"

namespace morvane::ai {
namespace {

using Json = nlohmann::json;

// The member when `value` is an object holding a string there; null otherwise.
const std::string* string_member(const Json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(key);
    return it != value.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

const Json* array_member(const Json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(key);
    return it != value.end() && it->is_array() ? &*it : nullptr;
}

bool has_type(const Json& item, std::string_view type) {
    const std::string* t = string_member(item, "type");
    return t != nullptr && *t == type;
}

}  // namespace

std::string compact_json(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string image_data_url(const AgentImage& image) {
    std::string url = "data:" + image.media_type + ";base64,";
    if (image.data) url += core::base64_encode(*image.data);
    return url;
}

std::string image_labels(std::span<const AgentImage> images) {
    std::string labels;
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (i > 0) labels += ", ";
        labels += images[i].label;
    }
    return labels;
}

Json image_content_part(const AgentImage& image) {
    return Json{{"type", "image_url"}, {"image_url", Json{{"url", image_data_url(image)}}}};
}

Json chat_tool(const ToolSpec& tool) {
    return Json{
        {"type", "function"},
        {"function", Json{{"name", tool.name}, {"description", tool.description}, {"parameters", tool.parameters}}}};
}

Json responses_tool(const ToolSpec& tool) {
    return Json{{"type", "function"},
                {"name", tool.name},
                {"description", tool.description},
                {"parameters", tool.parameters},
                {"strict", false}};
}

Json chat_tool_call(const ToolCall& call) {
    return Json{{"id", call.id},
                {"type", "function"},
                {"function", Json{{"name", call.name}, {"arguments", compact_json(call.arguments)}}}};
}

Json function_call_item(const ToolCall& call) {
    return Json{{"type", "function_call"},
                {"call_id", call.id},
                {"name", call.name},
                {"arguments", compact_json(call.arguments)}};
}

std::string attachment_note(std::string_view call_id, std::span<const AgentImage> images) {
    return std::string(call_id) + ": " + image_labels(images);
}

std::expected<std::vector<ToolCall>, ProviderError> output_tool_calls(std::span<const Json> items) {
    std::vector<ToolCall> calls;
    for (const Json& item : items) {
        if (!has_type(item, "function_call")) continue;
        const std::string* id = string_member(item, "call_id");
        if (id == nullptr) id = string_member(item, "id");
        if (id == nullptr || id->empty()) {
            return std::unexpected(ProviderError::protocol("Responses function call is missing call_id"));
        }
        const std::string* name = string_member(item, "name");
        if (name == nullptr || name->empty()) {
            return std::unexpected(ProviderError::protocol("Responses function call " + *id + " is missing a name"));
        }
        const std::string* text = string_member(item, "arguments");
        Json arguments = Json::object();
        if (text != nullptr && !core::is_blank(*text)) {
            auto parsed = core::json::parse(*text);
            if (!parsed) {
                return std::unexpected(
                    ProviderError::protocol("Responses function call '" + *name +
                                            "' has unparseable arguments: " + parsed.error().message() + ": " + *text));
            }
            arguments = *std::move(parsed);
        }
        calls.push_back(ToolCall{*id, *name, std::move(arguments)});
    }
    return calls;
}

std::string output_text(std::span<const Json> items) {
    std::string text;
    for (const Json& item : items) {
        if (!has_type(item, "message")) continue;
        const Json* content = array_member(item, "content");
        if (content == nullptr) continue;
        for (const Json& part : *content) {
            if (!has_type(part, "output_text")) continue;
            if (const std::string* t = string_member(part, "text")) text += *t;
        }
    }
    return text;
}

std::string output_reasoning_summary(std::span<const Json> items) {
    std::string text;
    for (const Json& item : items) {
        if (!has_type(item, "reasoning")) continue;
        const Json* summary = array_member(item, "summary");
        if (summary == nullptr) continue;
        for (const Json& part : *summary) {
            if (const std::string* t = string_member(part, "text")) text += *t;
        }
    }
    return text;
}

}  // namespace morvane::ai
