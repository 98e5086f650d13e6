// Where the service lives, and the texts a failed generation call shows the user. Every call
// reads the settings file afresh, so a change saved in the settings window counts at once.
#pragma once

#include <string>
#include <string_view>

#include "morvane/cloud/cloud_error.hpp"

namespace morvane::cloud {

inline constexpr std::string_view kBuiltInApiBase = "https://api.morvane.app";
inline constexpr std::string_view kBuiltInAuthBase = "https://morvane.app";

// `base_url` of the settings' account table, else a non-empty UTF-8 `MORVANE_API_BASE`, else the
// built-in address; returned exactly as found. Never fails.
std::string api_base_url();
// The same with `auth_base_url` and `MORVANE_AUTH_BASE`.
std::string auth_base_url();

}  // namespace morvane::cloud

namespace morvane::ai_media {

// What the user reads for a failed generation call: only an unexpected status's number shows.
std::string generation_error_text(cloud::CloudError error);

}  // namespace morvane::ai_media
