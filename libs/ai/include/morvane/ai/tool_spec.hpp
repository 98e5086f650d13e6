// One tool offered to the model: its name, what it does, and the JSON Schema of its arguments.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace morvane::ai {

struct ToolSpec {
    std::string name;
    std::string description;
    nlohmann::json parameters;  // always an object
    bool operator==(const ToolSpec&) const = default;
};

}  // namespace morvane::ai
