#include "morvane/ai/wire_record.hpp"

#include <algorithm>
#include <charconv>

namespace morvane::ai {

std::string elements_in_sequence(std::size_t taken) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, taken).ptr;
    return std::string(digits, end).append(taken == 1 ? " element in sequence" : " elements in sequence");
}

Read<std::size_t> read_wire_variant(const Value& value, const WireEnum& description) {
    const auto index = [](core::json::VariantChoice choice) { return choice.index; };
    if (description.empty_map_is_unit && value.is_object() && value.size() == 1) {
        const auto entry = value.begin();
        if (entry.value().is_object() && entry.value().empty()) {
            // Only the name is left to check, which a bare name does.
            return core::json::map_read(core::json::read_variant(Value(entry.key()), description.variants), index);
        }
    }
    return core::json::map_read(core::json::read_variant(value, description.variants), index);
}

Schema integer_fragment(std::string_view format) {
    Schema schema{{"type", "integer"}, {"format", format}, {"minimum", 0}};
    if (format == "uint8") schema["maximum"] = 255;
    return schema;
}

Schema number_fragment(std::string_view format) { return Schema{{"type", "number"}, {"format", format}}; }

Schema list_fragment(Schema items, std::optional<std::size_t> min_items, std::optional<std::size_t> max_items) {
    Schema schema{{"type", "array"}, {"items", std::move(items)}};
    if (min_items) schema["minItems"] = *min_items;
    if (max_items) schema["maxItems"] = *max_items;
    return schema;
}

// Without variant texts the names form one string enum. With them each described variant is a
// const of its own, and the undescribed ones, if any, come first as one enum; the reading order
// stays the declared one either way.
Schema enum_fragment(const WireEnum& description) {
    const auto variant_text = [&](std::size_t i) {
        return description.variant_descriptions.empty() ? std::string_view{} : description.variant_descriptions[i];
    };
    Schema plain = Schema::array();
    Schema described = Schema::array();
    for (std::size_t i = 0; i < description.variants.size(); ++i) {
        const std::string_view name = description.variants[i].name;
        const std::string_view text = variant_text(i);
        if (text.empty()) {
            plain.push_back(name);
        } else {
            described.push_back(Schema{{"type", "string"}, {"const", name}, {"description", text}});
        }
    }
    Schema schema{{"description", description.description}};
    if (described.empty()) {
        schema["type"] = "string";
        schema["enum"] = std::move(plain);
        return schema;
    }
    Schema choices = Schema::array();
    if (!plain.empty()) choices.push_back(Schema{{"type", "string"}, {"enum", std::move(plain)}});
    for (Schema& choice : described) choices.push_back(std::move(choice));
    schema["oneOf"] = std::move(choices);
    return schema;
}

namespace {

bool admits_null(const Schema& schema) {
    if (!schema.is_object()) return false;
    const auto type = schema.find("type");
    if (type == schema.end()) return false;
    if (type->is_string()) return *type == "null";
    return type->is_array() && std::find(type->begin(), type->end(), Schema("null")) != type->end();
}

}  // namespace

Schema nullable(Schema schema) {
    if (schema.is_boolean()) return schema.get<bool>() ? schema : Schema{{"type", "null"}};
    if (schema.size() == 1 && schema.contains("anyOf")) {
        const Schema& choices = schema["anyOf"];
        if (std::any_of(choices.begin(), choices.end(), admits_null)) return schema;
    }
    for (const char* key : {"if", "allOf", "anyOf", "oneOf", "$ref"}) {
        if (schema.contains(key)) {
            return Schema{{"anyOf", Schema::array({std::move(schema), Schema{{"type", "null"}}})}};
        }
    }
    if (const auto type = schema.find("type"); type != schema.end()) {
        if (type->is_string() && *type != "null") {
            *type = Schema::array({*type, "null"});
        } else if (type->is_array() && !admits_null(schema)) {
            type->push_back("null");
        }
    }
    if (const auto constant = schema.find("const"); constant != schema.end() && !constant->is_null()) {
        schema["enum"] = Schema::array({*constant, nullptr});
        schema.erase("const");
    }
    if (const auto choices = schema.find("enum"); choices != schema.end() && choices->is_array()) {
        if (std::find(choices->begin(), choices->end(), Schema(nullptr)) == choices->end()) choices->push_back(nullptr);
    }
    return schema;
}

}  // namespace morvane::ai
