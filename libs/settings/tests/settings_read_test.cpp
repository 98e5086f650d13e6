#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <sstream>

#include "morvane/core/known_folders.hpp"
#include "morvane/settings/folders.hpp"
#include "morvane/settings/settings.hpp"
#include "temp_home.hpp"

namespace {
namespace fs = std::filesystem;
using namespace morvane::settings;
using morvane::settings::test::read_file;
using morvane::settings::test::ScopedEnv;
using morvane::settings::test::write_file;

class SettingsRead : public morvane::settings::test::TempHome {
protected:
    Settings load_text(std::string_view text) {
        write_file(dir_ / "config.toml", text);
        auto loaded = Settings::load(dir_ / "config.toml");
        EXPECT_TRUE(loaded) << loaded.error().message();
        return loaded.value_or(Settings{});
    }
};

TEST_F(SettingsRead, AMissingFileGivesTheDefaultsAndCreatesNothing) {
    auto loaded = Settings::load(dir_ / "absent" / "config.toml");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, Settings{});
    EXPECT_EQ(loaded->theme, Theme::dark_blue);
    EXPECT_EQ(loaded->storage.download_quota_mib, 2048u);
    EXPECT_FALSE(fs::exists(dir_ / "absent"));
}

// Each snippet gives the defaults changed by `expect`.
TEST_F(SettingsRead, LenientReadingRules) {
    struct Case {
        const char* toml;
        std::function<void(Settings&)> expect;
    };
    const std::vector<Case> cases = {
        {"", [](Settings&) {}},
        {"# only a comment\n\n", [](Settings&) {}},
        {"[appearance]\ntheme = \"ember\"\n", [](Settings& s) { s.theme = Theme::ember; }},
        {"[appearance]\ntheme = \"Ember\"\n", [](Settings&) {}},
        {"[appearance]\ntheme = \"default\"\n", [](Settings& s) { s.theme = Theme::default_; }},
        {"[appearance]\ntheme = \"dark_blue\"\n", [](Settings&) {}},
        {"[storage]\ndownload_quota_mib = 0\n", [](Settings&) {}},
        {"[storage]\ndownload_quota_mib = -5\n", [](Settings&) {}},
        {"[storage]\ndownload_quota_mib = 1048577\n", [](Settings&) {}},
        {"[storage]\ndownload_quota_mib = \"4096\"\n", [](Settings&) {}},
        {"[storage]\ndownload_quota_mib = 4096.0\n", [](Settings&) {}},
        {"[storage]\ndownload_quota_mib = 1\n", [](Settings& s) { s.storage.download_quota_mib = 1; }},
        {"[storage]\ndownload_quota_mib = 1048576\n", [](Settings& s) { s.storage.download_quota_mib = 1048576; }},
        {"[storage]\nroot = \"  /data/my caches \\t\"\n", [](Settings& s) { s.storage.root = "/data/my caches"; }},
        {"[storage]\nroot = \"caches\"\n", [](Settings&) {}},
        {"[storage]\nroot = \"   \"\n", [](Settings&) {}},
        {"[storage.paths]\nluts = \" /l \"\nai_models = \"rel\"\nai-models = \"/x\"\n",
         [](Settings& s) { s.storage.paths.luts = "/l"; }},
        {"storage = { root = \"/r\" }\n", [](Settings&) {}},
        {"ai = { model = \"m\" }\n", [](Settings&) {}},
        {"ai.model = \" m \"\n", [](Settings& s) { s.ai.model = " m "; }},
        {"[ai]\nuse_account = \"true\"\n", [](Settings&) {}},
        {"[ai]\nuse_account = true\n", [](Settings& s) { s.ai.use_account = true; }},
        {"[ai]\napi_protocol = \"response\"\n", [](Settings& s) { s.ai.api_protocol = ApiProtocol::responses; }},
        {"[ai]\napi_protocol = \"Responses\"\n", [](Settings&) {}},
        {"[ai]\napi_protocol = \"chat-completions\"\nreasoning_summary = \"none\"\n",
         [](Settings& s) { s.ai.reasoning_summary = ReasoningSummary::off; }},
        {"[ai]\nautonomy = \"confirm\"\n", [](Settings&) {}},
        {"[ai]\nautonomy = \"full\"\napi_key = \"\"\napi_key_env = \"KEY\"\n",
         [](Settings& s) {
             s.ai.autonomy = Autonomy::full;
             s.ai.api_key = "";
             s.ai.api_key_env = "KEY";
         }},
        {"[providers]\nfal = \"k\"\n[providers.Fal]\napi_key = \"K\"\n[providers.\"my svc\"]\n",
         [](Settings& s) {
             s.providers["Fal"].api_key = "K";
             s.providers["my svc"];
         }},
        {"[account]\nbase_url = \"https://api\"\nauth_base_url = 5\n",
         [](Settings& s) { s.account.base_url = "https://api"; }},
        {"[ai]\r\nmodel = \"m\"\r\n", [](Settings& s) { s.ai.model = "m"; }},
    };
    for (const Case& c : cases) {
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(load_text(c.toml), expected) << c.toml;
    }
}

TEST_F(SettingsRead, UnreadableAndMalformedFilesAreErrors) {
    const fs::path folder = dir_ / "folder";
    fs::create_directory(folder);
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    write_file(dir_ / "bad.toml", "[ai]\nmodel = \"unterminated\n");
    write_file(dir_ / "latin1.toml", "[ai]\nmodel = \"caf\xe9\"\n");
    struct Case {
        fs::path path;
        std::string prefix;
        SettingsError::Kind kind;
    };
    for (const Case& c : {Case{folder, "could not read " + folder.string() + ": ", SettingsError::Kind::read},
                          Case{fifo, "could not read " + fifo.string() + ": ", SettingsError::Kind::read},
                          Case{dir_ / "latin1.toml", "could not read ", SettingsError::Kind::read},
                          Case{dir_ / "bad.toml", "could not parse " + (dir_ / "bad.toml").string() + ": ",
                               SettingsError::Kind::parse}}) {
        auto loaded = Settings::load(c.path);
        ASSERT_FALSE(loaded) << c.path;
        EXPECT_EQ(loaded.error().message().rfind(c.prefix, 0), 0u) << loaded.error().message();
        EXPECT_EQ(loaded.error().kind(), c.kind);
    }
}

TEST_F(SettingsRead, ProviderKeysResolveLiteralFirstThenTheNamedVariable) {
    ScopedEnv set("MORVANE_TEST_KEY", "from-env");
    ScopedEnv empty("MORVANE_TEST_EMPTY", "");
    ScopedEnv unset("MORVANE_TEST_UNSET", nullptr);
    ScopedEnv nested("MORVANE_TEST_NESTED", "B=other-secret");
    struct Case {
        ProviderSettings provider;
        std::optional<std::string> key;
    };
    const std::vector<Case> cases = {
        {{"literal ", "MORVANE_TEST_KEY"}, "literal "},
        {{"  ", "MORVANE_TEST_KEY"}, "from-env"},
        {{std::nullopt, "MORVANE_TEST_KEY"}, "from-env"},
        {{"", "MORVANE_TEST_UNSET"}, std::nullopt},
        {{std::nullopt, "MORVANE_TEST_EMPTY"}, std::nullopt},
        {{std::nullopt, " "}, std::nullopt},
        // Names that are no variable's name never reach another variable.
        {{std::nullopt, "MORVANE_TEST_NESTED=B"}, std::nullopt},
        {{std::nullopt, std::string("MORVANE_TEST_KEY\0x", 18)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.provider.resolved_api_key(), c.key) << c.provider.api_key_env.value_or("");
    }
    Settings s = load_text("[providers.Fal]\napi_key = \"k\"\n");
    EXPECT_EQ(s.provider("fal"), ProviderSettings{});
    EXPECT_EQ(s.provider("Fal").api_key, "k");
}

TEST_F(SettingsRead, AssistantIsConfiguredByTheAccountOrByEndpointAndModel) {
    struct Case {
        AiSettings ai;
        bool configured;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{.use_account = true}, true},
        {{.base_url = "http://localhost:8080", .model = "m"}, true},
        {{.base_url = " ", .model = "m"}, false},
        {{.base_url = "u", .model = "\xe3\x80\x80"}, false},  // an ideographic space is blank too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ai.is_configured(), c.configured) << c.ai.base_url << "|" << c.ai.model;
    }
    EXPECT_TRUE(is_valid_download_quota(1));
    EXPECT_TRUE(is_valid_download_quota(1048576));
    EXPECT_FALSE(is_valid_download_quota(0));
    EXPECT_FALSE(is_valid_download_quota(1048577));
}

TEST_F(SettingsRead, PrintingASettingsRecordNeverShowsAKey) {
    Settings s;
    s.ai.api_key = "sk-secret-1";
    s.providers["fal"].api_key = "fal-secret-2";
    std::ostringstream out;
    out << s;
    EXPECT_EQ(out.str().find("secret"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("<redacted>"), std::string::npos);
}

TEST_F(SettingsRead, FoldersComposeOnTheProfileAndDataHome) {
    const fs::path home = dir_ / "home";
    EXPECT_EQ(config_path(), home / ".morvane" / "config.toml");
    EXPECT_EQ(agent_dir(), home / ".morvane" / "agent");
    EXPECT_EQ(morvane::core::app_data_dir(), dir_ / "data" / "Morvane");
    {
        ScopedEnv no_data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(morvane::core::app_data_dir(), home / ".local" / "share" / "Morvane");
    }
    EXPECT_EQ(morvane::core::home_dir(), home);
    EXPECT_FALSE(fs::exists(home / ".morvane"));
}

}  // namespace
