// The value tree parsed JSON text becomes, named without the JSON library's full header: headers
// that only pass a tree along include this one and stay cheap to compile.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace morvane::core::json {

using Value = nlohmann::json;

}  // namespace morvane::core::json
