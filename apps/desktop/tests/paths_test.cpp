#include "drafts/identity.hpp"
#include "draft_test_support.hpp"
#include "morvane/core/known_folders.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using morvane::desktop::drafts::testing::ScopedEnv;

struct DataHomeCase {
    const char* home;
    const char* data_home;
    const char* expected;

    friend void PrintTo(const DataHomeCase& c, std::ostream* os) { *os << (c.data_home ? c.data_home : "(unset)"); }
};

class AppDataDir : public ::testing::TestWithParam<DataHomeCase> {};

TEST_P(AppDataDir, JoinsTheDataHomeWithTheAppFolder) {
    const auto& c = GetParam();
    ScopedEnv home("HOME", c.home);
    ScopedEnv data("XDG_DATA_HOME", c.data_home);
    EXPECT_EQ(morvane::core::app_data_dir().native(), c.expected);
    EXPECT_EQ(morvane::desktop::drafts::default_root().native(), std::string(c.expected) + "/projects");
}

INSTANTIATE_TEST_SUITE_P(Environments, AppDataDir,
                         ::testing::Values(DataHomeCase{"/home/editor", "/data", "/data/Morvane"},
                                           DataHomeCase{"/home/editor", nullptr, "/home/editor/.local/share/Morvane"},
                                           DataHomeCase{"/home/editor", "relative",
                                                        "/home/editor/.local/share/Morvane"}));

}  // namespace
