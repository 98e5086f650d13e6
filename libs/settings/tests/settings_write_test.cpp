#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "../src/settings_writer.hpp"
#include "morvane/settings/settings.hpp"
#include "morvane/core/testing/processes.hpp"
#include "temp_home.hpp"

namespace {
namespace fs = std::filesystem;
using namespace morvane::settings;
using morvane::settings::test::read_file;
using morvane::settings::test::write_file;

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777u;
}

class SettingsWrite : public morvane::settings::test::TempHome {
protected:
    fs::path path() const { return dir_ / "config.toml"; }

    // Loads `input` (no file when null), applies `change` and saves; returns the new text.
    std::string round_trip(const char* input, const std::function<void(Settings&)>& change) {
        fs::remove(path());
        if (input != nullptr) {
            write_file(path(), input);
        }
        auto saved = Settings::update(path(), change);
        EXPECT_TRUE(saved) << saved.error().message();
        return read_file(path());
    }
};

const auto kKeep = [](Settings&) {};

TEST_F(SettingsWrite, ExactTextAfterASave) {
    struct Case {
        const char* name;
        const char* input;
        std::function<void(Settings&)> change;
        const char* output;
    };
    const std::vector<Case> cases = {
        {"defaults without a file", nullptr, kKeep,
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[appearance]\ntheme = \"dark-blue\"\n"},
        {"comments, unknown keys and tables survive; defaults are dropped",
         "# my settings\n"
         "top = 1 # unrelated\n"
         "\n"
         "[ai]\n"
         "# the endpoint\n"
         "base_url = 'http://localhost:1234'   # local\n"
         "model = \"m\"\n"
         "api_protocol = \"chat_completions\"\n"
         "reasoning_summary = \"auto\"\n"
         "use_account = false\n"
         "autonomy = \"ask\"\n"
         "temperature = 0.5\n"
         "\n"
         "[appearance]\n"
         "theme = \"dark_blue\"\n"
         "\n"
         "[storage]\n"
         "download_quota_mib = 2048\n"
         "\n"
         "[extra]\n"
         "x = [1, 2, # inner\n  3]\n",
         kKeep,
         "# my settings\n"
         "top = 1 # unrelated\n"
         "\n"
         "[ai]\n"
         "# the endpoint\n"
         "base_url = 'http://localhost:1234'   # local\n"
         "model = \"m\"\n"
         "temperature = 0.5\n"
         "\n"
         "[appearance]\n"
         "theme = \"dark-blue\"\n"
         "\n"
         "[extra]\n"
         "x = [1, 2, # inner\n  3]\n"},
        {"changed values keep their place and the comment on their line",
         "[ai]\nmodel = \"old\" # which model\nbase_url = \"\"\n[appearance]\ntheme = \"ember\"\n",
         [](Settings& s) {
             s.ai.model = "new \"quoted\"";
             s.ai.use_account = true;
             s.ai.autonomy = Autonomy::full;
             s.theme = Theme::default_;
         },
         "[ai]\nmodel = \"new \\\"quoted\\\"\" # which model\nbase_url = \"\"\nuse_account = true\nautonomy = "
         "\"full\"\n[appearance]\ntheme = \"default\"\n"},
        {"a quota other than the default creates the storage table", nullptr,
         [](Settings& s) { s.storage.download_quota_mib = 4096; },
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[appearance]\ntheme = \"dark-blue\"\n\n[storage]\n"
         "download_quota_mib = 4096\n"},
        {"the default quota removes an otherwise empty storage table",
         "[storage]\ndownload_quota_mib = 4096\n\n[appearance]\ntheme = \"ember\"\n[ai]\nbase_url = \"\"\nmodel = "
         "\"\"\n",
         [](Settings& s) { s.storage.download_quota_mib = 2048; },
         "[appearance]\ntheme = \"ember\"\n[ai]\nbase_url = \"\"\nmodel = \"\"\n"},
        {"folders go into paths written with dotted keys",
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"ember\"\n[storage]\nroot = \"/c\"\npaths.luts = "
         "\"/l\"\n",
         [](Settings& s) {
             s.storage.paths.luts.reset();
             s.storage.paths.proxies = "/p";
             s.storage.paths.download = "/d";
         },
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"ember\"\n[storage]\nroot = \"/c\"\n"
         "paths.proxies = \"/p\"\npaths.download = \"/d\"\n"},
        {"tables written as dotted keys at the top level grow there",
         "ai.model = \"m\"\nappearance.theme = \"ember\"\n\n[other]\nk = 1\n",
         [](Settings& s) { s.ai.api_key = "sk-1"; },
         "ai.model = \"m\"\nai.base_url = \"\"\nai.api_key = \"sk-1\"\nappearance.theme = \"ember\"\n\n[other]\nk = "
         "1\n"},
        {"providers: unknown tables removed, other entries kept, implicit parents and quoted names",
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"ember\"\n"
         "[providers.fal]\napi_key = \"f\"\n[providers.old]\napi_key = \"o\"\n",
         [](Settings& s) {
             s.providers.erase("old");
             s.providers["fal"].api_key_env = "FAL_KEY";
             s.providers["my svc"];
         },
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"ember\"\n"
         "[providers.fal]\napi_key = \"f\"\napi_key_env = \"FAL_KEY\"\n\n[providers.\"my svc\"]\n"},
        {"a non-table entry under providers stays and the last provider goes",
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"ember\"\n[providers]\nnote = "
         "\"x\"\n[providers.a]\n",
         [](Settings& s) { s.providers.clear(); },
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"ember\"\n[providers]\nnote = \"x\"\n"},
        {"inline and array forms of an owned table are replaced by a standard table",
         "ai = { model = \"m\", extra = 1 }\n[[appearance]]\ntheme = \"ember\"\n[[appearance]]\n", kKeep,
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[appearance]\ntheme = \"dark-blue\"\n"},
        {"multi-line values and arrays of tables are stepped over",
         "[ai]\nbase_url = \"\"\nmodel = \"\"\"\nline [x] # not a comment\n\"\"\"\nnote = '''\n[appearance]\n'''\n"
         "[appearance]\ntheme = \"ember\"\n[[providers.list]]\nname = 1\n[providers.fal]\n",
         [](Settings& s) {
             s.ai.model = "m2";
             s.providers["fal"].api_key = "k";
         },
         "[ai]\nbase_url = \"\"\nmodel = \"m2\"\nnote = '''\n[appearance]\n'''\n"
         "[appearance]\ntheme = \"ember\"\n[[providers.list]]\nname = 1\n[providers.fal]\napi_key = \"k\"\n"},
        {"account keys are written when set and removed when empty",
         "[ai]\r\nbase_url = \"\"\r\nmodel = \"\"\r\n[appearance]\r\ntheme = \"ember\"\r\n[account]\r\nbase_url = "
         "\"https://a\"\r\n",
         [](Settings& s) {
             s.account.base_url.clear();
             s.account.auth_base_url = "https://auth";
         },
         "[ai]\r\nbase_url = \"\"\r\nmodel = \"\"\r\n[appearance]\r\ntheme = \"ember\"\r\n[account]\r\nauth_base_url = "
         "\"https://auth\"\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(round_trip(c.input, c.change), c.output) << c.name;
    }
}

TEST_F(SettingsWrite, SavedRecordsLoadBackEqual) {
    Settings s;
    s.ai = {.base_url = "http://h",
            .model = "m",
            .api_protocol = ApiProtocol::responses,
            .reasoning_summary = ReasoningSummary::off,
            .api_key = "k\t\"x\"",
            .api_key_env = "",
            .use_account = true,
            .autonomy = Autonomy::full};
    s.theme = Theme::ember;
    s.storage = {.root = "/caches", .download_quota_mib = 1, .paths = {.ai_models = "/m", .templates = "/t"}};
    s.providers = {{"fal", {"f", std::nullopt}}, {"x.y", {std::nullopt, "E"}}};
    s.account = {"https://a", "https://b"};
    ASSERT_TRUE(Settings::save(path(), s));
    EXPECT_EQ(Settings::load(path()).value(), s);
}

TEST_F(SettingsWrite, InvalidRecordsAndMalformedFilesChangeNothing) {
    const std::string original = "[ai]\nmodel = \"m\" # keep\n";
    struct Case {
        const char* file;
        std::function<void(Settings&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"[ai\nmodel = 1\n", kKeep, "could not parse " + path().string() + ": the existing configuration is malformed"},
        {nullptr, [](Settings& s) { s.storage.download_quota_mib = 0; },
         "storage.download_quota_mib must be between 1 and 1048576 MiB"},
        {nullptr, [](Settings& s) { s.storage.download_quota_mib = 1048577; },
         "storage.download_quota_mib must be between 1 and 1048576 MiB"},
        {nullptr, [](Settings& s) { s.storage.root = "caches"; }, "storage.root must be an absolute path"},
        {nullptr, [](Settings& s) { s.storage.paths.luts = "luts"; }, "storage.paths.luts must be an absolute path"},
        {nullptr, [](Settings& s) { s.storage.paths.lottie = "/l\xff"; },
         "storage.paths.lottie is not valid UTF-8 and cannot be written to TOML"},
    };
    for (const Case& c : cases) {
        const std::string before = c.file != nullptr ? c.file : original;
        write_file(path(), before);
        Settings s;
        c.change(s);
        auto saved = Settings::save(path(), s);
        ASSERT_FALSE(saved) << c.message;
        EXPECT_EQ(saved.error().message(), c.message);
        EXPECT_EQ(read_file(path()), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // home + config
    }
}

TEST_F(SettingsWrite, TheSettingsFolderAndFileArePrivateAndAnExistingModeIsKept) {
    const fs::path file = dir_ / "home" / ".morvane" / "config.toml";
    ASSERT_TRUE(Settings::save(file, Settings{}));
    EXPECT_EQ(mode_of(file.parent_path()), 0700u);
    EXPECT_EQ(mode_of(file), 0600u);
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(Settings::save(file, Settings{.theme = Theme::ember}));
    EXPECT_EQ(mode_of(file), 0640u);
}

TEST_F(SettingsWrite, ALinkedSettingsFileIsWrittenBesideItsTarget) {
    fs::create_directory(dir_ / "dotfiles");
    write_file(dir_ / "dotfiles" / "morvane.toml", "# mine\n");
    fs::create_symlink("dotfiles/morvane.toml", path());
    ASSERT_TRUE(Settings::save(path(), Settings{.theme = Theme::ember}));
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(read_file(dir_ / "dotfiles" / "morvane.toml"),
              "# mine\n\n[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[appearance]\ntheme = \"ember\"\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "dotfiles"), fs::directory_iterator()), 1);
}

TEST_F(SettingsWrite, SiblingNamesAndTheTemporaryNameLimit) {
    const std::string pid = std::to_string(::getpid());
    fs::path first = unique_sibling_path(path(), "tmp");
    const std::string prefix = ".config.toml.morvane-tmp-" + pid + "-";
    ASSERT_EQ(first.filename().string().rfind(prefix, 0), 0u);
    const std::uint64_t next = std::stoull(first.filename().string().substr(prefix.size())) + 1;
    EXPECT_EQ(unique_sibling_path(path(), "backup").filename(),
              ".config.toml.morvane-backup-" + pid + "-" + std::to_string(next));

    write_file(path(), "# untouched\n");
    for (std::uint64_t n = next + 1; n <= next + 128; ++n) {
        write_file(dir_ / (prefix + std::to_string(n)), "");
    }
    auto saved = Settings::save(path(), Settings{});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(), "could not allocate a unique temporary configuration beside " + path().string());
    EXPECT_EQ(read_file(path()), "# untouched\n");
}

// The real file system whose renames fail by number (0 is the first).
class FailingRenames : public morvane::core::FileSystem {
public:
    explicit FailingRenames(std::vector<int> failing) : failing_(std::move(failing)) {}
    std::error_code rename(const fs::path& from, const fs::path& to) override {
        int n = count_++;
        if (std::find(failing_.begin(), failing_.end(), n) != failing_.end()) {
            return std::make_error_code(std::errc::device_or_resource_busy);
        }
        return FileSystem::rename(from, to);
    }

private:
    std::vector<int> failing_;
    int count_ = 0;
};

TEST_F(SettingsWrite, AFailedRenameGoesThroughABackup) {
    const std::string busy = std::make_error_code(std::errc::device_or_resource_busy).message();
    struct Case {
        std::vector<int> failing;
        const char* theme_after;  // null: no settings file afterwards
        std::string message;      // empty: success; else its start
        std::size_t entries = 2;  // in the folder afterwards, the home folder included
        const char* before = "[appearance]\ntheme = \"default\"\n";  // null: no file
    };
    const std::vector<Case> cases = {
        {{0}, "ember", ""},
        {{0, 2},
         "default",
         "could not install the new configuration at " + path().string() +
             " after backing up the existing file: " + busy + "; the original configuration was restored"},
        {{0, 1},
         "default",
         "could not replace configuration at " + path().string() + ": atomic rename failed (" + busy +
             "); moving the existing configuration to a backup also failed: " + busy +
             "; the existing configuration was left in place"},
        // The old file stays in the backup, whose name the text gives.
        {{0, 2, 3},
         nullptr,
         "could not install the new configuration at " + path().string() +
             " after backing up the existing file: " + busy + "; rollback failed: " + busy +
             "; the destination may be missing, and the original configuration backup was retained at " +
             (dir_ / ".config.toml.morvane-backup-").string(),
         2},
        {{0},
         nullptr,
         "could not install configuration at " + path().string() + " with an atomic rename: " + busy +
             "; the destination was absent, so no existing configuration required recovery",
         1,
         nullptr},
    };
    for (const Case& c : cases) {
        fs::remove(path());
        if (c.before != nullptr) {
            write_file(path(), c.before);
        }
        FailingRenames fs(c.failing);
        auto saved = detail::save_settings(path(), Settings{.theme = Theme::ember}, fs);
        const std::string message = saved ? std::string() : saved.error().message();
        EXPECT_EQ(message.substr(0, c.message.size()), c.message);
        EXPECT_EQ(message.empty(), c.message.empty()) << message;
        if (c.theme_after == nullptr) {
            EXPECT_FALSE(fs::exists(path()));
        } else {
            EXPECT_EQ(Settings::load(path())->theme,
                      c.theme_after == std::string("ember") ? Theme::ember : Theme::default_);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), c.entries) << message;
        // A kept backup holds the previous file.
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().starts_with(".config.toml.morvane-backup-")) {
                EXPECT_EQ(read_file(entry.path()), c.before);
                fs::remove(entry.path());
            }
        }
    }
}

TEST_F(SettingsWrite, ConcurrentUpdatesKeepEachOthersChanges) {
    constexpr int kRounds = 40;
    std::jthread a([&] {
        for (int i = 0; i < kRounds; ++i) {
            ASSERT_TRUE(Settings::update(path(), [i](Settings& s) { s.providers["p" + std::to_string(i)]; }));
        }
    });
    std::jthread b([&] {
        for (int i = 1; i <= kRounds; ++i) {
            ASSERT_TRUE(Settings::update(path(), [i](Settings& s) { s.storage.download_quota_mib = 100 + i; }));
        }
    });
    a.join();
    b.join();
    Settings s = Settings::load(path()).value();
    EXPECT_EQ(s.providers.size(), static_cast<std::size_t>(kRounds));
    EXPECT_EQ(s.storage.download_quota_mib, 100u + kRounds);
}

// A save killed after writing its temporary copy leaves the whole file, API keys included,
// under a hidden name; the next save removes what ended processes left and nothing of a running one.
TEST_F(SettingsWrite, ASaveRemovesTheCopiesEndedProcessesLeftBehind) {
    const std::string dead = std::to_string(morvane::core::testing::ended_process_id());
    const std::string live = std::to_string(::getpid());
    const std::string secret = "[ai]\napi_key = \"sk-secret\"\n";
    const std::vector<std::string> left = {".config.toml.morvane-tmp-" + dead + "-3",
                                           ".config.toml.morvane-backup-" + dead + "-4",
                                           ".config.toml.morvane-tmp-" + live + "-900000"};
    write_file(path(), secret);
    for (const std::string& name : left) {
        write_file(dir_ / name, secret);
    }
    write_file(dir_ / (".other.toml.morvane-tmp-" + dead + "-5"), secret);
    ASSERT_TRUE(Settings::save(path(), Settings{}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().filename() != "home") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".config.toml.morvane-tmp-" + live + "-900000",
                                               ".other.toml.morvane-tmp-" + dead + "-5", "config.toml"}));
}

// The file system whose folder syncs fail.
class FailingFolderSyncs : public morvane::core::FileSystem {
public:
    std::error_code sync_directory(const fs::path&) override { return std::make_error_code(std::errc::io_error); }
};

TEST_F(SettingsWrite, ASaveWhoseFolderCannotBeSyncedFails) {
    const std::string io = std::make_error_code(std::errc::io_error).message();
    FailingFolderSyncs fs;
    const fs::path fresh = dir_ / "home" / ".morvane" / "config.toml";
    auto created = detail::save_settings(fresh, Settings{}, fs);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().message(), "could not create " + fresh.parent_path().string() + ": " + io);
    EXPECT_FALSE(fs::exists(fresh));

    write_file(path(), "# old\n");
    auto saved = detail::save_settings(path(), Settings{}, fs);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(),
              "could not sync the folder of " + path().string() + " after installing the new configuration: " + io);
}

TEST_F(SettingsWrite, UpdateWritesNothingWhenTheFileCannotBeLoaded) {
    write_file(path(), "not toml at all = = \n");
    bool called = false;
    auto updated = Settings::update(path(), [&](Settings&) { called = true; });
    ASSERT_FALSE(updated);
    EXPECT_FALSE(called);
    EXPECT_EQ(read_file(path()), "not toml at all = = \n");
}

}  // namespace
