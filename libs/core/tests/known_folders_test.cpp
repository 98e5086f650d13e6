#include "morvane/core/known_folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(KnownFolders, FollowTheEnvironmentWhenAbsolute) {
    ScopedEnv home("HOME", "/home/editor");
    ScopedEnv data("XDG_DATA_HOME", "/data");
    ScopedEnv videos("XDG_VIDEOS_DIR", nullptr);
    ScopedEnv tmp("TMPDIR", "relative/tmp");
    EXPECT_EQ(morvane::core::home_dir(), std::filesystem::path("/home/editor"));
    EXPECT_EQ(morvane::core::roaming_app_data_dir(), std::filesystem::path("/data"));
    EXPECT_EQ(morvane::core::videos_dir(), std::filesystem::path("/home/editor/Videos"));
    EXPECT_EQ(morvane::core::temp_dir(), std::filesystem::path("/tmp"));
}

TEST(KnownFolders, RelativeDataHomeFallsBackToTheProfile) {
    ScopedEnv home("HOME", "/home/editor");
    ScopedEnv data("XDG_DATA_HOME", "data");
    EXPECT_EQ(morvane::core::roaming_app_data_dir(), std::filesystem::path("/home/editor/.local/share"));
}
