#include "settings_form.hpp"

#include "morvane/settings/settings.hpp"

#include <charconv>

namespace morvane::desktop {

std::optional<std::string> cache_request_refusal(CacheRequest request, const std::optional<storage::CacheSpec>& spec) {
    if (!spec) {
        return "Unknown cache.";
    }
    if (request == CacheRequest::clear && spec->tier == storage::CacheTier::user_data) {
        return "User data cannot be cleared.";
    }
    if (request == CacheRequest::move && spec->kind != storage::CacheKind::disk) {
        return "This cache cannot be moved.";
    }
    return std::nullopt;
}

std::optional<storage::CacheSpec> find_cache(std::string_view cache_id) {
    auto id = storage::CacheId::parse(cache_id);
    if (!id) {
        return std::nullopt;
    }
    return storage::cache_spec(*id);
}

std::expected<std::uint64_t, std::string> parse_download_quota(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    auto digits = first == std::string_view::npos ? std::string_view{} : text.substr(first);
    digits = digits.substr(0, digits.find_last_not_of(blanks) + 1);
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    std::uint64_t quota = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), quota);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        !settings::is_valid_download_quota(quota)) {
        return std::unexpected("The download quota must be a whole number of MiB from 1 to " +
                               std::to_string(settings::kMaxDownloadQuotaMib) + ".");
    }
    return quota;
}

}  // namespace morvane::desktop
