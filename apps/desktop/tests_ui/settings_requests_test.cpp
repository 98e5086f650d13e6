// The settings window's cache and save requests as SettingsState shows them.
#include "app/settings_requests.hpp"
#include "globals/shared_globals.hpp"

#include <gtest/gtest.h>

namespace {

using morvane::desktop::begin_cache_request;
using morvane::desktop::begin_settings_save;
using morvane::desktop::CacheRequest;
using morvane::desktop::finish_settings_save;
using morvane::desktop::ui::SharedGlobals;

TEST(SettingsRequests, CacheRequestsAreRefusedIgnoredOrStarted) {
    struct Case {
        const char* name;
        CacheRequest request;
        const char* id;
        bool busy;
        const char* running;
        bool gate_closed;
        bool starts;
        const char* operation;
        const char* message;
        const char* error;
    };
    const Case cases[] = {
        {"unknown", CacheRequest::clear, "nope", false, "", false, false, "", "", "Unknown cache."},
        {"unknown while busy", CacheRequest::reveal, "nope", true, "", false, false, "", "", "Unknown cache."},
        {"memory cache moved", CacheRequest::move, "preview_frames", false, "", false, false, "", "",
         "This cache cannot be moved."},
        {"while refreshing", CacheRequest::clear, "proxies", true, "", false, false, "", "old message", "old error"},
        {"while another runs", CacheRequest::clear, "proxies", false, "luts", false, false, "luts", "old message",
         "old error"},
        {"gate closed", CacheRequest::reveal, "proxies", false, "", true, false, "", "old message",
         "Cache operations are unavailable until Morvane restarts."},
        {"starts", CacheRequest::move, "download", false, "", false, true, "download", "", ""},
    };
    for (const auto& c : cases) {
        auto globals = SharedGlobals::create();
        auto& state = *globals->settings_state;
        state.write_cache_busy(c.busy);
        state.write_cache_operation(c.running);
        state.write_cache_message("old message");
        state.write_cache_error("old error");
        EXPECT_EQ(begin_cache_request(state, c.request, c.id, c.gate_closed), c.starts) << c.name;
        EXPECT_EQ(state.cache_operation(), c.operation) << c.name;
        EXPECT_EQ(state.cache_message(), c.message) << c.name;
        EXPECT_EQ(state.cache_error(), c.error) << c.name;
    }
}

TEST(SettingsRequests, ASaveNormalisesTheQuota) {
    auto globals = SharedGlobals::create();
    auto& state = *globals->settings_state;
    state.write_download_quota(" +512 ");
    state.write_save_error("earlier refusal");
    auto quota = begin_settings_save(state);
    ASSERT_TRUE(quota);
    EXPECT_EQ(*quota, 512u);
    EXPECT_EQ(state.save_error(), QString());
    globals->assistant_state->write_provider_configured(false);
    finish_settings_save(state, *globals->assistant_state, *quota, true);
    EXPECT_EQ(state.download_quota(), "512");
    EXPECT_TRUE(globals->assistant_state->provider_configured());
}

TEST(SettingsRequests, ASaveWaitsForTheCacheOperationAndRefusesABadQuota) {
    auto globals = SharedGlobals::create();
    auto& state = *globals->settings_state;
    state.write_download_quota("lots");
    state.write_cache_operation("luts");
    EXPECT_FALSE(begin_settings_save(state));
    EXPECT_EQ(state.save_error(), "Wait for the cache operation to finish before saving Settings.");
    state.write_cache_operation("");
    EXPECT_FALSE(begin_settings_save(state));
    EXPECT_EQ(state.save_error(), "The download quota must be a whole number of MiB from 1 to 1048576.");
    EXPECT_EQ(state.download_quota(), "lots");
}

}  // namespace
