// The checks the settings window's requests pass before anything runs: a cache request by id
// and the download quota as typed. Toolkit-free, so the UI side only writes their outcome.
#pragma once

#include "morvane/storage/cache_id.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::desktop {

enum class CacheRequest { clear, reveal, move };

// Why the request cannot run for this cache at all ("Unknown cache." when `spec` is none), or
// nothing when it may.
std::optional<std::string> cache_request_refusal(CacheRequest request, const std::optional<storage::CacheSpec>& spec);

// The cache an id text names, exactly as listed.
std::optional<storage::CacheSpec> find_cache(std::string_view cache_id);

// A download quota typed as whole MiB: blanks around it and one leading "+" are allowed.
std::expected<std::uint64_t, std::string> parse_download_quota(std::string_view text);

}  // namespace morvane::desktop
