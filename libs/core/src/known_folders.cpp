#include "morvane/core/known_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace morvane::core {
namespace {

std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> home_dir() {
    if (auto home = absolute_env("HOME")) {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return std::filesystem::path(result->pw_dir);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> roaming_app_data_dir() {
    if (auto data = absolute_env("XDG_DATA_HOME")) {
        return data;
    }
    if (auto home = home_dir()) {
        return *home / ".local" / "share";
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> videos_dir() {
    if (auto videos = absolute_env("XDG_VIDEOS_DIR")) {
        return videos;
    }
    if (auto home = home_dir()) {
        return *home / "Videos";
    }
    return std::nullopt;
}

std::filesystem::path temp_dir() {
    if (auto tmp = absolute_env("TMPDIR")) {
        return *tmp;
    }
    return "/tmp";
}

std::filesystem::path app_data_dir() {
    if (auto data = roaming_app_data_dir()) {
        return *data / "Morvane";
    }
    return home_dir().value_or(temp_dir()) / "Morvane";
}

}  // namespace morvane::core
