// Template bundles: one tar archive with a manifest "bundle.json", the template file
// "template.morvanet" and the template's media under "media", as the catalog downloads them.
// Installing one is all or nothing: the destination folder is either the complete installed
// bundle afterwards or exactly what it was before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "morvane/models/error.hpp"
#include "morvane/models/template.hpp"

namespace morvane::models {

struct BundleManifest {
    std::uint32_t format_version = 0;  // layout version of the bundle
    std::string name;
    std::uint32_t min_schema_version = 0;  // the lowest template schema a reader must support
    bool operator==(const BundleManifest&) const = default;
};

namespace templates {

// The newest bundle layout and template schema this build reads.
inline constexpr std::uint32_t kBundleFormatVersion = 1;
inline constexpr std::uint32_t kSupportedSchemaVersion = 2;

// A manifest is downloaded input held in memory whole, so it is capped.
inline constexpr std::size_t kMaxManifestBytes = std::size_t{1} << 20;

// The manifest of the bundle at `bundle`: the first entry named "bundle.json". Only reads the
// bundle. Every failure is an invalid project file.
std::expected<BundleManifest, ModelError> read_bundle_manifest(const std::filesystem::path& bundle);

// Installs the bundle into `destination` and returns its template, relative media paths made
// absolute under the destination. In order: the manifest and its versions are checked, every
// entry path is checked, the entries are extracted into a hidden folder beside the destination
// (regular files and folders only; links and devices create nothing), the template is loaded
// from there, its media paths are resolved (a path that leaves the bundle's folder is refused),
// the template file is rewritten, and only then the folder takes the destination's place. A
// failure at any step leaves the destination as it was. Blocks the calling worker thread.
std::expected<Template, ModelError> import_bundle(const std::filesystem::path& bundle,
                                                  const std::filesystem::path& destination);

}  // namespace templates

}  // namespace morvane::models
