// A catalog document of downloadable assets (text presets, sound effects, LUTs, stickers,
// templates) as the service publishes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/cloud/read_error.hpp"

namespace morvane::cloud {

// Every text outside the six, a known one in another letter case included, is Other.
enum class CatalogKind { Template, TextPreset, Sfx, Lut, Lottie, Skill, Other };

struct CatalogEntry {
    std::string id;
    CatalogKind kind = CatalogKind::Other;
    std::string name;
    std::string category;
    std::vector<std::string> tags;
    std::string file_url;
    std::optional<std::string> preview_url;
    std::uint64_t size_bytes = 0;
    std::string checksum_sha256;  // hexadecimal; empty when the catalog gives none
    std::optional<std::uint32_t> min_schema_version;
    std::string author;
    std::string license;
    std::optional<double> duration_seconds;
    std::optional<std::uint32_t> slot_count;
    bool operator==(const CatalogEntry&) const = default;
};

struct CatalogResponse {
    std::vector<CatalogEntry> entries;  // in the document's order

    // The first fault anywhere fails the whole document. Any thread.
    static ReadResult<CatalogResponse> from_json(std::string_view text);

    bool operator==(const CatalogResponse&) const = default;
};

}  // namespace morvane::cloud
