#include "morvane/core/json_read.hpp"

#include <cmath>

#include "morvane/core/json_writer.hpp"

namespace morvane::core::json {

namespace {

std::string joined(std::string_view a, std::string_view b, std::string_view c, std::string_view d = {}) {
    std::string text;
    text.reserve(a.size() + b.size() + c.size() + d.size());
    text += a;
    text += b;
    text += c;
    text += d;
    return text;
}

std::string backquoted(std::string_view name) { return joined("`", name, "`"); }

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`": what an unknown name could have been.
std::string names_list(std::span<const std::string_view> names) {
    if (names.size() == 1) return backquoted(names[0]);
    if (names.size() == 2) return joined(backquoted(names[0]), " or ", backquoted(names[1]));
    std::string list = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += ", ";
        list += backquoted(names[i]);
    }
    return list;
}

}  // namespace

std::string quote_for_message(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\u{";
                    if (byte >= 0x10) out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                    out += '}';
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

ReadError ReadError::missing_field(std::string_view key) {
    return ReadError(Kind::MissingField, joined("missing field `", key, "`"));
}

ReadError ReadError::duplicate_field(std::string_view key) {
    return ReadError(Kind::DuplicateField, joined("duplicate field `", key, "`"));
}

ReadError ReadError::invalid_type(std::string_view found, std::string_view expected) {
    return ReadError(Kind::InvalidType, joined("invalid type: ", found, ", expected ", expected));
}

ReadError ReadError::invalid_value(std::string_view found, std::string_view expected) {
    return ReadError(Kind::InvalidValue, joined("invalid value: ", found, ", expected ", expected));
}

ReadError ReadError::invalid_length(std::size_t length, std::string_view expected) {
    return ReadError(Kind::InvalidLength, joined("invalid length ", std::to_string(length), ", expected ", expected));
}

ReadError ReadError::unknown_field(std::string_view key, std::span<const std::string_view> keys) {
    return ReadError(Kind::UnknownField, joined("unknown field `", key, "`, expected ", names_list(keys)));
}

ReadError ReadError::unknown_variant(std::string_view name, std::span<const Variant> variants) {
    std::vector<std::string_view> names;
    names.reserve(variants.size());
    for (const Variant& variant : variants) names.push_back(variant.name);
    return ReadError(Kind::UnknownVariant, joined("unknown variant `", name, "`, expected ", names_list(names)));
}

ReadError ReadError::untagged(std::string_view type_name) {
    return ReadError(Kind::UntaggedMismatch, joined("data did not match any variant of untagged enum ", type_name, ""));
}

ReadError ReadError::float_out_of_range(std::string_view found) {
    return ReadError(Kind::FloatOutOfRange, joined("invalid value: ", found, ", expected a finite f32"));
}

ReadError ReadError::invalid_data(std::string text) { return ReadError(Kind::InvalidData, std::move(text)); }

std::string found_text(const Value& value) {
    switch (value.type()) {
        case Value::value_t::null: return "null";
        case Value::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Value::value_t::number_unsigned:
            return joined("integer `", std::to_string(value.get<std::uint64_t>()), "`");
        case Value::value_t::number_integer: return joined("integer `", std::to_string(value.get<std::int64_t>()), "`");
        case Value::value_t::number_float: {
            std::string number;
            append_f64(number, value.get<double>());
            return joined("floating point `", number, "`");
        }
        case Value::value_t::string: return "string " + quote_for_message(value.get_ref<const std::string&>());
        case Value::value_t::array: return "sequence";
        case Value::value_t::object: return "map";
        default: return "unknown";
    }
}

std::string struct_with_elements(std::string_view type_name, std::size_t count) {
    return joined("struct ", type_name, " with ", std::to_string(count) + (count == 1 ? " element" : " elements"));
}

std::string array_of_length(std::size_t n) { return "an array of length " + std::to_string(n); }

Read<bool> read_bool(const Value& value) {
    if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
    return value.get<bool>();
}

Read<std::string> read_string(const Value& value) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
    return value.get_ref<const std::string&>();
}

Read<std::filesystem::path> read_path(const Value& value) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "path string"));
    return std::filesystem::path(value.get_ref<const std::string&>());
}

Read<double> read_f64(const Value& value) {
    if (!value.is_number()) return std::unexpected(invalid_type(value, "f64"));
    return value.get<double>();
}

Read<float> read_f32(const Value& value) {
    if (!value.is_number()) return std::unexpected(invalid_type(value, "f32"));
    const auto narrowed = static_cast<float>(value.get<double>());
    if (std::isinf(narrowed)) return std::unexpected(ReadError::float_out_of_range(found_text(value)));
    return narrowed;
}

Read<std::uint64_t> read_unsigned(const Value& value, std::uint64_t max, std::string_view name) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > max) return std::unexpected(invalid_value(value, name));
        return n;
    }
    if (value.is_number_integer()) return std::unexpected(invalid_value(value, name));  // negative
    return std::unexpected(invalid_type(value, name));
}

Read<std::int64_t> read_signed(const Value& value, std::int64_t min, std::int64_t max, std::string_view name) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(max)) return std::unexpected(invalid_value(value, name));
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n < min) return std::unexpected(invalid_value(value, name));
        return n;
    }
    return std::unexpected(invalid_type(value, name));
}

Read<VariantChoice> read_variant(const Value& value, std::span<const Variant> variants) {
    const auto find = [&](const std::string& name) -> Read<std::size_t> {
        for (std::size_t i = 0; i < variants.size(); ++i) {
            if (variants[i].name == name) return i;
        }
        return std::unexpected(ReadError::unknown_variant(name, variants));
    };
    if (value.is_string()) {
        const auto index = find(value.get_ref<const std::string&>());
        if (!index) return std::unexpected(index.error());
        switch (variants[*index].data) {
            case Variant::Data::Unit: return VariantChoice{*index, nullptr};
            case Variant::Data::Struct:
                return std::unexpected(ReadError::invalid_type("unit variant", "struct variant"));
            case Variant::Data::Newtype:
                return std::unexpected(ReadError::invalid_type("unit variant", "newtype variant"));
        }
    }
    if (value.is_object()) {
        if (value.size() != 1) return std::unexpected(ReadError::invalid_value("map", "map with a single key"));
        const auto entry = value.begin();
        const auto index = find(entry.key());
        if (!index) return std::unexpected(index.error());
        const Value& data = entry.value();
        switch (variants[*index].data) {
            case Variant::Data::Unit:
                if (!data.is_null()) return std::unexpected(invalid_type(data, "unit"));
                return VariantChoice{*index, nullptr};
            case Variant::Data::Struct:
                if (!data.is_object()) return std::unexpected(invalid_type(data, "struct variant"));
                return VariantChoice{*index, &data};
            case Variant::Data::Newtype: return VariantChoice{*index, &data};
        }
    }
    return std::unexpected(invalid_type(value, "string or map"));
}

}  // namespace morvane::core::json
