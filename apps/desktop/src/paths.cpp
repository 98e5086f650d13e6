#include "paths.hpp"

#include "morvane/core/known_folders.hpp"

namespace morvane::desktop::paths {

std::filesystem::path app_data_dir() {
    constexpr const char* kAppFolder = "Morvane";
    if (auto data = core::roaming_app_data_dir()) {
        return *data / kAppFolder;
    }
    if (auto home = core::home_dir()) {
        return *home / kAppFolder;
    }
    return core::temp_dir() / kAppFolder;
}

}  // namespace morvane::desktop::paths
