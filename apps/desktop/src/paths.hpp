// Where the application keeps its per-user working data (drafts, caches). The folder is only
// composed here; whoever stores something in it creates it.
#pragma once

#include <filesystem>

namespace morvane::desktop::paths {

// The data home joined with "Morvane"; without a data home the profile folder, and without a
// profile the temporary folder, joined with "Morvane". Never fails. Any thread.
std::filesystem::path app_data_dir();

}  // namespace morvane::desktop::paths
