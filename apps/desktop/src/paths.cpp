#include "paths.hpp"

#include "morvane/settings/folders.hpp"

namespace morvane::desktop::paths {

// The storage layout composes the same folder for its default cache root: one rule serves both.
std::filesystem::path app_data_dir() { return settings::app_data_dir(); }

}  // namespace morvane::desktop::paths
