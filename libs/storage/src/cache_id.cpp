#include "morvane/storage/cache_id.hpp"

namespace morvane::storage {
namespace {

constexpr std::array<std::string_view, CacheId::kCount> kIdTexts = {"preview_frames",
                                                                    "library_thumbnails",
                                                                    "timeline_filmstrips",
                                                                    "timeline_waveforms",
                                                                    "proxies",
                                                                    "analysis",
                                                                    "ai_models",
                                                                    "download",
                                                                    "catalog",
                                                                    "luts",
                                                                    "lottie",
                                                                    "templates"};

constexpr CacheSpec memory(std::string_view label, CacheId::Value id) {
    return {"", label, id, CacheTier::disposable, CacheKind::memory};
}
constexpr CacheSpec disk(std::string_view folder, std::string_view label, CacheId::Value id, CacheTier tier) {
    return {folder, label, id, tier, CacheKind::disk};
}

constexpr std::array<CacheSpec, CacheId::kCount> kTable = {
    memory("Preview frames", CacheId::preview_frames),
    memory("Library thumbnails", CacheId::library_thumbnails),
    memory("Timeline filmstrips", CacheId::timeline_filmstrips),
    memory("Timeline waveforms", CacheId::timeline_waveforms),
    disk("proxies", "Proxies", CacheId::proxies, CacheTier::disposable),
    disk("analysis", "Media analysis", CacheId::analysis, CacheTier::disposable),
    disk("ai-models", "AI models", CacheId::ai_models, CacheTier::redownloadable),
    disk("download-cache", "Downloads", CacheId::download, CacheTier::redownloadable),
    disk("catalog-cache", "Catalog", CacheId::catalog, CacheTier::redownloadable),
    disk("luts", "LUTs", CacheId::luts, CacheTier::redownloadable),
    disk("lottie", "Lottie assets", CacheId::lottie, CacheTier::redownloadable),
    disk("templates", "Templates", CacheId::templates, CacheTier::redownloadable),
};

}  // namespace

std::string_view cache_kind_text(CacheKind kind) { return kind == CacheKind::memory ? "memory" : "disk"; }

std::string_view cache_tier_text(CacheTier tier) {
    switch (tier) {
        case CacheTier::disposable: return "disposable";
        case CacheTier::redownloadable: return "redownloadable";
        case CacheTier::user_data: break;
    }
    return "user_data";
}

std::optional<CacheId> CacheId::parse(std::string_view text) {
    for (std::size_t i = 0; i < kIdTexts.size(); ++i) {
        if (kIdTexts[i] == text) {
            return CacheId(static_cast<Value>(i));
        }
    }
    return std::nullopt;
}

std::string_view CacheId::as_str() const { return kIdTexts[value_]; }

const std::array<CacheSpec, CacheId::kCount>& cache_table() { return kTable; }

const CacheSpec& cache_spec(CacheId id) { return kTable[id.code()]; }

}  // namespace morvane::storage
