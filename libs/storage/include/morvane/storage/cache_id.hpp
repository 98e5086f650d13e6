// The twelve named caches of the editor: four in memory, eight folders on disk, each with its
// id text, display label, default folder, tier and kind.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane::storage {

enum class CacheKind { memory, disk };
enum class CacheTier { disposable = 0, redownloadable = 1, user_data = 2 };

std::string_view cache_kind_text(CacheKind kind);  // "memory", "disk"
std::string_view cache_tier_text(CacheTier tier);  // "disposable", "redownloadable", "user_data"

class CacheId {
public:
    enum Value : std::uint8_t {
        preview_frames = 0,
        library_thumbnails,
        timeline_filmstrips,
        timeline_waveforms,
        proxies,
        analysis,
        ai_models,
        download,
        catalog,
        luts,
        lottie,
        templates,
    };
    static constexpr std::size_t kCount = 12;

    constexpr CacheId(Value value) : value_(value) {}  // NOLINT: ids read like their values

    // Exact, case-sensitive match against the twelve id texts.
    static std::optional<CacheId> parse(std::string_view text);
    // The id text, also its display form.
    std::string_view as_str() const;
    constexpr std::uint8_t code() const { return value_; }
    constexpr Value value() const { return value_; }

    constexpr bool operator==(const CacheId&) const = default;
    constexpr auto operator<=>(const CacheId&) const = default;

private:
    Value value_;
};

struct CacheSpec {
    std::string_view folder;  // default folder under the root; empty for memory caches
    std::string_view label;
    CacheId id;
    CacheTier tier;
    CacheKind kind;
};

// The built-in table, in cache-code order.
const std::array<CacheSpec, CacheId::kCount>& cache_table();
const CacheSpec& cache_spec(CacheId id);

}  // namespace morvane::storage
