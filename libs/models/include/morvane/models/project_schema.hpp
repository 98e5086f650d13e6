// The schema record that heads every project and template file: version, kind and extensions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::models {

struct ProjectSchema {
    std::uint32_t version = 0;
    std::string kind;
    std::vector<std::string> extensions;

    // Version 2, kind "morvane.project", no extensions: what new projects get.
    static ProjectSchema current();

    bool operator==(const ProjectSchema&) const = default;
};

// The diagnostic record form:
// ProjectSchema { version: 2, kind: "morvane.project", extensions: [] }
std::string to_string(const ProjectSchema& schema);

}  // namespace morvane::models
