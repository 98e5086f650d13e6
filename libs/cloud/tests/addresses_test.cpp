#include "morvane/cloud/addresses.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "morvane/core/testing/temp_home.hpp"

namespace morvane::cloud {
namespace {

using core::testing::ScopedEnv;
using core::testing::TempHome;
using core::testing::write_file;

TEST(CloudBaseAddresses, SettingsThenVariableThenBuiltIn) {
    struct Case {
        const char* name;
        std::optional<std::string> config;  // nothing: no settings file
        const char* variable;
        std::string api;
    };
    const Case cases[] = {
        {"empty setting, variable set", "[account]\nbase_url = \"\"\n", "http://env", "http://env"},
        {"empty setting, variable unset", "[account]\nbase_url = \"\"\n", nullptr, std::string(kBuiltInApiBase)},
        {"empty setting, variable empty", "[account]\nbase_url = \"\"\n", "", std::string(kBuiltInApiBase)},
        {"unparsable file, variable set", "[account\nbase_url = ", "http://env", "http://env"},
        {"unparsable file, no variable", "[account\nbase_url = ", nullptr, std::string(kBuiltInApiBase)},
        {"no file", std::nullopt, "http://env/", "http://env/"},
        {"setting kept as written", "[account]\nbase_url = \" http://x/ \"\n", "http://env", " http://x/ "},
        {"variable not UTF-8", std::nullopt, "http://\xff", std::string(kBuiltInApiBase)},
    };
    for (const Case& c : cases) {
        TempHome home;
        if (c.config) write_file(home.home() / ".morvane" / "config.toml", *c.config);
        ScopedEnv api("MORVANE_API_BASE", c.variable);
        ScopedEnv auth("MORVANE_AUTH_BASE", nullptr);
        EXPECT_EQ(api_base_url(), c.api) << c.name;
        EXPECT_EQ(auth_base_url(), kBuiltInAuthBase) << c.name;
    }
}

TEST(CloudBaseAddresses, SignInAddressHasItsOwnKeyAndVariable) {
    TempHome home;
    write_file(home.home() / ".morvane" / "config.toml", "[account]\nauth_base_url = \"http://signin\"\n");
    ScopedEnv api("MORVANE_API_BASE", "http://api-env");
    ScopedEnv auth("MORVANE_AUTH_BASE", "http://auth-env");
    EXPECT_EQ(auth_base_url(), "http://signin");
    EXPECT_EQ(api_base_url(), "http://api-env");
    // Read afresh at each call.
    write_file(home.home() / ".morvane" / "config.toml", "[account]\n");
    EXPECT_EQ(auth_base_url(), "http://auth-env");
}

TEST(GenerationErrorText, ByKindAndStatus) {
    struct Case {
        CloudError error;
        std::string text;
    };
    const Case cases[] = {
        {CloudError::network("refused"), "Couldn't reach the generation service."},
        {CloudError::http(401, "secret detail", false), "Session expired \u2014 sign in again."},
        {CloudError::http(402, "secret detail", false), "Out of credits \u2014 buy a pack in Settings > Account."},
        {CloudError::http(429, "secret detail", true), "The generation service said no (429)."},
        {CloudError::bad_response("x"), "Generation failed \u2014 try again."},
        {CloudError::io("x"), "Generation failed \u2014 try again."},
        {CloudError::cancelled(), "Generation failed \u2014 try again."},
    };
    for (const Case& c : cases) EXPECT_EQ(ai_media::generation_error_text(c.error), c.text) << c.error.message();
}

}  // namespace
}  // namespace morvane::cloud
