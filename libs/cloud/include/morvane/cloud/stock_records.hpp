// One page of stock media results, whether the cloud service or the providers themselves
// answered the search.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/cloud/read_error.hpp"

namespace morvane::cloud {

// Any provider name but the two exact ones is Other.
enum class StockProvider { Pexels, Pixabay, Other };
// "Pexels", "Pixabay", "Other".
std::string_view display_text(StockProvider provider);

// Only the three exact names read; any other text fails the reply.
enum class StockKind { Video, Photo, Audio };
// "video", "photo", "audio": the reply's name and the search call's query value.
std::string_view json_name(StockKind kind);

struct StockFile {
    std::string url;
    std::string quality;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string content_type;
    std::uint64_t size_bytes = 0;
    bool operator==(const StockFile&) const = default;
};

struct StockItem {
    std::string id;  // unique only within its provider
    StockProvider provider = StockProvider::Other;
    StockKind kind = StockKind::Video;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<double> duration_seconds;
    std::string thumbnail_url;
    std::vector<StockFile> files;  // an import takes the first
    std::string author;
    std::string attribution;
    std::string license;
    std::string source_url;
    bool operator==(const StockItem&) const = default;
};

struct StockSearchResponse {
    std::vector<StockItem> items;
    std::uint32_t page = 0;  // from 1
    bool has_more = false;

    // The first fault in any item or file fails the whole page. Any thread.
    static ReadResult<StockSearchResponse> from_json(std::string_view text);

    bool operator==(const StockSearchResponse&) const = default;
};

}  // namespace morvane::cloud
