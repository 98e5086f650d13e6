#include "import/media_file.hpp"

#include <system_error>

#include "morvane/engine/import.hpp"

namespace morvane::engine {

std::expected<models::MediaSource, EngineError> probe_media_file(const std::filesystem::path& path) {
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    if (error) {
        return std::unexpected(EngineError::io(error));
    }
    return probe_media_source(resolved.string());
}

}  // namespace morvane::engine
