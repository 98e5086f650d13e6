// Writes the edit tool catalogue as one JSON array of {name, description, parameters}, so that
// tools outside the program can check the schemas the model is shown.
#include <cstdio>

#include "morvane/ai/wire_command.hpp"

int main() {
    morvane::ai::Schema catalogue = morvane::ai::Schema::array();
    for (const morvane::ai::ToolSpec& spec : morvane::ai::edit_tool_specs()) {
        catalogue.push_back({{"name", spec.name}, {"description", spec.description}, {"parameters", spec.parameters}});
    }
    const morvane::ai::ToolSpec describe = morvane::ai::describe_project_spec();
    catalogue.push_back(
        {{"name", describe.name}, {"description", describe.description}, {"parameters", describe.parameters}});
    std::puts(catalogue.dump().c_str());
    return 0;
}
