#include "morvane/ai/responses_events.hpp"

#include <array>
#include <limits>

#include "morvane/ai/wire_record.hpp"
#include "morvane/core/json_parse.hpp"
#include "morvane/core/json_read.hpp"

namespace morvane::ai {
namespace {

using Json = nlohmann::json;
using core::json::ReadError;
template <class T>
using Read = std::expected<T, ReadError>;

// A parsed value whose objects keep every member in text order, repeats included.
struct Node {
    enum class Kind { Scalar, Object, Array };
    Kind kind = Kind::Scalar;
    Json scalar;
    std::vector<std::pair<std::string, Node>> members;
    std::vector<Node> elements;
};

// Builds the tree from the parser's events. The text was already accepted by the strict parser,
// so its depth is bounded and no event here fails.
class NodeBuilder {
public:
    Node root;

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool v) { return add(Json(v)); }
    bool number_integer(std::int64_t v) { return add(Json(v)); }
    bool number_unsigned(std::uint64_t v) { return add(Json(v)); }
    bool number_float(double v, const std::string&) { return add(Json(v)); }
    bool string(std::string& v) { return add(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Node::Kind::Object); }
    bool key(std::string& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Node::Kind::Array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    Node* place(Node node) {
        if (open_.empty()) {
            root = std::move(node);
            return &root;
        }
        Node& parent = *open_.back();
        if (parent.kind == Node::Kind::Object) {
            parent.members.emplace_back(std::move(key_), std::move(node));
            return &parent.members.back().second;
        }
        parent.elements.push_back(std::move(node));
        return &parent.elements.back();
    }
    bool add(Json value) {
        place(Node{Node::Kind::Scalar, std::move(value), {}, {}});
        return true;
    }
    // A container's own vectors do not move while it is open: its parent gains no other child.
    bool open(Node::Kind kind) {
        open_.push_back(place(Node{kind, {}, {}, {}}));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    std::vector<Node*> open_;
    std::string key_;
};

// The plain value, a repeated key keeping its last value.
Json to_value(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Scalar: return node.scalar;
        case Node::Kind::Object: {
            Json object = Json::object();
            for (const auto& [key, member] : node.members) object[key] = to_value(member);
            return object;
        }
        case Node::Kind::Array: {
            Json array = Json::array();
            for (const Node& element : node.elements) array.push_back(to_value(element));
            return array;
        }
    }
    return {};
}

std::string found(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Scalar: return core::json::found_text(node.scalar);
        case Node::Kind::Object: return core::json::found_text(Json::object());
        case Node::Kind::Array: return core::json::found_text(Json::array());
    }
    return {};
}

Read<std::string> read_text(const Node& node) {
    if (node.kind != Node::Kind::Scalar) return std::unexpected(ReadError::invalid_type(found(node), "a string"));
    return core::json::read_string(node.scalar);
}

Read<std::uint64_t> read_index(const Node& node) {
    if (node.kind != Node::Kind::Scalar) return std::unexpected(ReadError::invalid_type(found(node), "usize"));
    return core::json::read_unsigned(node.scalar, std::numeric_limits<std::uint64_t>::max(), "usize");
}

// A record of one optional text member (`ResponseApiError`, `IncompleteDetails`): an object, or
// an array of at most one element; absent gives the empty text.
Read<std::string> read_single_text(const Node& node, std::string_view member, std::string_view record) {
    std::optional<std::string> text;
    if (node.kind == Node::Kind::Object) {
        for (const auto& [key, value] : node.members) {
            if (key != member) continue;
            if (text) return std::unexpected(ReadError::duplicate_field(member));
            auto read = read_text(value);
            if (!read) return std::unexpected(std::move(read.error()));
            text = std::move(*read);
        }
    } else if (node.kind == Node::Kind::Array) {
        if (node.elements.size() > 1) {
            return std::unexpected(ReadError::invalid_length(node.elements.size(), elements_in_sequence(1)));
        }
        if (!node.elements.empty()) {
            auto read = read_text(node.elements[0]);
            if (!read) return std::unexpected(std::move(read.error()));
            text = std::move(*read);
        }
    } else {
        return std::unexpected(ReadError::invalid_type(found(node), record));
    }
    return text.value_or(std::string());
}

bool is_null(const Node& node) { return node.kind == Node::Kind::Scalar && node.scalar.is_null(); }

constexpr std::array<std::string_view, 3> kEnvelopeMembers = {"output", "error", "incomplete_details"};

// Reads one envelope member into place; `k` is its index in kEnvelopeMembers.
std::optional<ReadError> read_envelope_member(std::size_t k, const Node& value, ResponseEnvelope& envelope) {
    if (k == 0) {
        if (value.kind != Node::Kind::Array) return ReadError::invalid_type(found(value), "a sequence");
        envelope.output.clear();
        for (const Node& element : value.elements) envelope.output.push_back(to_value(element));
    } else if (!is_null(value)) {
        const bool is_error = k == 1;
        auto read = read_single_text(value, is_error ? "message" : "reason",
                                     is_error ? "struct ResponseApiError" : "struct IncompleteDetails");
        if (!read) return std::move(read.error());
        if (is_error) {
            envelope.error = ResponseApiError{std::move(*read)};
        } else {
            envelope.incomplete_details = IncompleteDetails{std::move(*read)};
        }
    }
    return std::nullopt;
}

Read<ResponseEnvelope> read_envelope(const Node& node) {
    ResponseEnvelope envelope;
    if (node.kind == Node::Kind::Object) {
        std::array<bool, 3> seen{};
        for (const auto& [key, value] : node.members) {
            for (std::size_t k = 0; k < kEnvelopeMembers.size(); ++k) {
                if (key != kEnvelopeMembers[k]) continue;
                if (seen[k]) return std::unexpected(ReadError::duplicate_field(key));
                seen[k] = true;
                if (auto failure = read_envelope_member(k, value, envelope))
                    return std::unexpected(std::move(*failure));
            }
        }
        return envelope;
    }
    if (node.kind == Node::Kind::Array) {
        if (node.elements.size() > kEnvelopeMembers.size()) {
            return std::unexpected(ReadError::invalid_length(node.elements.size(), elements_in_sequence(3)));
        }
        for (std::size_t k = 0; k < node.elements.size(); ++k) {
            if (auto failure = read_envelope_member(k, node.elements[k], envelope))
                return std::unexpected(std::move(*failure));
        }
        return envelope;
    }
    return std::unexpected(ReadError::invalid_type(found(node), "struct ResponseEnvelope"));
}

enum class Member { Delta, OutputIndex, Item, Arguments, Response, Message };

std::string_view member_name(Member m) {
    switch (m) {
        case Member::Delta: return "delta";
        case Member::OutputIndex: return "output_index";
        case Member::Item: return "item";
        case Member::Arguments: return "arguments";
        case Member::Response: return "response";
        case Member::Message: return "message";
    }
    return {};
}

struct VariantSpec {
    std::string_view tag;
    std::string_view name;  // "ResponsesEvent::OutputTextDelta"
    std::vector<Member> members;
};

const std::vector<VariantSpec>& variants() {
    static const std::vector<VariantSpec> table = {
        {"response.output_text.delta", "OutputTextDelta", {Member::Delta}},
        {"response.reasoning_summary_text.delta", "ReasoningSummaryTextDelta", {Member::Delta}},
        {"response.output_item.added", "OutputItemAdded", {Member::OutputIndex, Member::Item}},
        {"response.function_call_arguments.delta", "FunctionCallArgumentsDelta", {Member::OutputIndex, Member::Delta}},
        {"response.function_call_arguments.done",
         "FunctionCallArgumentsDone",
         {Member::OutputIndex, Member::Arguments}},
        {"response.output_item.done", "OutputItemDone", {Member::OutputIndex, Member::Item}},
        {"response.completed", "Completed", {Member::Response}},
        {"response.incomplete", "Incomplete", {Member::Response}},
        {"response.failed", "Failed", {Member::Response}},
        {"error", "Error", {Member::Message}},
    };
    return table;
}

// The members of one variant as they are read.
struct Gathered {
    std::optional<std::string> text;  // delta, arguments or message: a variant has one of them
    std::optional<std::uint64_t> output_index;
    std::optional<Json> item;
    std::optional<ResponseEnvelope> response;

    bool has(Member m) const {
        switch (m) {
            case Member::OutputIndex: return output_index.has_value();
            case Member::Item: return item.has_value();
            case Member::Response: return response.has_value();
            default: return text.has_value();
        }
    }
};

std::optional<ReadError> gather(Member m, const Node& value, Gathered& into) {
    switch (m) {
        case Member::OutputIndex: {
            auto read = read_index(value);
            if (!read) return std::move(read.error());
            into.output_index = *read;
            return std::nullopt;
        }
        case Member::Item: into.item = to_value(value); return std::nullopt;
        case Member::Response: {
            auto read = read_envelope(value);
            if (!read) return std::move(read.error());
            into.response = std::move(*read);
            return std::nullopt;
        }
        default: {
            auto read = read_text(value);
            if (!read) return std::move(read.error());
            into.text = std::move(*read);
            return std::nullopt;
        }
    }
}

ResponsesEvent build(std::size_t variant, Gathered g) {
    using E = ResponsesEvent;
    const std::uint64_t index = g.output_index.value_or(0);
    std::string text = std::move(g.text).value_or(std::string());
    switch (variant) {
        case 0: return {E::OutputTextDelta{std::move(text)}};
        case 1: return {E::ReasoningSummaryTextDelta{std::move(text)}};
        case 2: return {E::OutputItemAdded{index, std::move(*g.item)}};
        case 3: return {E::FunctionCallArgumentsDelta{index, std::move(text)}};
        case 4: return {E::FunctionCallArgumentsDone{index, std::move(text)}};
        case 5: return {E::OutputItemDone{index, std::move(*g.item)}};
        case 6: return {E::Completed{std::move(*g.response)}};
        case 7: return {E::Incomplete{std::move(*g.response)}};
        case 8: return {E::Failed{std::move(*g.response)}};
        case 9: return {E::Error{std::move(text)}};
        default: return {E::Other{}};
    }
}

std::size_t variant_of(std::string_view tag) {
    const auto& table = variants();
    for (std::size_t v = 0; v < table.size(); ++v) {
        if (table[v].tag == tag) return v;
    }
    return table.size();  // Other
}

Read<ResponsesEvent> read_event(const Node& node) {
    constexpr std::string_view kEvent = "internally tagged enum ResponsesEvent";
    const auto& table = variants();
    if (node.kind == Node::Kind::Object) {
        const Node* tag = nullptr;
        for (const auto& [key, value] : node.members) {
            if (key != "type") continue;
            if (tag != nullptr) return std::unexpected(ReadError::duplicate_field("type"));
            if (value.kind != Node::Kind::Scalar || !value.scalar.is_string()) {
                return std::unexpected(ReadError::invalid_type(found(value), texts::kVariantIdentifier));
            }
            tag = &value;
        }
        if (tag == nullptr) return std::unexpected(ReadError::missing_field("type"));
        const std::size_t v = variant_of(tag->scalar.get_ref<const std::string&>());
        if (v == table.size()) return ResponsesEvent{ResponsesEvent::Other{}};
        const VariantSpec& spec = table[v];
        Gathered g;
        for (const auto& [key, value] : node.members) {
            for (const Member m : spec.members) {
                if (key != member_name(m)) continue;
                if (g.has(m)) return std::unexpected(ReadError::duplicate_field(key));
                if (auto failure = gather(m, value, g)) return std::unexpected(std::move(*failure));
            }
        }
        for (const Member m : spec.members) {
            if (!g.has(m)) return std::unexpected(ReadError::missing_field(member_name(m)));
        }
        return build(v, std::move(g));
    }
    if (node.kind == Node::Kind::Array) {
        if (node.elements.empty()) return std::unexpected(ReadError::missing_field("type"));
        const Node& tag = node.elements[0];
        if (tag.kind != Node::Kind::Scalar || !tag.scalar.is_string()) {
            return std::unexpected(ReadError::invalid_type(found(tag), texts::kVariantIdentifier));
        }
        const std::size_t v = variant_of(tag.scalar.get_ref<const std::string&>());
        const std::size_t given = node.elements.size() - 1;
        const std::size_t wanted = v == table.size() ? 0 : table[v].members.size();
        Gathered g;
        for (std::size_t k = 0; k < std::min(given, wanted); ++k) {
            if (auto failure = gather(table[v].members[k], node.elements[k + 1], g))
                return std::unexpected(std::move(*failure));
        }
        if (given < wanted) {
            std::string expected = "struct variant ResponsesEvent::" + std::string(table[v].name) + " with " +
                                   std::to_string(wanted) + (wanted == 1 ? " element" : " elements");
            return std::unexpected(ReadError::invalid_length(given, expected));
        }
        if (given > wanted) return std::unexpected(ReadError::invalid_length(given, elements_in_sequence(wanted)));
        return build(v, std::move(g));
    }
    return std::unexpected(ReadError::invalid_type(found(node), kEvent));
}

}  // namespace

std::string ResponseEnvelope::error_message() const {
    if (error && !error->message.empty()) return error->message;
    return "unknown provider error";
}

std::expected<ResponsesEvent, std::string> read_responses_event(std::string_view text) {
    // The strict parser words every syntax error and bounds the nesting; the event pass then
    // sees the members in text order.
    if (auto checked = core::json::parse(text); !checked) return std::unexpected(checked.error().message());
    NodeBuilder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        return std::unexpected(std::string("the event could not be read"));
    }
    auto event = read_event(builder.root);
    if (!event) return std::unexpected(event.error().message());
    return std::move(*event);
}

}  // namespace morvane::ai
