#include "preview_worker/publish.hpp"

#include <sys/stat.h>

namespace morvane::desktop::publish {
namespace {

bool is_present(const std::string& path) {
    // A NUL inside the text would make the system see a shorter, possibly existing, path.
    if (path.find('\0') != std::string::npos) {
        return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

MissingMedia collect_missing_media(const models::Project& project) {
    MissingMedia missing;
    for (const auto& [id, source] : project.media_pool) {
        if (!is_present(source.path)) {
            missing.insert(id);
        }
    }
    return missing;
}

}  // namespace morvane::desktop::publish
