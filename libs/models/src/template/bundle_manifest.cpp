#include <archive_entry.h>

#include "morvane/core/json_parse.hpp"
#include "morvane/core/json_record.hpp"
#include "morvane/models/template_bundle.hpp"
#include "template/bundle_archive.hpp"

namespace morvane::models::templates {
namespace {

namespace json = core::json;

const json::Field<BundleManifest> kManifestFields[] = {
    json::field<&BundleManifest::format_version>("format_version"),
    json::field<&BundleManifest::name>("name"),
    json::field<&BundleManifest::min_schema_version>("min_schema_version"),
};
const json::Record<BundleManifest> kManifest{"BundleManifest", kManifestFields};

ModelError invalid(std::string text) { return ModelError::InvalidProjectFile{std::move(text)}; }

ModelError bad_manifest(std::string_view why) { return invalid("bad bundle manifest: " + std::string(why)); }

std::expected<BundleManifest, ModelError> parse_manifest(std::string_view text) {
    auto document = json::parse(text);
    if (!document) return std::unexpected(bad_manifest(document.error().message()));
    auto manifest = json::read_record(*document, kManifest);
    if (!manifest) return std::unexpected(bad_manifest(manifest.error().message()));
    return *manifest;
}

}  // namespace

std::expected<BundleManifest, ModelError> read_bundle_manifest(const std::filesystem::path& bundle) {
    static constexpr std::string_view kTooLarge = "larger than 1 MiB";
    auto archive = BundleArchive::open(bundle);
    if (!archive) return std::unexpected(invalid(std::move(archive.error())));
    for (;;) {
        auto entry = archive->next();
        if (!entry) return std::unexpected(invalid(std::move(entry.error())));
        if (*entry == nullptr) return std::unexpected(invalid("not a template bundle: no bundle.json"));
        auto path = archive->path(*entry);
        if (!path) return std::unexpected(invalid(std::move(path.error())));
        if (!is_manifest_path(*path)) continue;

        if (archive_entry_size_is_set(*entry) != 0 &&
            archive_entry_size(*entry) > static_cast<la_int64_t>(kMaxManifestBytes)) {
            return std::unexpected(bad_manifest(kTooLarge));
        }
        std::string text;
        bool too_large = false;
        auto read = archive->read_contents([&](std::string_view piece) -> std::expected<void, std::string> {
            if (piece.size() > kMaxManifestBytes - text.size()) {
                too_large = true;
                return std::unexpected(std::string(kTooLarge));
            }
            text.append(piece);
            return {};
        });
        if (too_large) return std::unexpected(bad_manifest(kTooLarge));
        if (!read) return std::unexpected(invalid(std::move(read.error())));
        return parse_manifest(text);
    }
}

}  // namespace morvane::models::templates
