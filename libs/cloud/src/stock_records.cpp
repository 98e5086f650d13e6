#include "morvane/cloud/stock_records.hpp"

#include "reply_reader.hpp"

namespace morvane::cloud {

// The descriptor vocabulary of the reply reader.
using namespace detail;

std::string_view display_text(StockProvider provider) {
    switch (provider) {
        case StockProvider::Pexels: return "Pexels";
        case StockProvider::Pixabay: return "Pixabay";
        case StockProvider::Other: return "Other";
    }
    return "Other";
}

static constexpr core::json::Variant kStockProviderNames[] = {{"pexels"}, {"pixabay"}};
static constexpr ReplyEnum reply_enum(Tag<StockProvider>) {
    return {kStockProviderNames, static_cast<std::size_t>(StockProvider::Other)};
}

static constexpr core::json::Variant kStockKindNames[] = {{"video"}, {"photo"}, {"audio"}};
static constexpr ReplyEnum reply_enum(Tag<StockKind>) { return {kStockKindNames, std::nullopt}; }

std::string_view json_name(StockKind kind) { return kStockKindNames[static_cast<std::size_t>(kind)].name; }

static constexpr ReplyField<StockFile> kStockFileFields[] = {
    reply_field<&StockFile::url>("url", kRequired),
    reply_field<&StockFile::quality>("quality", kDefaulted),
    reply_field<&StockFile::width>("width", kDefaulted),
    reply_field<&StockFile::height>("height", kDefaulted),
    reply_field<&StockFile::content_type>("content_type", kDefaulted),
    reply_field<&StockFile::size_bytes>("size_bytes", kDefaulted),
};
static constexpr ReplyRecord<StockFile> reply_record(Tag<StockFile>) { return {"StockFile", kStockFileFields}; }

static constexpr ReplyField<StockItem> kStockItemFields[] = {
    reply_field<&StockItem::id>("id", kRequired),
    reply_field<&StockItem::provider>("provider", kRequired),
    reply_field<&StockItem::kind>("kind", kRequired),
    reply_field<&StockItem::width>("width", kDefaulted),
    reply_field<&StockItem::height>("height", kDefaulted),
    reply_field<&StockItem::duration_seconds>("duration_seconds", kDefaulted),
    reply_field<&StockItem::thumbnail_url>("thumbnail_url", kRequired),
    reply_field<&StockItem::files>("files", kRequired),
    reply_field<&StockItem::author>("author", kDefaulted),
    reply_field<&StockItem::attribution>("attribution", kDefaulted),
    reply_field<&StockItem::license>("license", kDefaulted),
    reply_field<&StockItem::source_url>("source_url", kDefaulted),
};
static constexpr ReplyRecord<StockItem> reply_record(Tag<StockItem>) { return {"StockItem", kStockItemFields}; }

static constexpr ReplyField<StockSearchResponse> kStockSearchResponseFields[] = {
    reply_field<&StockSearchResponse::items>("items", kRequired),
    reply_field<&StockSearchResponse::page>("page", kRequired),
    reply_field<&StockSearchResponse::has_more>("has_more", kRequired),
};
static constexpr ReplyRecord<StockSearchResponse> reply_record(Tag<StockSearchResponse>) {
    return {"StockSearchResponse", kStockSearchResponseFields};
}

ReadResult<StockSearchResponse> StockSearchResponse::from_json(std::string_view text) {
    return detail::read_whole<StockSearchResponse>(text);
}

}  // namespace morvane::cloud
