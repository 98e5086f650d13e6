#include "morvane/cloud/catalog_records.hpp"

#include "reply_reader.hpp"

namespace morvane::cloud {

// The descriptor vocabulary of the reply reader.
using namespace detail;

static constexpr core::json::Variant kCatalogKindNames[] = {
    {"template"}, {"text_preset"}, {"sfx"}, {"lut"}, {"lottie"}, {"skill"},
};
static constexpr ReplyEnum reply_enum(Tag<CatalogKind>) {
    return {kCatalogKindNames, static_cast<std::size_t>(CatalogKind::Other)};
}

static constexpr ReplyField<CatalogEntry> kCatalogEntryFields[] = {
    reply_field<&CatalogEntry::id>("id", kRequired),
    reply_field<&CatalogEntry::kind>("kind", kRequired),
    reply_field<&CatalogEntry::name>("name", kRequired),
    reply_field<&CatalogEntry::category>("category", kDefaulted),
    reply_field<&CatalogEntry::tags>("tags", kDefaulted),
    reply_field<&CatalogEntry::file_url>("file_url", kRequired),
    reply_field<&CatalogEntry::preview_url>("preview_url", kDefaulted),
    reply_field<&CatalogEntry::size_bytes>("size_bytes", kDefaulted),
    reply_field<&CatalogEntry::checksum_sha256>("checksum_sha256", kDefaulted),
    reply_field<&CatalogEntry::min_schema_version>("min_schema_version", kDefaulted),
    reply_field<&CatalogEntry::author>("author", kDefaulted),
    reply_field<&CatalogEntry::license>("license", kDefaulted),
    reply_field<&CatalogEntry::duration_seconds>("duration_seconds", kDefaulted),
    reply_field<&CatalogEntry::slot_count>("slot_count", kDefaulted),
};
static constexpr ReplyRecord<CatalogEntry> reply_record(Tag<CatalogEntry>) {
    return {"CatalogEntry", kCatalogEntryFields};
}

static constexpr ReplyField<CatalogResponse> kCatalogResponseFields[] = {
    reply_field<&CatalogResponse::entries>("entries", kRequired),
};
static constexpr ReplyRecord<CatalogResponse> reply_record(Tag<CatalogResponse>) {
    return {"CatalogResponse", kCatalogResponseFields};
}

ReadResult<CatalogResponse> CatalogResponse::from_json(std::string_view text) {
    return detail::read_whole<CatalogResponse>(text);
}

}  // namespace morvane::cloud
