#include "morvane/cloud/addresses.hpp"

#include <cstdlib>

#include "morvane/core/utf8.hpp"
#include "morvane/settings/folders.hpp"
#include "morvane/settings/settings.hpp"

namespace morvane::cloud {
namespace {

std::string resolve(std::string settings::AccountSettings::*key, const char* variable, std::string_view built_in) {
    if (auto loaded = settings::Settings::load(settings::config_path()); loaded && !((*loaded).account.*key).empty()) {
        return std::move((*loaded).account.*key);
    }
    if (const char* value = std::getenv(variable); value && *value && core::is_valid_utf8(value)) return value;
    return std::string(built_in);
}

}  // namespace

std::string api_base_url() {
    return resolve(&settings::AccountSettings::base_url, "MORVANE_API_BASE", kBuiltInApiBase);
}

std::string auth_base_url() {
    return resolve(&settings::AccountSettings::auth_base_url, "MORVANE_AUTH_BASE", kBuiltInAuthBase);
}

}  // namespace morvane::cloud

namespace morvane::ai_media {

std::string generation_error_text(cloud::CloudError error) {
    using Kind = cloud::CloudError::Kind;
    switch (error.kind()) {
        case Kind::Network: return "Couldn't reach the generation service.";
        case Kind::Http:
            if (error.status() == 401) return "Session expired \u2014 sign in again.";
            if (error.status() == 402) return "Out of credits \u2014 buy a pack in Settings > Account.";
            return "The generation service said no (" + std::to_string(error.status()) + ").";
        case Kind::BadResponse:
        case Kind::Io:
        case Kind::Cancelled: break;
    }
    return "Generation failed \u2014 try again.";
}

}  // namespace morvane::ai_media
