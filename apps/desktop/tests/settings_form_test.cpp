#include "settings_form.hpp"

#include <gtest/gtest.h>

namespace {

using morvane::desktop::cache_request_refusal;
using morvane::desktop::CacheRequest;
using morvane::desktop::find_cache;
using morvane::desktop::parse_download_quota;

TEST(DownloadQuota, BlanksAndOnePlusAreAllowedAroundAWholeNumber) {
    const std::pair<const char*, std::uint64_t> accepted[] = {{" +512 ", 512}, {"512", 512},         {"\t2048\n", 2048},
                                                              {"1", 1},        {"1048576", 1048576}, {"007", 7}};
    for (auto [text, quota] : accepted) {
        auto parsed = parse_download_quota(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, quota) << text;
    }
    const char* refused[] = {
        "", "  ", "+", "++5", "-5", "0", "1048577", "5 12", "5.5", "12MiB", "18446744073709551616"};
    for (const char* text : refused) {
        auto parsed = parse_download_quota(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error(), "The download quota must be a whole number of MiB from 1 to 1048576.") << text;
    }
}

TEST(CacheRequests, RefusalsByCache) {
    using morvane::storage::CacheTier;
    struct Case {
        CacheRequest request;
        const char* id;
        const char* refusal;  // null: may run
    };
    const Case cases[] = {
        {CacheRequest::clear, "nonsense", "Unknown cache."},
        {CacheRequest::reveal, "Proxies", "Unknown cache."},  // ids match exactly
        {CacheRequest::move, "", "Unknown cache."},
        {CacheRequest::clear, "proxies", nullptr},
        {CacheRequest::clear, "preview_frames", nullptr},
        {CacheRequest::move, "download", nullptr},
        {CacheRequest::move, "timeline_waveforms", "This cache cannot be moved."},
        {CacheRequest::reveal, "library_thumbnails", nullptr},
    };
    for (const auto& c : cases) {
        auto refusal = cache_request_refusal(c.request, find_cache(c.id));
        EXPECT_EQ(refusal.value_or("(runs)"), c.refusal ? c.refusal : "(runs)") << c.id;
    }
    // No listed cache holds user data yet; one that did could be revealed and moved, never cleared.
    auto user_data = *find_cache("templates");
    user_data.tier = CacheTier::user_data;
    EXPECT_EQ(cache_request_refusal(CacheRequest::clear, user_data), "User data cannot be cleared.");
    EXPECT_FALSE(cache_request_refusal(CacheRequest::move, user_data));
}

}  // namespace
